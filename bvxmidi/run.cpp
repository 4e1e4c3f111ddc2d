#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "files/file_system.h"
#include "files/output_file.h"
#include "music/image_layout.h"
#include "report/exit_status.h"
#include "text/one_line.h"

namespace bvxmidi {

namespace {

// The file's bytes, read no further than a MIDI file may hold and one byte more, so
// that a device or a FIFO that never ends can't hold the run; none after reporting.
std::optional<std::vector<uint8_t>> read_midi_file(const std::string& name, Reporter& reporter) {
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in) {
        bytes.resize(midi::kMaxMidiSize + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (!in && !in.eof()) {
        reporter.report(midi_msg::cant_open_midi, {name});
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The file's name without its directory and extension, made a label.
std::string default_name(const std::string& file) {
    std::string stem = std::filesystem::path(file).stem().string();
    for (char& c : stem) {
        if (!is_label(std::string(1, c)) && !(c >= '0' && c <= '9')) {
            c = '_';
        }
    }
    return is_label(stem) ? stem : "song_" + stem;
}

// A word as a POSIX shell reads it back: as it is when it holds only safe characters
// and no quotes are asked for, else in single quotes.
std::string shell_word(std::string_view word, bool quote = false) {
    const bool plain = !quote && !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./+-,:=@%") == std::string_view::npos;
    if (plain) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The output `file` under `dir`, as messages name it: the file alone in the current
// directory.
std::string in_directory(const std::string& dir, const std::string& file) {
    return dir == "." ? file : (std::filesystem::path(dir) / file).string();
}

// The instrument source as the printed command names it, run from the output directory.
std::string instruments_from_output_dir(const std::string& file, const std::string& dir) {
    const std::filesystem::path path(file);
    if (path.is_absolute() || dir == ".") {
        return file;
    }
    std::error_code failed;
    const std::filesystem::path from = std::filesystem::absolute(dir, failed);
    const std::filesystem::path to = std::filesystem::absolute(path, failed);
    return failed ? file : to.lexically_proximate(from).string();
}

// The options that shaped the sources, for their comment headers.
std::string options_used(const Settings& settings) {
    std::string text;
    const auto add = [&text](std::string_view option) {
        text += ' ';
        append_one_line(text, option);
    };
    if (settings.ticks_per_beat) {
        add("--ticks-per-beat " + std::to_string(*settings.ticks_per_beat));
    } else {
        std::array<char, 32> rate{};
        std::snprintf(rate.data(), rate.size(), "%g", settings.tick_rate.value_or(kDefaultTickRate));
        add(std::string("--tick-rate ") + rate.data());
    }
    add(settings.chords == ChordRule::highest ? "--chords highest" : "--chords lowest");
    if (settings.transpose != 0) {
        add("--transpose " + std::to_string(settings.transpose));
    }
    for (const VoiceSpec& voice : settings.voices) {
        add("--voice " + voice.written);
    }
    if (settings.instruments_file) {
        add("--instruments " + *settings.instruments_file);
    }
    for (const ProgramName& mapping : settings.map) {
        add("--map " + std::to_string(mapping.program + 1) + "=" + mapping.name);
    }
    if (!settings.calls) {
        add("--no-calls");
    }
    return text;
}

std::string header_text(std::string_view file, std::string_view what, const Settings& settings) {
    std::string text = "; ";
    text += file;
    text += ": ";
    append_one_line(text, what);
    text += ", converted by bvxmidi from ";
    append_one_line(text, settings.midi_file);
    text += "\n; options:" + options_used(settings) + "\n";
    return text;
}

// One output: its name, under the output directory, and its text.
struct Source {
    std::string name;  // as the printed command names it
    std::string path;
    std::string text;
};

// Writes every source, all or none; false after reporting why none was written.
bool write_sources(const std::vector<Source>& sources, const Settings& settings,
                   Reporter& reporter) {
    std::vector<OutputTarget> targets;
    for (const Source& source : sources) {
        std::optional<OutputTarget> target = resolve_output(source.path);
        if (!target) {
            reporter.report(midi_msg::output_unresolvable, {source.path, std::strerror(errno)});
            return false;
        }
        std::vector<std::string> inputs = {settings.midi_file};
        if (settings.instruments_file) {
            inputs.push_back(*settings.instruments_file);
        }
        for (const std::string& input : inputs) {
            if (is_output_file(*target, input)) {
                reporter.report(midi_msg::output_overwrites_input, {source.path});
                return false;
            }
        }
        if (target->kind != OutputTarget::Kind::absent && !settings.force) {
            reporter.report(midi_msg::output_exists, {source.path});
            return false;
        }
        targets.push_back(std::move(*target));
    }
    OutputSet outputs(system_file_system());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::string beside_failure;
        OutputFile* file = outputs.create(targets[i], {&midi_msg::couldnt_write_sources},
                                          beside_failure);
        if (!beside_failure.empty()) {
            reporter.report(midi_msg::cant_make_beside_output, {sources[i].path, beside_failure});
        }
        if (file == nullptr || !file->write(sources[i].text) || !file->close()) {
            reporter.report(midi_msg::couldnt_write_output, {sources[i].path});
            reporter.report(midi_msg::couldnt_write_sources);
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

// The instruments: those of --instruments, or the stubs the voices' programs need,
// compiled as bvxc will compile them.
std::optional<InstrumentTable> given_instruments(const Settings& settings, Reporter& reporter) {
    std::optional<SourceFile> source = SourceFile::open(*settings.instruments_file);
    if (!source) {
        reporter.report(midi_msg::cant_open_instruments, {*settings.instruments_file});
        return std::nullopt;
    }
    std::optional<InstrumentTable> table = compile_instruments(std::move(*source), reporter);
    if (table && table->instrument_count() == 0) {
        reporter.report(midi_msg::no_instruments, {*settings.instruments_file});
        return std::nullopt;
    }
    return table;
}

int convert(const Settings& settings, Reporter& reporter) {
    const std::optional<std::vector<uint8_t>> bytes = read_midi_file(settings.midi_file, reporter);
    if (!bytes) {
        return kExitFailure;
    }
    const Expected<midi::Song, midi::Problem> song = midi::read_song(*bytes);
    if (!song) {
        report_problem(song.error(), settings.midi_file, reporter);
        return kExitFailure;
    }
    if (song->division.smpte && settings.ticks_per_beat) {
        reporter.report(midi_msg::smpte_needs_tick_rate, {settings.midi_file});
        return kExitFailure;
    }
    std::optional<InstrumentTable> given;
    if (settings.instruments_file) {
        given = given_instruments(settings, reporter);
        if (!given) {
            return kExitFailure;
        }
    }
    InstrumentChooser chooser(settings, given ? &*given : nullptr);
    if (!chooser.check_map(reporter)) {
        return kExitFailure;
    }
    const std::optional<std::vector<Voice>> voices =
        choose_voices(*song, settings.voices, settings.midi_file, reporter);
    if (!voices) {
        return kExitFailure;
    }
    const DriverClock clock(*song, settings);
    uint64_t end = song->end;
    for (const midi::Note& note : song->notes) {
        end = std::max(end, note.end);
    }
    const int64_t length = clock.at(end);
    if (length > kMaxSongTicks) {
        reporter.report(midi_msg::song_too_long,
                        {std::to_string(length), std::to_string(kMaxSongTicks)});
        return kExitFailure;
    }
    std::vector<PlacedVoice> placed;
    for (const Voice& voice : *voices) {
        placed.push_back(place_notes(voice, *song, clock, settings, chooser));
    }
    const InstrumentChoice choice = chooser.finish();
    const std::string name = settings.name.value_or(default_name(settings.midi_file));

    std::vector<Source> sources;
    std::string instruments_name;
    if (given) {
        instruments_name = instruments_from_output_dir(*settings.instruments_file,
                                                       settings.output_dir);
    } else {
        instruments_name = name + "_inst.txt";
        const std::string text = stub_instruments_text(
            choice, header_text(instruments_name, "instruments", settings));
        sources.push_back({instruments_name, in_directory(settings.output_dir, instruments_name),
                           text});
        std::optional<SourceFile> stub = SourceFile::from_text(text, instruments_name);
        if (!stub || !(given = compile_instruments(std::move(*stub), reporter))) {
            reporter.report(midi_msg::not_built, {instruments_name});
            return kExitFailure;
        }
    }

    std::vector<VoiceSummary> summaries;
    std::vector<std::string> track_names;
    std::vector<std::string> track_texts;
    for (std::size_t v = 0; v < placed.size(); ++v) {
        const std::string label = name + "_" + std::to_string(v + 1);
        const std::string file = label + ".txt";
        const std::vector<Statement> statements = voice_statements(placed[v].notes, length);
        std::optional<VoicePlan> plan = plan_without_calls(statements);
        if (settings.calls) {
            const std::vector<int64_t> bars =
                bar_lines(*song, clock, length, 4 * placed[v].notes.size() + 1024);
            plan = smallest_plan(statements, bars, *given, choice.names, label, reporter);
            if (!plan) {
                return kExitFailure;
            }
        }
        const VoiceSummary summary{(*voices)[v].description,
                                   file,
                                   placed[v].counts,
                                   length,
                                   0,
                                   plan->blocks.size(),
                                   0,
                                   check_pitches(placed[v].notes, choice.tunings,
                                                 settings.transpose)};
        summaries.push_back(summary);
        for (const VoicePlan::Piece& piece : plan->main) {
            summaries.back().calls += piece.call >= 0 ? 1 : 0;
        }
        const int priority = static_cast<int>(kMaxVoices - v);
        std::string voice_line = "voice " + std::to_string(v + 1) + ", ";
        voice_line += (*voices)[v].description;
        track_texts.push_back(track_source_text(plan->main.empty() ? VoicePlan{} : *plan,
                                                choice.names, label, priority,
                                                header_text(file, voice_line, settings)));
        track_names.push_back(file);
        sources.push_back({file, in_directory(settings.output_dir, file), track_texts.back()});
    }
    const std::optional<Compiled> compiled =
        compile_tracks(*given, track_names, track_texts, reporter);
    if (!compiled) {
        return kExitFailure;
    }
    for (std::size_t block = 0; block < compiled->block_bytes.size(); ++block) {
        summaries[compiled->block_track[block]].bytes += compiled->block_bytes[block];
    }
    const std::size_t image_size =
        kMusicHeaderSize + instrument_block_size(*given, false) + compiled->music_bytes;

    // The base address always in quotes: the shell reads a '$' of its own.
    std::string command = "bvxc " + shell_word(settings.base_text, true) + " " +
                          shell_word(name + ".mus") + " " + shell_word(instruments_name);
    for (const std::string& track : track_names) {
        command += " " + shell_word(track);
    }
    if (!write_sources(sources, settings, reporter)) {
        return kExitFailure;
    }
    report_summary(summaries, image_size, settings, command, reporter);
    return kExitSuccess;
}

}  // namespace

int run_bvxmidi(const std::vector<std::string>& args, Reporter& reporter) {
    try {
        const std::optional<CommandLine> line = read_command_line(args, reporter);
        if (!line) {
            return kExitFailure;
        }
        if (line->help || line->version) {
            if (line->help) {
                reporter.report(midi_msg::help, {options_help()});
            } else {
                reporter.report(midi_msg::version, {BVXC_VERSION});
            }
            if (!reporter.flush_out()) {
                reporter.report(midi_msg::couldnt_write_standard_output);
                return kExitFailure;
            }
            return kExitSuccess;
        }
        return convert(line->settings, reporter);
    } catch (const std::bad_alloc&) {
        reporter.report(midi_msg::out_of_memory);
        return kExitFailure;
    }
}

}  // namespace bvxmidi
