// Note statements: note names to frequencies, frequencies to timer settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "music/music.h"

// One name of the note table: a letter, then '.', 's' (sharp) or 'b' (flat).
struct NoteName {
    std::string_view name;
    int semitone;           // 0 (c) to 11 (b) within the octave
    int octave_adjustment;  // "cb" is the b of the octave below, "bs" the c above
};

// The letters a to g, each with '.', 's' and 'b' in that order, so that a name's row
// follows from its two characters.
inline constexpr std::array<NoteName, 21> note_table = {{
    {"a.", 9, 0}, {"as", 10, 0}, {"ab", 8, 0},   {"b.", 11, 0}, {"bs", 0, 1}, {"bb", 10, 0},
    {"c.", 0, 0}, {"cs", 1, 0},  {"cb", 11, -1}, {"d.", 2, 0},  {"ds", 3, 0}, {"db", 1, 0},
    {"e.", 4, 0}, {"es", 5, 0},  {"eb", 3, 0},   {"f.", 5, 0},  {"fs", 6, 0}, {"fb", 4, 0},
    {"g.", 7, 0}, {"gs", 8, 0},  {"gb", 6, 0},
}};

// a.4, the note the frequencies are counted from, and its semitone number from c.0.
inline constexpr double kReferenceFrequency = 440.0;
inline constexpr int64_t kReferenceSemitone = 57;

// The frequency in hertz of a note such as "a.4" or "cs-1"; none when the text is no note.
std::optional<double> note_frequency(std::string_view token);

// Whether `token` is a note note_frequency reads, asked where only an error leads, so
// that note_frequency keeps its one caller.
bool reads_as_note(std::string_view token);

// The hint for a word in a block that is no command and no note: the note it reads as
// ("c#4": 'cs4', "e5": 'e.5', "C.4": 'c.4'), else the track command it may have meant,
// else how a note is written.
std::string note_hint(std::string_view token);

// The frequency in hertz of the note `semitones` away from a.4 (440 Hz).
double semitone_frequency(int64_t semitones);
// The same, looked up in a table for the semitones a source is likely to write: the
// frequency note_frequency gives the note `semitones` away from a.4.
double frequency_of_semitone(int64_t semitones);

// The 0-1023 timer setting of frequency × tuning: high pitches give low settings.
uint16_t timer_setting(double frequency, double tuning);

// The frequency the timer plays at `setting` (0-1023): the range table read backwards,
// its dividend over the setting less its base, in the middle of the frequencies that
// give the setting. A note sounds at this divided by its instrument's tuning.
double setting_frequency(uint16_t setting);

// Whether the timer plays frequency × tuning, or holds it at an end of its settings:
// above the highest pitch at 0, at or below the lowest at 1023.
enum class PitchReach { playable, too_high, too_low };
PitchReach pitch_reach(double frequency, double tuning);

// Compiles one note statement whose first token is `token` into the open block.
[[nodiscard]] bool compile_note(MusicContext& context, std::string_view token, MusicBlock& block);
