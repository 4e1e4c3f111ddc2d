/*
 * Runs the program from its arguments to its exit status. run_bvxplay reads the command line and
 * either answers a request for help or the version, or hands the settings to preview. That checks
 * the output names, reads the image and any symbols, plays the tracks, writes the files as one set
 * and reports last. Each step that fails has its reason reported and ends the run with
 * kExitFailure.
 */
#include <new>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "files/output_report.h"
#include "report/exit_status.h"

namespace bvxplay {

namespace {

// Pairs the problems an output can have with this program's messages. Both calls of
// report_output_problem in write_outputs and the one in preview use it, so the same problem reads
// the same at each stage.
const OutputTexts kOutputTexts{
    .unresolvable = &play_msg::output_unresolvable,
    .overwrites_source = &play_msg::output_overwrites_input,
    .same_file = &play_msg::outputs_same_file,
    .another_users = &play_msg::output_of_another_user,
    .cant_make_beside = &play_msg::cant_make_beside_output,
    .cant_write = &play_msg::couldnt_write_output,
    .cant_keep_earlier = &play_msg::cant_keep_earlier_output,
    .no_longer_file = &play_msg::output_no_longer_file,
    .cant_put_in_place = &play_msg::cant_put_output_in_place,
};

// One output asked for: how its bytes are made.
using Writer = std::function<void(const TextSink&)>;

// Writes every output or none; false after reporting why.
bool write_outputs(OutputSet& outputs, const std::vector<Writer>& writers, Reporter& reporter) {
    // Writer i fills output i, so the writers must stand in the order of the names given to
    // OutputSet::prepare. preview adds the WAV file and then the MIDI file to both lists, under
    // the same conditions.
    for (std::size_t i = 0; i < writers.size(); ++i) {
        Expected<OutputFile*, OutputProblem> file = outputs.open(i);
        std::optional<OutputProblem> problem;
        if (!file) {
            problem = file.error();
        } else {
            // The result of a single write is dropped; what close returns decides whether this
            // output counts as made.
            writers[i]([&](std::string_view bytes) { static_cast<void>((*file)->write(bytes)); });
            problem = (*file)->close();
        }
        if (problem) {
            report_output_problem(reporter, *problem, kOutputTexts);
            reporter.report({}, play_msg::couldnt_write_outputs);
            return false;
        }
    }
    // Reached only when every file has been written and closed without a problem. An earlier
    // failure returns before the commit.
    if (const std::optional<OutputProblem> problem = outputs.commit()) {
        report_output_problem(reporter, *problem, kOutputTexts);
        reporter.report({}, play_msg::couldnt_write_outputs);
        return false;
    }
    return true;
}

int preview(const Settings& settings, Reporter& reporter) {
    // The outputs named and checked against the inputs before anything is read.
    std::vector<std::string> names;
    if (settings.write_wav) {
        names.push_back(settings.wav);
    }
    if (settings.midi) {
        names.push_back(*settings.midi);
    }
    std::vector<std::string> inputs = {settings.image};
    if (settings.symbols) {
        inputs.push_back(*settings.symbols);
    }
    Expected<OutputSet, OutputProblem> outputs = OutputSet::prepare(names, inputs);
    if (!outputs) {
        report_output_problem(reporter, outputs.error(), kOutputTexts);
        return kExitFailure;
    }
    const std::optional<SongImage> image = read_song_image(settings.image, reporter);
    if (!image) {
        return kExitFailure;
    }
    std::optional<Symbols> symbols;
    if (settings.symbols) {
        symbols = read_symbols(*settings.symbols, *image, reporter);
        if (!symbols) {
            return kExitFailure;
        }
    }
    // Null without a symbols file; block_name then gives addresses in place of names.
    const Symbols* labels = symbols ? &*symbols : nullptr;
    const std::optional<std::array<TrackPlay, kMaxTracks>> tracks =
        play_tracks(*image, settings, labels, reporter);
    if (!tracks) {
        return kExitFailure;
    }
    const uint64_t ticks = song_ticks(*image, *tracks);
    std::vector<Writer> writers;
    if (settings.write_wav) {
        // The writers refer to the locals of this function instead of copying them, so they may
        // only run while it does, as they do in write_outputs below.
        writers.emplace_back(
            [&](const TextSink& sink) { write_wav(*image, *tracks, settings, ticks, sink); });
    }
    if (settings.midi) {
        writers.emplace_back([&](const TextSink& sink) {
            sink(midi::write_song(midi_song(*image, *tracks, settings, labels, ticks)));
        });
    }
    if (!write_outputs(*outputs, writers, reporter)) {
        return kExitFailure;
    }
    if (settings.events) {
        report_events(*image, *tracks, settings, labels, reporter);
    }
    // The reports follow the commit, so the files that the summary names are already in place.
    // `names` holds just the outputs asked for.
    report_summary(*image, *tracks, settings, labels, names, reporter);
    // A failure to write standard output makes the run fail, although the output files stay
    // written.
    if (!reporter.flush_out()) {
        reporter.report({}, play_msg::couldnt_write_standard_output);
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace

int run_bvxplay(const std::vector<std::string>& args, Reporter& reporter) {
    try {
        const std::optional<CommandLine> line = read_command_line(args, reporter);
        if (!line) {
            return kExitFailure;
        }
        // Help is answered first, so it wins when both --help and --version are given.
        if (line->help) {
            return reporter.answer(play_msg::help, options_help(),
                                   play_msg::couldnt_write_standard_output);
        }
        if (line->version) {
            return reporter.answer(play_msg::version, BVXC_VERSION,
                                   play_msg::couldnt_write_standard_output);
        }
        return preview(line->settings, reporter);
    } catch (const std::bad_alloc&) {
        // Only running out of memory is turned into a message here; any other exception passes on
        // to the caller.
        reporter.report({}, play_msg::out_of_memory);
        return kExitFailure;
    }
}

}  // namespace bvxplay
