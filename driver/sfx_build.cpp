#include "driver/driver.h"
#include "driver/output_file.h"
#include "driver/run.h"

bool build_sfx(Run& run, int32_t block_base, const std::string& source_name) {
    constexpr std::string_view kNoBlock = "ERROR- Couldn't generate instrument/sfx binary block.\n";
    if (write_sfx_equates(run.instruments, block_base, source_name, run.console) != 0) {
        run.console.error("ERROR- Couldn't make sfx equates file.\n");
        return false;
    }
    const std::optional<InstrumentBlock> block =
        build_instrument_block(run.instruments, true, block_base, run.console);
    if (!block) {
        run.console.error(kNoBlock);
        return false;
    }
    const std::string output_name = replace_extension(source_name, "sfx");
    run.console.progress("Saving sfx binary to : " + output_name + "\n");
    if (write_binary_file(output_name, block->bytes) != WriteResult::written) {
        run.console.error("ERROR- Couldn't write instrument/sfx output file.\n");
        return false;
    }
    return true;
}
