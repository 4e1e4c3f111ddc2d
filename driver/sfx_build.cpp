#include "driver/listing.h"
#include "driver/run.h"
#include "driver/symbols.h"
#include "io/messages.h"
#include "io/output_file.h"
#include "io/output_name.h"

namespace {

// Writes the equates file named after the sfx source; false after reporting the failure.
bool write_sfx_equates(Run& run, int32_t block_base, const std::string& source_name) {
    const std::string name = replace_extension(source_name, "equ");
    OutputFile* file = run.outputs.create(name, OutputFile::Mode::text);
    if (file == nullptr) {
        run.reporter.report(msg::cant_create_equates);
        return false;
    }
    const bool wrote = file->write(sfx_equates_text(run.instruments, block_base, source_name));
    run.reporter.report(msg::saving_equates, {name});
    if (!file->close() || !wrote) {
        run.reporter.report(msg::cant_create_equates);
        return false;
    }
    return true;
}

}  // namespace

bool build_sfx(Run& run, int32_t block_base, const std::string& source_name) {
    if (!write_sfx_equates(run, block_base, source_name)) {
        run.reporter.report(msg::couldnt_make_equates);
        return false;
    }
    const std::optional<InstrumentBlock> block = lay_out_instruments(run, true, block_base);
    if (!block) {
        run.reporter.report(msg::couldnt_generate_instrument_block);
        return false;
    }
    const std::string output_name = replace_extension(source_name, "sfx");
    run.reporter.report(msg::saving_sfx, {output_name});
    if (!write_binary_output(run.outputs, output_name, block->bytes)) {
        run.reporter.report(msg::couldnt_write_sfx);
        return false;
    }
    const bool extras = write_listing_and_symbols(
        run,
        [&](const TextSink& sink) {
            write_sfx_listing({run.instruments, run.lists, *run.record}, block->bytes, block_base,
                              output_name, sink);
        },
        [&](const TextSink& sink) {
            sink(sfx_symbols_text(run.instruments, block_base, output_name));
        });
    // Every file is written: only now do they replace the earlier ones.
    return extras && commit_outputs(run, [&](const std::string& failed) {
               if (failed == output_name) {
                   run.reporter.report(msg::couldnt_write_sfx);
               } else {
                   run.reporter.report(msg::cant_create_equates);
                   run.reporter.report(msg::couldnt_make_equates);
               }
           });
}
