#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>

#include "bvxmidi/bvxmidi.h"
#include "music/notes.h"

namespace bvxmidi {

namespace {

// MIDI key 60 is c.4: key 0 is the c of octave -1.
constexpr int kKeyOfC0 = 12;

// The names of the semitones of an octave from the music layer's note table: the
// natural where there is one, else the sharp. Looked up once: every key named asks.
const std::array<std::string_view, 12>& semitone_names() {
    static const std::array<std::string_view, 12> names = [] {
        std::array<std::string_view, 12> found{};
        for (int semitone = 0; semitone < 12; ++semitone) {
            found[static_cast<std::size_t>(semitone)] = "c.";
            bool named = false;
            for (const char sign : {'.', 's'}) {
                for (const NoteName& note : note_table) {
                    if (!named && note.name[1] == sign && note.semitone == semitone &&
                        note.octave_adjustment == 0) {
                        found[static_cast<std::size_t>(semitone)] = note.name;
                        named = true;
                    }
                }
            }
        }
        return found;
    }();
    return names;
}

int floor_div(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The lowest and highest keys the timer plays at `tuning`; none when it plays none.
std::optional<std::pair<int, int>> playable_keys(double tuning) {
    constexpr int kLowest = -240;
    constexpr int kHighest = 480;
    std::optional<std::pair<int, int>> keys;
    for (int key = kLowest; key <= kHighest; ++key) {
        if (pitch_reach(key_frequency(key), tuning) == PitchReach::playable) {
            keys = std::pair{keys ? keys->first : key, key};
        }
    }
    return keys;
}

// The same, kept for the run: every voice asks again of the same tunings.
const std::optional<std::pair<int, int>>& known_playable_keys(double tuning) {
    static std::map<double, std::optional<std::pair<int, int>>> known;
    auto range = known.find(tuning);
    if (range == known.end()) {
        range = known.emplace(tuning, playable_keys(tuning)).first;
    }
    return range->second;
}

// The shift within [low, high] nearest 0, a whole number of octaves where one fits.
int nearest_shift(int low, int high) {
    const auto nearest = [](int lo, int hi) { return lo > 0 ? lo : (hi < 0 ? hi : 0); };
    const int octave_low = -floor_div(-low, 12);
    const int octave_high = floor_div(high, 12);
    if (octave_low <= octave_high) {
        return 12 * nearest(octave_low, octave_high);
    }
    return nearest(low, high);
}

}  // namespace

SpelledNote spell_note(int key, bool flat) {
    const int semitone = key - floor_div(key, 12) * 12;
    const int octave = floor_div(key - kKeyOfC0, 12);
    const std::string_view name = semitone_names()[static_cast<std::size_t>(semitone)];
    SpelledNote spelled;
    if (flat && name[1] == 's') {
        // The sharp of one letter is the flat of the next: cs4 is db4, and as4 is bb4.
        spelled.chars[0] = name[0] == 'g' ? 'a' : static_cast<char>(name[0] + 1);
        spelled.chars[1] = 'b';
    } else {
        spelled.chars[0] = name[0];
        spelled.chars[1] = name[1];
    }
    char* const end = spelled.chars.data() + spelled.chars.size();
    spelled.size = static_cast<std::size_t>(
        std::to_chars(spelled.chars.data() + 2, end, octave).ptr - spelled.chars.data());
    return spelled;
}

std::string note_name(int key) {
    return std::string(spell_note(key, false).view());
}

std::string note_name(int key, bool flat) {
    return std::string(spell_note(key, flat).view());
}

double key_frequency(int key) {
    // The frequency the music layer gives the key's name: semitones counted from its
    // reference note.
    return frequency_of_semitone(int64_t{key} - kKeyOfC0 - kReferenceSemitone);
}

PitchReport check_pitches(const std::vector<PlacedNote>& notes, const std::vector<double>& tunings,
                          int transpose) {
    PitchReport report;
    int low = -100000;
    int high = 100000;
    std::map<int, bool> named;
    for (const PlacedNote& note : notes) {
        const double tuning = note.instrument < tunings.size() ? tunings[note.instrument] : 2.0;
        const std::optional<std::pair<int, int>>& range = known_playable_keys(tuning);
        if (!range) {
            low = 1;
            high = 0;
        } else {
            low = std::max(low, range->first - note.key);
            high = std::min(high, range->second - note.key);
        }
        if (pitch_reach(key_frequency(note.key), tuning) != PitchReach::playable) {
            ++report.out_of_range;
            named[note.key] = true;
        }
    }
    for (const auto& [key, yes] : named) {
        report.names.push_back(note_name(key));
    }
    if (report.out_of_range > 0 && low <= high) {
        report.transpose = transpose + nearest_shift(low, high);
    }
    return report;
}

}  // namespace bvxmidi
