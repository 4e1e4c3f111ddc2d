/*
 * Builds the music output from the track sources and the instrument tables the run already holds.
 * The tracks are compiled first, against the run's shared instruments and lists; only when both
 * kinds of source were read is the instrument block laid out and the image built from it. The
 * finished image is written, then the listing and symbols, and the outputs are committed last.
 * Once the tracks are through, the first step that fails ends the build with false.
 */
#include "driver/listing.h"
#include "driver/run.h"
#include "driver/symbols.h"
#include "files/output_file.h"
#include "music/track_lengths.h"
#include "report/messages.h"

namespace {

// Compiles the track sources in command-line order as tracks 0 to 3, opening each
// only after the ones before it compiled, or, while the reporter keeps going, after
// they failed too.
bool compile_tracks(Run& run, const std::vector<std::string>& track_names) {
    TrackSources tracks(run.reporter, run.instruments, run.lists, run.line_record());
    bool all_read = true;
    for (const std::string& name : track_names) {
        std::optional<SourceFile> source = open_source(run, name);
        if (source && tracks.compile_next(*source)) {
            continue;
        }
        if (source) {
            explain_failed_source(run, name, SourceKind::track);
        } else {
            // compile_next never ran for this name, so its turn is passed over here to keep the
            // later sources in step with their places on the command line.
            tracks.pass_over();
        }
        // One failure settles the result, but later sources are still compiled while go_on allows
        // it, so that one run reports their errors too.
        all_read = false;
        if (!run.reporter.go_on()) {
            return false;
        }
    }
    return all_read;
}

}  // namespace

bool build_music(Run& run, bool instruments_read) {
    const uint16_t base_address = run.invocation.base_address;
    const std::string& output_name = run.invocation.image;
    const std::vector<std::string>& track_names = run.invocation.tracks;
    // The tracks are compiled even when the instruments failed, so that errors of both kinds can
    // show in one run.
    const bool tracks_read = compile_tracks(run, track_names);
    if (!instruments_read || !tracks_read) {
        // Going on after errors: the calls of labels no source defines are errors too.
        if (tracks_read || run.reporter.go_on()) {
            (void)report_unresolved_labels(run.lists, track_names, run.reporter);
        }
        return false;
    }
    const std::optional<InstrumentBlock> block =
        lay_out_instruments(run.instruments, run.invocation.instrument_source, false,
                            run.invocation.block_base(), run.reporter);
    if (!block) {
        run.reporter.report({}, msg::couldnt_generate_instrument_block);
        return false;
    }
    std::optional<std::vector<uint8_t>> image =
        build_music_image(run.lists, *block, base_address, track_names, run.reporter);
    if (!image) {
        run.reporter.report({}, msg::couldnt_generate_music);
        return false;
    }
    warn_about_song(run.lists, run.instruments, track_names, run.invocation.instrument_source,
                    run.reporter);
    warn_if_music_wraps(run, image->size(), block->bytes.size(), base_address, track_names);
    // Offset of the music data in the image: an instrument block of 100 bytes puts it at
    // kMusicHeaderSize + 100.
    const std::size_t music_data = kMusicHeaderSize + block->bytes.size();
    const BuiltSong song{run.lists, {*image, base_address, music_data}, music_data};
    if (run.reporter.warns(Warning::length)) {
        uint64_t budget = kDefaultEventBudget;
        warn_if_lengths_differ(track_lengths(song, budget), run.reporter);
    }
    // The block goes between the header and the music data, and must be in place before the image
    // is written or listed.
    std::copy(block->bytes.begin(), block->bytes.end(), image->begin() + kMusicHeaderSize);
    run.reporter.report({}, msg::music_size, {std::to_string(image->size())});
    run.reporter.report({}, msg::saving_music, {output_name});
    if (!write_output(run, output_name, {&msg::couldnt_write_music},
                      [&](const TextSink& sink) { sink(bytes_view(*image)); })) {
        return false;
    }
    const std::size_t block_size = block->bytes.size();
    // The && commits the outputs only once the listing and symbols step has succeeded.
    return write_listing_and_symbols(
               run,
               [&](const TextSink& sink) {
                   write_music_listing({run.instruments, run.lists, *run.record}, *image,
                                       base_address, block_size, output_name, sink);
               },
               [&](const TextSink& sink) {
                   sink(music_symbols_text(run.instruments, run.lists, *image, run.invocation,
                                           block_size, output_name, run.reporter));
               }) &&
           commit_outputs(run);
}
