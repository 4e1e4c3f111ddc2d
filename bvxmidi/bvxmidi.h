// bvxmidi: a MIDI file turned into an instrument source and one to four track sources
// that bvxc builds. The conversion's steps, each in its own file: the voices chosen,
// their notes put on the driver's time line, chords reduced to one note, the notes
// named, the instruments chosen, the repeats found, the sources written, the summary.
#pragma once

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
};

// The command line read: the settings, or a request for the help or the version.
struct CommandLine {
    Settings settings;
    bool help = false;
    bool version = false;
};

// Reads the options and the MIDI file's name; none after reporting what is wrong.
std::optional<CommandLine> read_command_line(const std::vector<std::string>& args,
                                             Reporter& reporter);
// One line per option, as --help prints them.
std::string options_help();
// The longest name a source writes as a label or instrument name: with the suffixes of
// the labels and files made from it, it keeps within a source line and a file name.
inline constexpr std::size_t kLongestName = 200;
// True for a name a source writes as a label or instrument name:
// [A-Za-z_][A-Za-z0-9_]* of at most kLongestName characters.
bool is_label(std::string_view text);

// Runs bvxmidi with the arguments after the program name; gives its exit status.
int run_bvxmidi(const std::vector<std::string>& args, Reporter& reporter);

// --- Voices -------------------------------------------------------------------------

// One voice: the notes of a track or a channel, in start order.
struct Voice {
    std::string description;  // "track 2 "Lead"", "channel 10"
    std::vector<midi::Note> notes;
};

// The voices `requests` name, or without any, up to four chosen by their number of notes;
// none after reporting a request that names nothing in the file.
std::optional<std::vector<Voice>> choose_voices(const midi::Song& song,
                                                const std::vector<VoiceRequest>& requests,
                                                std::string_view file, Reporter& reporter);

// --- Timing -------------------------------------------------------------------------

// Whole numbers wide enough for the exact time line.
__extension__ using Wide = unsigned __int128;

// MIDI ticks to driver ticks: a fixed number per quarter note, or the tempo map
// followed at a number of driver ticks per second. Rounded to the nearest, halves up,
// in whole numbers: the time line is exact, so every half rounds up.
class DriverClock {
  public:
    DriverClock(const midi::Song& song, const Settings& settings);
    int64_t at(uint64_t midi_tick) const;
    // Seconds from the song's start to `midi_tick` along the tempo map.
    double seconds(uint64_t midi_tick) const;
    // How far, in MIDI ticks, driver tick `driver_tick` lies from `midi_tick`.
    double error(uint64_t midi_tick, int64_t driver_tick) const;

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

// --- Notes on the driver's time line ------------------------------------------------

// A note as the voice plays it: its key (transposed), instrument and driver ticks.
struct Played {
    int key = 0;
    uint32_t instrument = 0;  // index into the conversion's instruments
    int64_t start = 0;
    int64_t end = 0;
};

struct VoiceCounts {
    std::size_t in_file = 0;
    std::size_t written = 0;
    std::size_t chords_reduced = 0;  // notes left out, or cut short, where notes overlap
    std::size_t dropped = 0;
    double largest_error = 0;
};

// The notes of a voice on the driver's time line, chords reduced, and what was counted.
struct PlacedVoice {
    std::vector<Played> notes;
    VoiceCounts counts;
};
class InstrumentChooser;
PlacedVoice place_notes(const Voice& voice, const midi::Song& song, const DriverClock& clock,
                        const Settings& settings, InstrumentChooser& chooser);

// Keeps one note wherever notes overlap: the highest or lowest at the moment a note
// begins; a note cut by another ends where the other begins and does not resume, and
// one that loses where it begins is not played. Counts the notes cut or left out.
std::vector<Played> reduce_chords(std::vector<Played> notes, ChordRule rule, std::size_t& reduced);

// --- Note names and pitch -----------------------------------------------------------

// The note name of MIDI key `key` as a track source writes it: 69 is "a.4", 60 "c.4",
// 61 "cs4", 0 "c.-1".
std::string note_name(int key);
// The frequency the music layer gives the note of `key`.
double key_frequency(int key);

// The notes of a voice the timer can't play at their instrument's tuning.
struct PitchReport {
    std::size_t out_of_range = 0;
    std::vector<std::string> names;  // the notes' names, each once, lowest first
    std::optional<int> transpose;    // the --transpose that plays every note, if any
};
PitchReport check_pitches(const std::vector<Played>& notes, const std::vector<double>& tunings,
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
    bool operator==(const Statement&) const = default;
};

// A voice as its track source writes it: the main block's pieces, each a run of
// statements or the call of a block, and the called blocks.
struct VoicePlan {
    struct Piece {
        std::vector<Statement> statements;
        int call = -1;  // the called block's number, or -1
    };
    std::vector<Piece> main;
    std::vector<std::vector<Statement>> blocks;
};

// The statements of a voice: its notes, the rests between them, and a last rest to
// the song's end at driver tick `length`.
std::vector<Statement> voice_statements(const std::vector<Played>& notes, int64_t length);

// The driver ticks, below `length`, where bars begin; none when the song has more than
// `limit` bars, which bounds the repeat search.
std::vector<int64_t> bar_lines(const midi::Song& song, const DriverClock& clock, int64_t length,
                               std::size_t limit);

// Every statement in the main block.
VoicePlan plan_without_calls(const std::vector<Statement>& statements);
// Runs of bars that repeat, each a called block, cut only at bar lines where no note
// sounds. Runs of 16, 12, 8, 6, 4, 3, 2 and 1 pieces between cuts are tried, longest
// first: a bounded search, linear in the voice's length.
VoicePlan plan_repeats(const std::vector<Statement>& statements, const std::vector<int64_t>& bars);
// The plan with the blocks not kept played in the main block, the others numbered
// in the order the main block first calls them.
VoicePlan renumber_blocks(const VoicePlan& plan, const std::vector<bool>& keep);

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
// priority, then the called blocks.
std::string track_source_text(const VoicePlan& plan, const std::vector<std::string>& instruments,
                              std::string_view label, int priority, std::string_view header);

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

// The plan that makes the voice's track bytes fewest: with the repeats worth calling,
// as the music layer encodes them, or with every note in the main block.
std::optional<VoicePlan> smallest_plan(const std::vector<Statement>& statements,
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
// Writes every source, all or none: an existing file is refused unless --force, and no
// output may be an input. False after reporting why no file was written or changed.
bool write_sources(const std::vector<Source>& sources, const Settings& settings,
                   Reporter& reporter);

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
    VoiceCounts counts;
    int64_t length = 0;      // driver ticks
    std::size_t bytes = 0;   // its blocks in the image
    std::size_t blocks = 0;  // called blocks
    std::size_t calls = 0;
    PitchReport pitch;
};

// The summary on standard output: a line per voice (and what it could not play), the
// image and where it fits, then the command that builds the song.
void report_summary(const std::vector<VoiceSummary>& voices, std::size_t image_size,
                    const Settings& settings, std::string_view command, Reporter& reporter);

}  // namespace bvxmidi
