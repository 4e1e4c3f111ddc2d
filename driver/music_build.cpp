#include "driver/output_file.h"
#include "driver/run.h"

namespace {

// Compiles the track sources in command-line order, opening each only after
// the ones before it compiled.
bool compile_tracks(Run& run, const std::vector<std::string>& track_names) {
    MusicContext context = run.music_context();
    for (const std::string& name : track_names) {
        std::FILE* stream = open_source(name, run.console);
        if (stream == nullptr || compile_track_source(stream, name, context) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool build_music(Run& run, uint16_t base_address, int32_t block_base,
                 const std::string& output_name, const std::vector<std::string>& track_names) {
    if (!compile_tracks(run, track_names)) {
        return false;
    }
    const std::optional<InstrumentBlock> block =
        build_instrument_block(run.instruments, false, block_base, run.console);
    if (!block) {
        run.console.error("ERROR- Couldn't generate instrument/sfx binary block.\n");
        return false;
    }
    std::optional<std::vector<uint8_t>> image =
        build_music_image(run.lists, *block, base_address, run.console);
    if (!image) {
        run.console.error("ERROR- Couldn't generate music binary block.\n");
        return false;
    }
    std::copy(block->bytes.begin(), block->bytes.end(), image->begin() + 16);
    run.console.progress("The current music binary size is : " + std::to_string(image->size()) +
                         " bytes\n");
    run.console.progress("Saving music binary to : " + output_name + "\n");
    if (write_binary_file(output_name, *image) != WriteResult::written) {
        run.console.error("ERROR- Couldn't write music output file.\n");
        return false;
    }
    return true;
}
