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
// A file the system can size is read in one piece of its size and one byte more (the
// byte tells that it grew); others in pieces that grow as they fill.
std::optional<std::vector<uint8_t>> read_midi_file(const std::string& name, Reporter& reporter) {
    constexpr std::size_t kLimit = midi::kMaxMidiSize + 1;
    const auto too_large = [&] {
        report_problem(
            {midi::Fault::too_large, std::nullopt, midi::kMaxMidiSize, midi::kMaxMidiSize}, name,
            reporter);
        return std::nullopt;
    };
    errno = 0;
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> bytes;
    std::size_t held = 0;
    if (in) {
        std::error_code unknown;
        const std::uintmax_t size = std::filesystem::file_size(name, unknown);
        if (!unknown && size > midi::kMaxMidiSize) {
            return too_large();
        }
        std::size_t room = unknown ? std::size_t{64} << 10 : static_cast<std::size_t>(size);
        while (in && held < kLimit) {
            room = std::min(std::max(room, held) + 1, kLimit);
            bytes.resize(room);
            in.read(reinterpret_cast<char*>(bytes.data() + held),
                    static_cast<std::streamsize>(room - held));
            held += static_cast<std::size_t>(in.gcount());
            room *= 2;
        }
    }
    if (!in && !in.eof()) {
        reporter.report({name}, bvxmidi_msg::cant_open_midi, {system_reason(errno)});
        return std::nullopt;
    }
    if (held > midi::kMaxMidiSize) {
        return too_large();
    }
    bytes.resize(held);
    return bytes;
}

// The file's name without its directory and extension, made a label: cut to the
// longest name a label may have.
std::string default_name(const std::string& file) {
    const std::string spelled = std::filesystem::path(file).stem().string();
    // One '_' for each other character: the bytes that go on a UTF-8 sequence add none.
    std::string stem;
    bool in_sequence = false;
    for (const char c : spelled) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80 && in_sequence) {
            continue;
        }
        in_sequence = byte >= 0xC0;
        stem += is_label(std::string(1, c)) || (c >= '0' && c <= '9') ? c : '_';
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
        reporter.report({}, bvxmidi_msg::cant_open_instruments,
                        {*settings.instruments_file, system_reason(errno)});
        return std::nullopt;
    }
    std::optional<InstrumentTable> table = compile_instruments(std::move(*source), reporter);
    if (table && table->instrument_count() == 0) {
        reporter.report({}, bvxmidi_msg::no_instruments, {*settings.instruments_file});
        return std::nullopt;
    }
    return table;
}

// The song the MIDI file holds; none after reporting why it can't be converted.
std::optional<midi::Song> load_song(const Settings& settings, Reporter& reporter) {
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
        reporter.report({settings.midi_file}, bvxmidi_msg::smpte_needs_tick_rate, {});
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
        reporter.report({}, bvxmidi_msg::song_too_long,
                        {std::to_string(length), std::to_string(kMaxSongTicks)});
        return std::nullopt;
    }
    return length;
}

// One conversion: the song read and planned, each voice's source made and measured,
// then the sources written and the summary.
class Conversion {
  public:
    Conversion(const midi::Song& song, const DriverClock& clock, const Settings& settings,
               int64_t length, Reporter& reporter)
        : song_(song),
          clock_(clock),
          settings_(settings),
          length_(length),
          reporter_(reporter),
          name_(settings.name.value_or(default_name(settings.midi_file))) {}

    int run(const Voicing& plan, std::optional<InstrumentTable> instruments,
            InstrumentChooser& chooser) {
        std::vector<std::vector<PlacedNote>> placed;
        std::vector<double> errors(plan.voices.size(), 0.0);
        for (std::size_t v = 0; v < plan.voices.size(); ++v) {
            placed.push_back(
                place_notes(plan.voices[v], song_, clock_, settings_, chooser, errors[v]));
        }
        const InstrumentChoice choice = chooser.finish();
        if (!instruments_source(choice, instruments)) {
            return kExitFailure;
        }
        for (std::size_t v = 0; v < plan.voices.size(); ++v) {
            if (!add_voice(v, plan.voices[v].description, placed[v], errors[v], *instruments,
                           choice)) {
                return kExitFailure;
            }
        }
        // The whole song compiled as bvxc will compile it: each voice's bytes, the image.
        const std::optional<Compiled> compiled =
            compile_tracks(*instruments, track_files_, track_texts_, reporter_);
        if (!compiled) {
            return kExitFailure;
        }
        for (std::size_t block = 0; block < compiled->block_bytes.size(); ++block) {
            summaries_[compiled->block_track[block]].bytes += compiled->block_bytes[block];
        }
        SongSummary song = song_summary(plan);
        song.image_size =
            kMusicHeaderSize + instrument_block_size(*instruments, false) + compiled->music_bytes;
        const std::string command =
            build_command(settings_, name_, instruments_name_, track_files_);
        if (!write_sources(sources_, project_file(settings_, command), settings_, reporter_)) {
            return kExitFailure;
        }
        report_summary(summaries_, plan, song, settings_, command, reporter_);
        return kExitSuccess;
    }

  private:
    // The instrument source: the one given, or the stubs, written and compiled as bvxc
    // will compile them; false after reporting why they don't build.
    bool instruments_source(const InstrumentChoice& choice,
                            std::optional<InstrumentTable>& instruments) {
        if (settings_.instruments_file) {
            instruments_name_ =
                instruments_from_output_dir(*settings_.instruments_file, settings_.output_dir);
            return true;
        }
        instruments_name_ = name_ + "_inst.txt";
        const std::string text = stub_instruments_text(
            choice,
            marker_line("instruments") + header_text(instruments_name_, "instruments", settings_));
        sources_.push_back({in_directory(settings_.output_dir, instruments_name_), text});
        std::optional<SourceFile> stub = SourceFile::from_text(text, instruments_name_);
        if (!stub || !(instruments = compile_instruments(std::move(*stub), reporter_))) {
            reporter_.report({}, bvxmidi_msg::not_built, {instruments_name_});
            return false;
        }
        return true;
    }

    // The track source of voice `v` (from 0), with the repeats worth calling; false
    // after reporting a source that does not build.
    bool add_voice(std::size_t v, const std::string& description,
                   const std::vector<PlacedNote>& notes, double largest_error,
                   const InstrumentTable& instruments, const InstrumentChoice& choice) {
        const std::string label = name_ + "_" + std::to_string(v + 1);
        const std::string file = label + ".txt";
        const std::vector<Statement> statements = voice_statements(notes, length_);
        // The repeat search is bounded: a song of more bars than this is not cut.
        const std::size_t most_bars = 4 * notes.size() + 1024;
        const Bars bars = bar_lines(song_, clock_, length_, most_bars);
        const std::optional<BlockPlan> plan =
            settings_.calls
                ? smallest_plan(statements, bars.lines, instruments, choice.names, label, reporter_)
                : plan_without_calls(statements);
        if (!plan) {
            return false;
        }
        VoiceSummary summary;
        summary.description = description;
        summary.file = file;
        summary.written = notes.size();
        summary.largest_error = largest_error;
        summary.length = length_;
        summary.blocks = plan->blocks.size();
        summary.pitch = check_pitches(notes, choice.tunings, settings_.transpose);
        for (const BlockPlan::Piece& piece : plan->main) {
            summary.calls += piece.call >= 0 ? 1 : 0;
            summary.loops += piece.loop > 0 ? 1 : 0;
        }
        summaries_.push_back(std::move(summary));
        // The voices' priorities fall from 4 for the first to 1 for the fourth.
        const auto priority = static_cast<int>(kMaxVoices - v);
        const std::string header =
            marker_line("tracks") +
            header_text(file, "voice " + std::to_string(v + 1) + ", " + description, settings_);
        track_texts_.push_back(
            track_source_text(*plan, choice.names, label, priority, header, bars));
        track_files_.push_back(file);
        sources_.push_back({in_directory(settings_.output_dir, file), track_texts_.back()});
        return true;
    }

    // What the summary says of the song beside its voices.
    SongSummary song_summary(const Voicing& plan) const {
        SongSummary song;
        song.file_notes = song_.notes.size();
        for (const Voicing::TrackLeft& left : plan.tracks_left) {
            song.tracks_left.push_back(track_label(song_, left.track));
            song.tracks_left_notes.push_back(left.notes);
        }
        song.keeps_short = keeping_option(song_, clock_, settings_, plan.too_short);
        song.pitch_bends = song_.pitch_bends;
        if (settings_.ticks_per_beat) {
            const TempoDrift drift = tempo_drift(song_, clock_);
            song.tempo_changes = drift.changes;
            song.drift = drift.seconds;
        }
        return song;
    }

    const midi::Song& song_;
    const DriverClock& clock_;
    const Settings& settings_;
    int64_t length_;
    Reporter& reporter_;
    std::string name_;
    std::vector<Source> sources_;
    std::vector<std::string> track_files_;
    std::vector<std::string> track_texts_;
    std::vector<VoiceSummary> summaries_;
    std::string instruments_name_;
};

int convert(const Settings& settings, Reporter& reporter) {
    const std::optional<midi::Song> song = load_song(settings, reporter);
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
    const std::optional<std::vector<Voice>> named =
        choose_voices(*song, settings.voices, settings.midi_file, reporter);
    const DriverClock clock(*song, settings);
    const std::optional<int64_t> length =
        named ? song_length(*song, clock, reporter) : std::nullopt;
    if (!length) {
        return kExitFailure;
    }
    // The notes on the driver's time line are needed for the plan alone.
    const Voicing plan = plan_voices(*song, time_notes(*song, clock, settings.grid), *named,
                                     settings.chords, *length);
    // Sources of rests alone, and no instrument to write, are no song.
    if (plan.written == 0) {
        const bool percussion =
            std::any_of(song->notes.begin(), song->notes.end(),
                        [](const midi::Note& note) { return note.channel == kPercussionChannel; });
        if (song->notes.empty() || (named->empty() && plan.too_short.empty())) {
            reporter.report({settings.midi_file},
                            percussion ? bvxmidi_msg::only_percussion : bvxmidi_msg::no_notes, {});
        } else {
            reporter.report({settings.midi_file}, bvxmidi_msg::all_notes_dropped, {});
        }
        return kExitFailure;
    }
    return Conversion(*song, clock, settings, *length, reporter)
        .run(plan, std::move(instruments), chooser);
}

}  // namespace

int run_bvxmidi(const std::vector<std::string>& args, Reporter& reporter) {
    try {
        const std::optional<Request> line = read_command_line(args, reporter);
        if (!line) {
            return kExitFailure;
        }
        if (line->help) {
            return reporter.answer(bvxmidi_msg::help, options_help(),
                                   bvxmidi_msg::couldnt_write_standard_output);
        }
        if (line->version) {
            return reporter.answer(bvxmidi_msg::version, BVXC_VERSION,
                                   bvxmidi_msg::couldnt_write_standard_output);
        }
        return convert(line->settings, reporter);
    } catch (const std::bad_alloc&) {
        reporter.report({}, bvxmidi_msg::out_of_memory);
        return kExitFailure;
    }
}

}  // namespace bvxmidi
