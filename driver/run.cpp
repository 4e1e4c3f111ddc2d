#include "driver/run.h"

#include <filesystem>
#include <new>

#include "driver/driver.h"
#include "driver/exit_status.h"

namespace {

constexpr std::string_view kUsage =
    "Usage:\nbvxc $dest_addr sfx_file.txt\nbvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]\n";

// Reading and building, once the base address is known; false after any failure.
bool compile_and_build(Run& run, const std::vector<std::string>& args, uint16_t base_address) {
    const bool sfx_mode = args.size() == 2;
    const int32_t block_base = sfx_mode ? base_address : base_address + 16;
    const std::string& instrument_source = sfx_mode ? args[1] : args[2];
    std::FILE* stream = open_source(instrument_source, run.console);
    if (stream == nullptr) {
        return false;
    }
    if (compile_instrument_source(sfx_mode, stream, instrument_source, run.instruments, run.cursor,
                                  run.console) != 0) {
        return false;
    }
    if (sfx_mode) {
        return build_sfx(run, block_base, instrument_source);
    }
    const std::vector<std::string> tracks(args.begin() + 3, args.end());
    return build_music(run, base_address, block_base, args[1], tracks);
}

}  // namespace

std::FILE* open_source(const std::string& name, Console& console) {
    std::error_code error;
    // A directory opens for reading on some systems, but every read of it fails.
    std::FILE* stream =
        std::filesystem::is_directory(name, error) ? nullptr : std::fopen(name.c_str(), "rb");
    if (stream == nullptr) {
        console.error("ERROR- Can't Open Source File:  " + name + "\n");
    }
    return stream;
}

int run_bvxc(const std::vector<std::string>& args, Console& console) {
    // Alone on the command line; with any other arguments they are ordinary ones.
    if (args.size() == 1 && args[0] == "--help") {
        console.progress(kUsage);
        return kExitSuccess;
    }
    if (args.size() == 1 && args[0] == "--version") {
        console.progress("bvxc " BVXC_VERSION "\n");
        return kExitSuccess;
    }
    if (args.size() != 2 && (args.size() < 4 || args.size() > 7)) {
        console.error(kUsage);
        return kExitFailure;
    }
    console.progress(args.size() == 2 ? "Sound Effects Mode...\n" : "Music Mode...\n");
    Operand base;
    if (parse_operand(args[0], base) != 0 || base.fraction != 0) {
        console.error("Invalid Base Address\n");
        return kExitFailure;
    }
    bool built = false;
    {
        Run run(console);
        try {
            built = compile_and_build(run, args, base.word());
        } catch (const std::bad_alloc&) {
            console.error("Error- Out of Memory.\n");
        }
        console.flush();
        run.instruments.release_instrument_table();
        release_music_lists(run.lists);
    }
    return built ? kExitSuccess : kExitFailure;
}
