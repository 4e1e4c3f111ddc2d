#include <cerrno>
#include <cstring>
#include <new>

#include "bvxplay/bvxplay.h"
#include "bvxplay/messages.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "report/exit_status.h"

namespace bvxplay {

namespace {

// One output asked for: its name and how its bytes are made.
struct Wanted {
    std::string name;
    std::function<void(const TextSink&)> write;
};

// Writes every output or none; false after reporting why.
bool write_outputs(const std::vector<Wanted>& wanted, const Settings& settings,
                   Reporter& reporter) {
    std::vector<OutputTarget> targets;
    std::vector<std::string> inputs = {settings.image};
    if (settings.symbols) {
        inputs.push_back(*settings.symbols);
    }
    for (const Wanted& output : wanted) {
        std::optional<OutputTarget> target = resolve_output(output.name);
        if (!target) {
            reporter.report(play_msg::output_unresolvable, {output.name, std::strerror(errno)});
            return false;
        }
        for (const std::string& input : inputs) {
            if (is_output_file(*target, input)) {
                reporter.report(play_msg::output_overwrites_input, {output.name});
                return false;
            }
        }
        for (const OutputTarget& earlier : targets) {
            if (same_file(earlier, *target)) {
                reporter.report(play_msg::outputs_same_file, {output.name});
                return false;
            }
        }
        targets.push_back(std::move(*target));
    }
    OutputSet outputs(system_file_system());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        std::string beside_failure;
        OutputFile* file =
            outputs.create(targets[i], {&play_msg::couldnt_write_outputs}, beside_failure);
        if (!beside_failure.empty()) {
            reporter.report(play_msg::cant_make_beside_output, {wanted[i].name, beside_failure});
        }
        bool written = file != nullptr;
        if (written) {
            wanted[i].write(
                [&](std::string_view bytes) { written = written && file->write(bytes); });
            written = file->close() && written;
        }
        if (!written) {
            const int error = file == nullptr ? outputs.create_error() : file->error();
            reporter.report(play_msg::couldnt_write_output,
                            {wanted[i].name, std::strerror(error != 0 ? error : EIO)});
            reporter.report(play_msg::couldnt_write_outputs);
            return false;
        }
    }
    if (const OutputFile* failed = outputs.commit()) {
        for (const Message* line : failed->failure()) {
            reporter.report(*line);
        }
        return false;
    }
    return true;
}

int preview(const Settings& settings, Reporter& reporter) {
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
    const Symbols* names = symbols ? &*symbols : nullptr;
    const std::optional<std::array<TrackPlay, kMaxTracks>> tracks =
        play_tracks(*image, settings, names, reporter);
    if (!tracks) {
        return kExitFailure;
    }
    const uint64_t ticks = song_ticks(*image, *tracks);
    std::vector<Wanted> wanted;
    if (settings.write_wav) {
        wanted.push_back({settings.wav, [&](const TextSink& sink) {
                              write_wav(*image, *tracks, settings, ticks, sink);
                          }});
    }
    if (settings.midi) {
        wanted.push_back(
            {*settings.midi, [&](const TextSink& sink) {
                 sink(midi::write_song(midi_song(*image, *tracks, settings, names, ticks)));
             }});
    }
    if (!write_outputs(wanted, settings, reporter)) {
        return kExitFailure;
    }
    if (settings.events) {
        report_events(*image, *tracks, settings, names, reporter);
    }
    std::vector<std::string> written;
    for (const Wanted& output : wanted) {
        written.push_back(output.name);
    }
    report_summary(*image, *tracks, settings, names, written, reporter);
    if (!reporter.flush_out()) {
        reporter.report(play_msg::couldnt_write_standard_output);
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
        if (line->help || line->version) {
            if (line->help) {
                reporter.report(play_msg::help, {options_help()});
            } else {
                reporter.report(play_msg::version, {BVXC_VERSION});
            }
            if (!reporter.flush_out()) {
                reporter.report(play_msg::couldnt_write_standard_output);
                return kExitFailure;
            }
            return kExitSuccess;
        }
        return preview(line->settings, reporter);
    } catch (const std::bad_alloc&) {
        reporter.report(play_msg::out_of_memory);
        return kExitFailure;
    }
}

}  // namespace bvxplay
