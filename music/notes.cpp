#include "music/notes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "music/track_commands.h"
#include "report/messages.h"
#include "text/nearest_name.h"
#include "text/number_scan.h"
#include "text/operand.h"
#include "text/reading_warnings.h"

namespace {

constexpr double kSemitoneStep = 0.08333333333333333;  // the double nearest 1/12

// One octave of the timer: taken when b is above `threshold`.
struct TimerRange {
    double threshold;
    double dividend;
    int base;
};

// The thresholds are the driver's stored six-digit values, not the exact quotients.
constexpr std::array<TimerRange, 7> kTimerRanges = {{
    {3906.25, 1000000.0, -1},
    {1953.13, 500000.0, 128},
    {976.563, 250000.0, 256},
    {488.281, 125000.0, 384},
    {244.141, 62500.0, 512},
    {122.07, 31250.0, 640},
    {61.0352, 15625.0, 768},
}};

// note_table lists each letter with these signs in turn.
constexpr std::string_view kNoteSigns = ".sb";

constexpr bool note_table_in_order() {
    for (std::size_t i = 0; i < note_table.size(); ++i) {
        const std::string_view name = note_table[i].name;
        if (name[0] != 'a' + static_cast<int>(i / kNoteSigns.size()) ||
            name[1] != kNoteSigns[i % kNoteSigns.size()]) {
            return false;
        }
    }
    return true;
}
static_assert(note_table_in_order());

// The row of a two-letter note name, or none.
const NoteName* find_note_name(char letter, char sign) {
    if (letter < 'a' || letter > 'g') {
        return nullptr;
    }
    const std::size_t first = static_cast<std::size_t>(letter - 'a') * kNoteSigns.size();
    for (std::size_t i = 0; i < kNoteSigns.size(); ++i) {
        if (sign == kNoteSigns[i]) {
            return &note_table[first + i];
        }
    }
    return nullptr;
}

// The octave after a note's two letters: most are one digit alone.
std::optional<IntegerField> note_octave(std::string_view token) {
    if (token.size() == 3 && token[2] >= '0' && token[2] <= '9') {
        return IntegerField{token[2] - '0', 3};
    }
    return scan_decimal(token, 2);
}

// Semitone numbers of octaves -16 to 26: every note a source is likely to write.
constexpr int64_t kTabledLow = -256;
constexpr std::size_t kTabledCount = 512;

// The frequencies of the tabled semitones, computed once by the same formula:
// the power is the costliest step of a note, and a song repeats few pitches.
const std::array<double, kTabledCount>& tabled_frequencies() {
    static const std::array<double, kTabledCount> table = [] {
        std::array<double, kTabledCount> frequencies{};
        for (std::size_t i = 0; i < kTabledCount; ++i) {
            frequencies[i] = semitone_frequency(kTabledLow + static_cast<int64_t>(i));
        }
        return frequencies;
    }();
    return table;
}

// Frequencies, after tuning, beyond which the timer setting is held at its end: above
// the highest, 0; at or below the lowest, 1023.
constexpr double kHighestPlayable = 1000000.0;
constexpr double kLowestPlayable = 15625.0 / 256.0;

std::string hertz_text(double hertz) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.6g", hertz);
    return text.data();
}

// The warnings a note can give: characters after its octave, and a pitch the timer
// can't play.
void warn_about_note(MusicContext& context, std::string_view token, double frequency,
                     double tuning) {
    Reporter& reporter = context.reporter;
    if (reporter.warns(Warning::trailing)) {
        if (const std::optional<IntegerField> octave = scan_decimal(token, 2)) {
            warn_ignored_characters(reporter, context.place, token, octave->next);
        }
    }
    const double b = frequency * tuning;
    switch (pitch_reach(frequency, tuning)) {
        case PitchReach::playable:
            break;
        case PitchReach::too_high:
            reporter.report(context.place.here(), msg::pitch_too_high, {token, hertz_text(b)});
            break;
        case PitchReach::too_low:
            reporter.report(context.place.here(), msg::pitch_too_low, {token, hertz_text(b)});
            break;
    }
}

}  // namespace

double frequency_of_semitone(int64_t semitones) {
    const int64_t row = semitones - kTabledLow;
    if (row >= 0 && row < static_cast<int64_t>(kTabledCount)) {
        return tabled_frequencies()[static_cast<std::size_t>(row)];
    }
    return semitone_frequency(semitones);
}

std::string note_hint(std::string_view token) {
    // The note it reads as: a capital letter, '#' for a sharp, no '.' before the octave.
    std::string note(token);
    if (!note.empty() && note[0] >= 'A' && note[0] <= 'G') {
        note[0] = static_cast<char>(note[0] - 'A' + 'a');
    }
    if (note.size() >= 2 && note[1] == '#') {
        note[1] = 's';
    } else if (note.size() >= 2 &&
               (std::isdigit(static_cast<unsigned char>(note[1])) != 0 || note[1] == '-')) {
        note.insert(1, ".");
    }
    // The parts note_frequency reads, asked apart: that reading stays the one caller's.
    if (note != token && note.size() >= 3 && find_note_name(note[0], note[1]) != nullptr &&
        note_octave(note)) {
        return hint_text(note);
    }
    std::string hint = command_hint(token, track_commands);
    return hint.empty() ? std::string(msg::kHintNoteForm) : hint;
}

bool reads_as_note(std::string_view token) {
    return token.size() >= 3 && find_note_name(token[0], token[1]) != nullptr &&
           note_octave(token).has_value();
}

std::optional<double> note_frequency(std::string_view token) {
    if (token.size() < 3) {
        return std::nullopt;
    }
    const std::optional<IntegerField> octave = note_octave(token);
    const NoteName* note = find_note_name(token[0], token[1]);
    if (!octave || note == nullptr) {
        return std::nullopt;
    }
    // 64-bit arithmetic: a saturated octave still gives a finite semitone number.
    return frequency_of_semitone(note->semitone +
                                 12 * (int64_t{octave->value} + note->octave_adjustment) -
                                 kReferenceSemitone);
}

double semitone_frequency(int64_t semitones) {
    return std::pow(2.0, static_cast<double>(semitones) * kSemitoneStep) * kReferenceFrequency;
}

PitchReach pitch_reach(double frequency, double tuning) {
    const double b = frequency * tuning;
    if (b > kHighestPlayable) {
        return PitchReach::too_high;
    }
    return b > kLowestPlayable ? PitchReach::playable : PitchReach::too_low;
}

uint16_t timer_setting(double frequency, double tuning) {
    const double b = frequency * tuning;
    if (b > 1000000.0) {
        return 0;
    }
    for (const TimerRange& range : kTimerRanges) {
        if (b > range.threshold) {
            return static_cast<uint16_t>(range.base + static_cast<int>(range.dividend / b));
        }
    }
    return 1023;
}

double setting_frequency(uint16_t setting) {
    // Settings 128 (k + 1) to 128 (k + 1) + 127 belong to range k; those below 256 to range 0.
    const std::size_t k = std::min<std::size_t>(setting < 256 ? 0 : (setting >> 7U) - 1, 6);
    const TimerRange& range = kTimerRanges[k];
    // The quotient was truncated: the middle of the frequencies that give it.
    return range.dividend / (setting - range.base + 0.5);
}

bool compile_note(MusicContext& context, std::string_view token, MusicBlock& block) {
    const std::optional<double> frequency = note_frequency(token);
    if (!frequency) {
        context.reporter.report(context.place.here(), msg::note_parse_failure, {token},
                                context.reporter.wants_hints() ? note_hint(token) : std::string());
        return false;
    }
    TrackState& state = context.state;
    if (!state.instrument_chosen) {
        context.reporter.report(context.place.here(), msg::instrument_not_set, {token});
        return false;
    }
    // `using` takes only defined names, so the index it chose numbers an instrument.
    const auto index = static_cast<std::size_t>(state.current_instrument_index);
    const std::vector<Instrument>& instruments = context.instruments.instruments();
    const double tuning = index < instruments.size() ? instruments[index].tuning : kDefaultTuning;
    const uint16_t setting = timer_setting(*frequency, tuning);
    if (context.reporter.warns(Warning::pitch) || context.reporter.warns(Warning::trailing)) {
        warn_about_note(context, token, *frequency, tuning);
    }
    // The flags and the prefix come before the duration is read.
    state.last_was_note = true;
    emit_instrument_select(context, block);
    const std::optional<std::string_view> duration_token = context.cursor.next_token();
    const std::optional<Operand> duration =
        duration_token ? read_operand(*duration_token, context.reporter, context.place)
                       : std::nullopt;
    if (!duration) {
        return false;
    }
    if (duration->fraction != 0) {
        context.reporter.report(context.place.here(), msg::duration_fraction, {*duration_token});
        return false;
    }
    emit_music_byte(block, low_byte(setting));
    emit_music_byte(block, high_byte(setting));
    emit_duration(block, duration->word());
    return true;
}
