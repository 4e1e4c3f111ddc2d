// bvxmidi: a MIDI file turned into an instrument source and one to four track sources
// that bvxc builds. The conversion's steps, each in its own file: the voices chosen,
// their notes put on the driver's time line, chords reduced to one note, the notes
// named, the instruments chosen, the repeats found, the sources written, the summary.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instruments/instruments.h"
#include "midi/midi_song.h"
#include "report/reporter.h"

namespace bvxmidi {

inline constexpr std::size_t kMaxVoices = 4;
inline constexpr uint8_t kPercussionChannel = 9;  // channel 10, as General MIDI counts
inline constexpr double kDefaultTickRate = 60.0;
inline constexpr uint16_t kDefaultBase = 0x4000;
// The longest song a conversion writes, in driver ticks: far beyond what 64 KiB can
// hold, and a bound on the waits a long silence takes.
inline constexpr int64_t kMaxSongTicks = int64_t{1} << 31;

// What --voice names: a track chunk (1 for the first), a channel (1-16) or a track's name.
struct VoiceRequest {
    enum class Kind { track, channel, name };
    Kind kind = Kind::track;
    uint32_t number = 0;
    std::string name;
    std::string written;  // as the command line gave it
};

enum class ChordRule { highest, lowest };

// --map PROGRAM=NAME: a General MIDI program, 1-128, to an instrument name.
struct ProgramName {
    int program = 0;  // 0-127
    std::string name;
};

struct Settings {
    std::string midi_file;
    std::string output_dir = ".";
    std::optional<std::string> name;
    std::optional<uint32_t> ticks_per_beat;
    std::optional<double> tick_rate;
    // The tick rate as the exact ratio its decimal digits give, for the time line.
    uint64_t rate_numerator = 60;
    uint64_t rate_denominator = 1;
    std::string base_text = "$4000";
    uint16_t base = kDefaultBase;
    std::vector<VoiceRequest> voices;
    ChordRule chords = ChordRule::highest;
    int transpose = 0;
    std::optional<std::string> instruments_file;
    std::vector<ProgramName> map;
    bool calls = true;
    bool force = false;
    uint32_t grid = 0;  // --grid: driver ticks, 0 for none
};

// What the command line asks for: a conversion by the settings, or the help or the
// version.
struct Request {
    Settings settings;
    bool help = false;
    bool version = false;
};

// Reads the options and the MIDI file's name; none after reporting what is wrong.
std::optional<Request> read_command_line(const std::vector<std::string>& args, Reporter& reporter);
// One line per option, as --help prints them.
std::string options_help();
// The options that shaped the sources, as the sources' headers list them: " --tick-rate
// 60 --chords highest", in the order of the help.
std::string options_used(const Settings& settings);
// The longest name a source writes as a label or instrument name: with the suffixes of
// the labels and files made from it, it keeps within a source line and a file name.
inline constexpr std::size_t kLongestName = 200;
// True for a name a source writes as a label or instrument name:
// [A-Za-z_][A-Za-z0-9_]* of at most kLongestName characters.
bool is_label(std::string_view text);

// Runs bvxmidi with the arguments after the program name; gives its exit status.
int run_bvxmidi(const std::vector<std::string>& args, Reporter& reporter);

// --- Voices -------------------------------------------------------------------------

// What a --voice request names: its notes, by their index in the song's notes.
struct Voice {
    std::string description;  // "track 2 "Lead"", "channel 10"
    std::vector<std::size_t> notes;
};

// The voices `requests` name, in order; none after reporting a request that names
// nothing in the file, or a name that several tracks have.
std::optional<std::vector<Voice>> choose_voices(const midi::Song& song,
                                                const std::vector<VoiceRequest>& requests,
                                                std::string_view file, Reporter& reporter);
// `2 "Bass"`: a track's number from 1 and its name, if it has one.
std::string track_label(const midi::Song& song, std::size_t track);

// --- Timing -------------------------------------------------------------------------

// Whole numbers wide enough for the exact time line.
__extension__ using Wide = unsigned __int128;

// MIDI ticks to driver ticks: a fixed number per quarter note, or the tempo map
// followed at a number of driver ticks per second. Rounded to the nearest, halves up,
// in whole numbers: the time line is exact, so every half rounds up. Held at the
// largest int64_t, far past the longest song bvxmidi writes.
class DriverClock {
  public:
    DriverClock(const midi::Song& song, const Settings& settings);
    int64_t at(uint64_t midi_tick) const;
    // Seconds from the song's start to `midi_tick` along the tempo map.
    double seconds(uint64_t midi_tick) const;
    // How far, in MIDI ticks, driver tick `driver_tick` lies from `midi_tick`.
    double error(uint64_t midi_tick, int64_t driver_tick) const;
    // The fewest driver ticks a second at which the time from MIDI tick `start` to `end`
    // (after it) lasts a tick or more, so that it rounds to one wherever it lies.
    uint64_t rate_lasting_a_tick(uint64_t start, uint64_t end) const;

  private:
    // The time line at a tempo: MIDI ticks times microseconds per quarter note.
    struct TempoTime {
        uint64_t tick;
        Wide time;
        uint64_t microseconds;
    };
    // The time of `midi_tick`, in units of which time_per_second_ make a second.
    Wide time_at(uint64_t midi_tick) const;

    const midi::Song& song_;
    std::optional<uint32_t> per_beat_;
    double rate_ = kDefaultTickRate;
    Wide rate_numerator_ = 60;
    Wide rate_denominator_ = 1;
    Wide time_per_tick_ = 1;  // under an SMPTE division
    Wide time_per_second_ = 1;
    std::vector<TempoTime> tempos_;
};

// --- The voice plan ---------------------------------------------------------------

inline constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

// A note of the file on the driver's time line: its index in the song's notes, its
// key, and its start and end in driver ticks (equal where it rounds to nothing).
struct TimedNote {
    std::size_t note = 0;
    int key = 0;
    int64_t start = 0;
    int64_t end = 0;
    uint64_t midi_end = 0;  // the MIDI tick it ends at, or where a note of its key cuts it
    uint32_t line = 0;      // its track, or in a file of one track its channel
};

// `tick` snapped to the nearest multiple of `grid` (halves up); itself for a grid of 0
// or 1.
int64_t snap(int64_t tick, uint32_t grid);

// Every note of the song on the driver's time line, snapped to a grid of `grid` driver
// ticks above 1; a key struck again while it sounds cuts its earlier note there.
std::vector<TimedNote> time_notes(const midi::Song& song, const DriverClock& clock, uint32_t grid);

// The most of `notes` that `voices` one-note voices can hold whole: taken in order of
// their end, each given to the voice that came free last before it starts (optimal for
// identical voices). Notes that round to nothing are not held.
std::size_t voice_bound(const std::vector<TimedNote>& notes, std::size_t voices);

// The order in which notes that begin or end together are kept: the highest or lowest
// key first (the chord rule); for drums kick, snare, toms, then hi-hats and cymbals.
class NotePreference {
  public:
    NotePreference(ChordRule rule, bool drums);
    bool operator()(const TimedNote& a, const TimedNote& b) const;

  private:
    ChordRule rule_;
    bool drums_;
};
// 0 for a kick, 1 snare, 2 tom, 3 hi-hat or cymbal, 4 any other drum.
int drum_rank(int key);

// One voice of `notes`, each whole: in start order, the preferred of those beginning
// together, each where the note before has ended. The others go to `left`.
std::vector<TimedNote> one_line(std::vector<TimedNote> notes, const NotePreference& preferred,
                                std::vector<TimedNote>& left);
// `notes` shared by `voices` one-note voices as the bound takes them, each voice in
// start order; what none holds goes to `left`. Of the voices free for a note, the one
// that played its line last keeps it, so that a line stays in one voice where it can;
// else the one that came free last. The voices come in the order of their first
// note's line.
std::vector<std::vector<TimedNote>> share_voices(std::vector<TimedNote> notes, std::size_t voices,
                                                 const NotePreference& preferred,
                                                 std::vector<TimedNote>& left);
// Puts `note`, which rounds to nothing, into `voice` as one tick where that tick is
// free and ends by driver tick `length`; false where it is not.
bool place_one_tick(std::vector<TimedNote>& voice, TimedNote note, int64_t length);
// The track (or, in a file of one track, the channel) of the tune among `notes`: the
// busiest track whose name says melody, lead, solo, vocal, tune or theme, else the one
// of the highest line.
std::optional<std::size_t> tune_group(const midi::Song& song, const std::vector<TimedNote>& notes,
                                      bool by_track);

// One voice of the plan: what it plays and where its notes come from.
struct PlannedVoice {
    std::string description;
    std::vector<TimedNote> notes;  // in start order, none overlapping
};

// The voice plan and what it leaves out.
struct Voicing {
    std::vector<PlannedVoice> voices;
    std::optional<std::size_t> tune;  // the voice of the tune
    std::size_t tune_notes = 0;       // the tune's notes that sound
    std::size_t tune_kept = 0;        // of them in the tune's voice
    std::size_t tune_elsewhere = 0;   // of them in the other voices
    std::size_t bound = 0;
    std::size_t written = 0;
    std::size_t percussion_left = 0;
    std::size_t chords_left = 0;       // of the tracks played
    std::vector<TimedNote> too_short;  // notes that round to nothing, no tick free
    struct TrackLeft {
        uint32_t track;
        std::size_t notes;
    };
    std::vector<TrackLeft> tracks_left;  // tracks none of whose notes are played
};

// The plan: the voices `named` asks for, in order, each one line of its notes by the
// chord rule (drums by their kind); then, while voices are free, the tune's line, and
// the other notes outside the percussion channel shared by the voices left, the
// notes of named voices that their line leaves out among them. No note is made to
// last beyond driver tick `length`, the song's end.
Voicing plan_voices(const midi::Song& song, const std::vector<TimedNote>& timed,
                    const std::vector<Voice>& named, ChordRule rule, int64_t length);
// Counts what `plan` writes and leaves out, and the bound.
void count_left_out(const midi::Song& song, const std::vector<TimedNote>& timed, Voicing& plan);

// A note as the voice plays it: its key (transposed), its spelling, its instrument and
// its driver ticks.
struct PlacedNote {
    int key = 0;
    uint32_t instrument = 0;  // index into the conversion's instruments
    int64_t start = 0;
    int64_t end = 0;
    bool flat = false;  // spelled with a flat, in a flat key
};

class InstrumentChooser;
// The notes of a planned voice as it plays them, with the largest timing error of
// their starts and ends in MIDI ticks.
std::vector<PlacedNote> place_notes(const PlannedVoice& voice, const midi::Song& song,
                                    const DriverClock& clock, const Settings& settings,
                                    InstrumentChooser& chooser, double& largest_error);

// The timing option that keeps every note of `too_short` (each rounding to nothing):
// "--tick-rate N" or "--ticks-per-beat N"; "" where none within the option's range
// does, or a grid is asked for.
std::string keeping_option(const midi::Song& song, const DriverClock& clock,
                           const Settings& settings, const std::vector<TimedNote>& too_short);

// Under --ticks-per-beat, the tempo changes that are left out and how far the timing
// then drifts from the file's, in seconds, played at the first tempo.
struct TempoDrift {
    std::size_t changes = 0;
    double seconds = 0;
};
TempoDrift tempo_drift(const midi::Song& song, const DriverClock& clock);

// --- Note names and pitch -----------------------------------------------------------

// The note name of MIDI key `key` as a track source writes it: 69 is "a.4", 60 "c.4",
// 61 "cs4", 0 "c.-1".
std::string note_name(int key);
// The same, spelled with a flat where the key is a black one: 70 "bb4", 63 "eb4".
std::string note_name(int key, bool flat);
// The name note_name(key, flat) gives, made without taking memory.
struct SpelledNote {
    std::array<char, 16> chars{};
    std::size_t size = 0;
    std::string_view view() const { return {chars.data(), size}; }
};
SpelledNote spell_note(int key, bool flat);
// The frequency the music layer gives the note of `key`.
double key_frequency(int key);

// The notes of a voice the timer can't play at their instrument's tuning.
struct PitchReport {
    std::size_t out_of_range = 0;
    std::vector<std::string> names;  // the notes' names, each once, lowest first
    std::optional<int> transpose;    // the --transpose that plays every note, if any
};
PitchReport check_pitches(const std::vector<PlacedNote>& notes, const std::vector<double>& tunings,
                          int transpose);

// --- Instruments --------------------------------------------------------------------

// The instruments of the conversion: stubs named after their General MIDI family, or
// the definitions of an instrument source given with --instruments.
struct InstrumentChoice {
    std::vector<std::string> names;  // index = instrument number in the conversion
    std::vector<double> tunings;
    std::vector<int> stub_programs;  // the program each stub stands for (128: drums)
};

// Program 128 stands for the percussion channel.
inline constexpr int kDrumProgram = 128;

// The family name of a program (0-127, or kDrumProgram).
std::string_view family_name(int program);

// Gives the instrument index for `program`, making a stub or choosing a definition.
class InstrumentChooser {
  public:
    // With `table`, the instruments of the source given with --instruments.
    InstrumentChooser(const Settings& settings, const InstrumentTable* table);
    // False after reporting a --map name that the instrument source does not define
    // or that is no name a source can write.
    [[nodiscard]] bool check_map(Reporter& reporter) const;
    uint32_t instrument_for(int program);
    InstrumentChoice finish() const;

  private:
    const Settings& settings_;
    const InstrumentTable* table_;
    std::vector<int> index_of_program_ = std::vector<int>(kDrumProgram + 1, -1);
    std::vector<std::string> names_;
    std::vector<double> tunings_;
    std::vector<int> programs_;
};

// The text of the stub instrument source.
std::string stub_instruments_text(const InstrumentChoice& choice, std::string_view header);

// --- Statements and repeats ---------------------------------------------------------

// One statement of a track source: a note, or a rest.
struct Statement {
    bool is_note = false;
    int key = 0;
    uint32_t instrument = 0;
    int64_t duration = 0;
    bool flat = false;
    bool operator==(const Statement&) const = default;
};

// A voice as its track source writes it: the main block's pieces, each a run of
// statements or the call of a block, and the called blocks.
struct BlockPlan {
    struct Piece {
        std::vector<Statement> statements;
        int call = -1;  // the called block's number, or -1
        int loop = 0;   // for a loop of the statements, its count (2-255), else 0
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> main;
    std::vector<std::vector<Statement>> blocks;
    bool operator==(const BlockPlan&) const = default;
};

// The statements of a voice: its notes, the rests between them, and a last rest to
// the song's end at driver tick `length`.
std::vector<Statement> voice_statements(const std::vector<PlacedNote>& notes, int64_t length);

// The bars of a voice: the driver ticks where they begin, and each one's number from 1
// (bars shorter than a driver tick share one tick, the first of them named).
struct Bars {
    std::vector<int64_t> lines;
    std::vector<uint32_t> numbers;
};
// The bars below driver tick `length`; none when the song has more than `limit` bars,
// which bounds the repeat search.
Bars bar_lines(const midi::Song& song, const DriverClock& clock, int64_t length, std::size_t limit);

// Every statement in the main block.
BlockPlan plan_without_calls(const std::vector<Statement>& statements);
// Runs of bars that repeat, each a called block, cut only at bar lines where no note
// sounds. Runs of 16, 12, 8, 6, 4, 3, 2 and 1 pieces between cuts are tried, longest
// first: a bounded search, linear in the voice's length.
BlockPlan plan_repeats(const std::vector<Statement>& statements, const std::vector<int64_t>& bars);
// Runs of bars repeated back to back, each a loop of its count in the main block, cut
// at the same places as for calls: at each place, the run of 1 to 16 pieces whose
// repeats cover the most, left to right.
BlockPlan plan_loops(const std::vector<Statement>& statements, const std::vector<int64_t>& bars);
// The plan with the blocks not kept played in the main block, the others numbered
// in the order the main block first calls them.
BlockPlan renumber_blocks(const BlockPlan& plan, const std::vector<bool>& keep);

// --- Sources ------------------------------------------------------------------------

// The label of called block `number` (from 0) of the voice labelled `label`.
std::string block_label(std::string_view label, std::size_t number);

// The text of one statement, instrument choice included, as a source line or lines;
// `current` is the instrument the source has chosen last, -1 for none. A rest after
// a note already `released` is written as the wait it is.
void append_statement_text(std::string& text, const Statement& statement,
                           const std::vector<std::string>& instruments, int64_t& current,
                           bool released);

// The text of one voice's track source: the comment header, the main block with its
// priority, a `; bar N` comment where a bar begins a statement, then the called blocks.
std::string track_source_text(const BlockPlan& plan, const std::vector<std::string>& instruments,
                              std::string_view label, int priority, std::string_view header,
                              const Bars& bars = {});

// The bytes the music layer encodes for each block of the plan's track source, the
// main block first; `numbers` gives the instrument table's number of each of the
// conversion's instruments.
std::vector<std::size_t> track_block_bytes(const BlockPlan& plan,
                                           const std::vector<uint8_t>& numbers);

// The instrument source compiled in process; none after reporting why it does not build.
std::optional<InstrumentTable> compile_instruments(SourceFile source, Reporter& reporter);

// What the music layer makes of track sources, compiled in process with `instruments`:
// the bytes of each block in order, and the block's track; none after reporting a
// source that does not build.
struct Compiled {
    std::vector<std::size_t> block_bytes;
    std::vector<uint32_t> block_track;
    std::size_t music_bytes = 0;
};
std::optional<Compiled> compile_tracks(const InstrumentTable& instruments,
                                       const std::vector<std::string>& names,
                                       const std::vector<std::string>& texts, Reporter& reporter);

// The plan that makes the voice's track bytes fewest, as the music layer encodes them:
// with the repeats worth calling, with the runs repeated back to back as loops, or
// with every note in the main block.
std::optional<BlockPlan> smallest_plan(const std::vector<Statement>& statements,
                                       const std::vector<int64_t>& bars,
                                       const InstrumentTable& instruments,
                                       const std::vector<std::string>& names,
                                       std::string_view label, Reporter& reporter);

// --- Outputs ----------------------------------------------------------------------

// One source to write: its path under the output directory, and its text.
struct Source {
    std::string path;
    std::string text;
};

// The output `file` under `dir`, as messages name it: the file alone in the current
// directory.
std::string in_directory(const std::string& dir, const std::string& file);
// The instrument source as the printed command names it, run from the output directory.
std::string instruments_from_output_dir(const std::string& file, const std::string& dir);
// The command that builds the song, run from the output directory, quoted for a POSIX
// shell.
std::string build_command(const Settings& settings, std::string_view name,
                          std::string_view instruments, const std::vector<std::string>& tracks);
// The project file of the output directory with the run `command` that builds the
// song: an existing one with the run added at its end, or a new one; none where it
// holds that run already or can't be read, and is left as it is.
std::optional<Source> project_file(const Settings& settings, const std::string& command);
// Writes every source, and the project file when given, all or none: an existing
// source is refused unless --force, and no output may be an input. False after
// reporting why no file was written or changed.
bool write_sources(const std::vector<Source>& sources, const std::optional<Source>& project,
                   const Settings& settings, Reporter& reporter);

// The line that begins a source, for editors to recognise it: "; bvxc tracks" or
// "; bvxc instruments".
std::string marker_line(std::string_view kind);

// The comment header of a source: its file, what it holds, the MIDI file and the
// options that shaped it.
std::string header_text(std::string_view file, std::string_view what, const Settings& settings);

// --- Reporting ----------------------------------------------------------------------

// Why a MIDI file was refused, as a sentence.
std::string problem_reason(const midi::Problem& problem);
// Reports a refused MIDI file: the reason, the file, the track and the byte offset.
void report_problem(const midi::Problem& problem, std::string_view file, Reporter& reporter);

// What the summary says of one voice.
struct VoiceSummary {
    std::string description;
    std::string file;
    std::size_t written = 0;
    double largest_error = 0;  // MIDI ticks
    int64_t length = 0;        // driver ticks
    std::size_t bytes = 0;     // its blocks in the image
    std::size_t blocks = 0;    // called blocks
    std::size_t calls = 0;
    std::size_t loops = 0;
    PitchReport pitch;
};

// What the summary says of the whole song beside its voices.
struct SongSummary {
    std::size_t file_notes = 0;
    std::vector<std::string> tracks_left;  // `2 "Strings"`, with tracks_left_notes
    std::vector<std::size_t> tracks_left_notes;
    std::string keeps_short;  // the timing option that keeps every note, or ""
    std::size_t pitch_bends = 0;
    std::size_t tempo_changes = 0;  // under --ticks-per-beat, else 0
    double drift = 0;               // seconds
    std::size_t image_size = 0;
};

// The summary on standard output: a line per voice (and what it could not play), the
// notes written against the bound and what was left out, the image and where it fits,
// then the command that builds the song.
void report_summary(const std::vector<VoiceSummary>& voices, const Voicing& plan,
                    const SongSummary& song, const Settings& settings, std::string_view command,
                    Reporter& reporter);

}  // namespace bvxmidi
