#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"
#include "music/image_layout.h"
#include "report/exit_status.h"

namespace bvxmidi {

namespace {

// What the system said of a file it could not open or read.
std::string system_reason(int error) {
    return error != 0 ? std::strerror(error) : "it could not be read";
}

// The file's bytes, read no further than a MIDI file may hold and one byte more, so
// that a device or a FIFO that never ends can't hold the run; none after reporting.
std::optional<std::vector<uint8_t>> read_midi_file(const std::string& name, Reporter& reporter) {
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in) {
        bytes.resize(midi::kMaxMidiSize + 1);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (!in && !in.eof()) {
        reporter.report({}, midi_msg::cant_open_midi, {name, system_reason(errno)});
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > midi::kMaxMidiSize) {
        report_problem(
            {midi::Fault::too_large, std::nullopt, midi::kMaxMidiSize, midi::kMaxMidiSize}, name,
            reporter);
        return std::nullopt;
    }
    return bytes;
}

// The file's name without its directory and extension, made a label: cut to the
// longest name a label may have.
std::string default_name(const std::string& file) {
    std::string stem = std::filesystem::path(file).stem().string();
    for (char& c : stem) {
        if (!is_label(std::string(1, c)) && !(c >= '0' && c <= '9')) {
            c = '_';
        }
    }
    std::string name = !stem.empty() && is_label(stem.substr(0, 1)) ? stem : "song_" + stem;
    name.resize(std::min(name.size(), kLongestName));
    return name;
}

// The instruments of --instruments, compiled as bvxc will compile them; none after
// reporting why they can't be.
std::optional<InstrumentTable> given_instruments(const Settings& settings, Reporter& reporter) {
    std::optional<SourceFile> source = SourceFile::open(*settings.instruments_file);
    if (!source) {
        reporter.report({}, midi_msg::cant_open_instruments,
                        {*settings.instruments_file, system_reason(errno)});
        return std::nullopt;
    }
    std::optional<InstrumentTable> table = compile_instruments(std::move(*source), reporter);
    if (table && table->instrument_count() == 0) {
        reporter.report({}, midi_msg::no_instruments, {*settings.instruments_file});
        return std::nullopt;
    }
    return table;
}

// The song the MIDI file holds; none after reporting why it can't be converted.
std::optional<midi::Song> read_song(const Settings& settings, Reporter& reporter) {
    const std::optional<std::vector<uint8_t>> bytes = read_midi_file(settings.midi_file, reporter);
    if (!bytes) {
        return std::nullopt;
    }
    Expected<midi::Song, midi::Problem> song = midi::read_song(*bytes);
    if (!song) {
        report_problem(song.error(), settings.midi_file, reporter);
        return std::nullopt;
    }
    if (song->division.smpte && settings.ticks_per_beat) {
        reporter.report({}, midi_msg::smpte_needs_tick_rate, {settings.midi_file});
        return std::nullopt;
    }
    return std::move(*song);
}

// The song's length in driver ticks: to its last track's end, or its last note's.
std::optional<int64_t> song_length(const midi::Song& song, const DriverClock& clock,
                                   Reporter& reporter) {
    uint64_t end = song.end;
    for (const midi::Note& note : song.notes) {
        end = std::max(end, note.end);
    }
    const int64_t length = clock.at(end);
    if (length > kMaxSongTicks) {
        reporter.report({}, midi_msg::song_too_long,
                        {std::to_string(length), std::to_string(kMaxSongTicks)});
        return std::nullopt;
    }
    return length;
}

// What a conversion makes: the sources to write, and what the summary says.
struct Conversion {
    std::vector<Source> sources;
    std::vector<std::string> track_files;
    std::vector<std::string> track_texts;
    std::vector<VoiceSummary> summaries;
    std::string instruments_name;
};

// The track source of voice `v` (from 0), added to the conversion.
bool convert_voice(std::size_t v, const Voice& voice, const PlacedVoice& placed,
                   const midi::Song& song, const DriverClock& clock, int64_t length,
                   const InstrumentTable& instruments, const InstrumentChoice& choice,
                   const Settings& settings, const std::string& name, Conversion& conversion,
                   Reporter& reporter) {
    const std::string label = name + "_" + std::to_string(v + 1);
    const std::string file = label + ".txt";
    const std::vector<Statement> statements = voice_statements(placed.notes, length);
    std::optional<VoicePlan> plan = plan_without_calls(statements);
    if (settings.calls) {
        // The repeat search is bounded: a song of more bars than this is not cut.
        const std::size_t most_bars = 4 * placed.notes.size() + 1024;
        plan = smallest_plan(statements, bar_lines(song, clock, length, most_bars), instruments,
                             choice.names, label, reporter);
        if (!plan) {
            return false;
        }
    }
    VoiceSummary summary{voice.description,
                         file,
                         placed.counts,
                         length,
                         0,
                         plan->blocks.size(),
                         0,
                         check_pitches(placed.notes, choice.tunings, settings.transpose)};
    for (const VoicePlan::Piece& piece : plan->main) {
        summary.calls += piece.call >= 0 ? 1 : 0;
    }
    conversion.summaries.push_back(std::move(summary));
    // The voices' priorities fall from 4 for the first to 1 for the fourth.
    const auto priority = static_cast<int>(kMaxVoices - v);
    const std::string header =
        header_text(file, "voice " + std::to_string(v + 1) + ", " + voice.description, settings);
    conversion.track_texts.push_back(
        track_source_text(*plan, choice.names, label, priority, header));
    conversion.track_files.push_back(file);
    conversion.sources.push_back(
        {in_directory(settings.output_dir, file), conversion.track_texts.back()});
    return true;
}

int convert(const Settings& settings, Reporter& reporter) {
    const std::optional<midi::Song> song = read_song(settings, reporter);
    if (!song) {
        return kExitFailure;
    }
    std::optional<InstrumentTable> instruments;
    if (settings.instruments_file && !(instruments = given_instruments(settings, reporter))) {
        return kExitFailure;
    }
    InstrumentChooser chooser(settings, instruments ? &*instruments : nullptr);
    if (!chooser.check_map(reporter)) {
        return kExitFailure;
    }
    const std::optional<std::vector<Voice>> voices =
        choose_voices(*song, settings.voices, settings.midi_file, reporter);
    const DriverClock clock(*song, settings);
    const std::optional<int64_t> length =
        voices ? song_length(*song, clock, reporter) : std::nullopt;
    if (!length) {
        return kExitFailure;
    }
    std::vector<PlacedVoice> placed;
    std::size_t written = 0;
    for (const Voice& voice : *voices) {
        placed.push_back(place_notes(voice, *song, clock, settings, chooser));
        written += placed.back().counts.written;
    }
    // Sources of rests alone, and no instrument to write, are no song.
    if (written == 0) {
        reporter.report({}, midi_msg::all_notes_dropped, {settings.midi_file});
        return kExitFailure;
    }
    const InstrumentChoice choice = chooser.finish();
    const std::string name = settings.name.value_or(default_name(settings.midi_file));

    Conversion conversion;
    if (settings.instruments_file) {
        conversion.instruments_name =
            instruments_from_output_dir(*settings.instruments_file, settings.output_dir);
    } else {
        // The stubs, written and compiled as bvxc will compile them.
        conversion.instruments_name = name + "_inst.txt";
        const std::string text = stub_instruments_text(
            choice, header_text(conversion.instruments_name, "instruments", settings));
        conversion.sources.push_back(
            {in_directory(settings.output_dir, conversion.instruments_name), text});
        std::optional<SourceFile> stub = SourceFile::from_text(text, conversion.instruments_name);
        if (!stub || !(instruments = compile_instruments(std::move(*stub), reporter))) {
            reporter.report({}, midi_msg::not_built, {conversion.instruments_name});
            return kExitFailure;
        }
    }
    for (std::size_t v = 0; v < placed.size(); ++v) {
        if (!convert_voice(v, (*voices)[v], placed[v], *song, clock, *length, *instruments, choice,
                           settings, name, conversion, reporter)) {
            return kExitFailure;
        }
    }
    // The whole song compiled as bvxc will compile it: each voice's bytes, the image.
    const std::optional<Compiled> compiled =
        compile_tracks(*instruments, conversion.track_files, conversion.track_texts, reporter);
    if (!compiled) {
        return kExitFailure;
    }
    for (std::size_t block = 0; block < compiled->block_bytes.size(); ++block) {
        conversion.summaries[compiled->block_track[block]].bytes += compiled->block_bytes[block];
    }
    const std::size_t image_size =
        kMusicHeaderSize + instrument_block_size(*instruments, false) + compiled->music_bytes;
    if (!write_sources(conversion.sources, settings, reporter)) {
        return kExitFailure;
    }
    report_summary(
        conversion.summaries, image_size, settings,
        build_command(settings, name, conversion.instruments_name, conversion.track_files),
        reporter);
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
                reporter.report({}, midi_msg::help, {options_help()});
            } else {
                reporter.report({}, midi_msg::version, {BVXC_VERSION});
            }
            if (!reporter.flush_out()) {
                reporter.report({}, midi_msg::couldnt_write_standard_output);
                return kExitFailure;
            }
            return kExitSuccess;
        }
        return convert(line->settings, reporter);
    } catch (const std::bad_alloc&) {
        reporter.report({}, midi_msg::out_of_memory);
        return kExitFailure;
    }
}

}  // namespace bvxmidi
