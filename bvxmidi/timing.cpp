#include <cmath>
#include <limits>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

namespace {

constexpr auto kMostTicks = std::numeric_limits<int64_t>::max();

// Rounds to the nearest whole tick, halves up; a song far too long for any driver is
// held at the most ticks a count holds.
int64_t round_ticks(double ticks) {
    const double rounded = std::floor(ticks + 0.5);
    if (!(rounded < static_cast<double>(kMostTicks))) {
        return kMostTicks;
    }
    return rounded < 0 ? 0 : static_cast<int64_t>(rounded);
}

}  // namespace

DriverClock::DriverClock(const midi::Song& song, const Settings& settings)
    : song_(song),
      per_beat_(settings.ticks_per_beat),
      rate_(settings.tick_rate.value_or(kDefaultTickRate)) {}

int64_t DriverClock::at(uint64_t midi_tick) const {
    if (per_beat_) {
        // Whole quarters exactly, then the rest of one rounded: no error adds up.
        const uint64_t quarter = song_.division.ticks_per_quarter;
        const uint64_t quarters = midi_tick / quarter;
        const uint64_t within = midi_tick % quarter;
        const uint64_t part = (2 * within * *per_beat_ + quarter) / (2 * quarter);
        if (quarters > (static_cast<uint64_t>(kMostTicks) - part) / *per_beat_) {
            return kMostTicks;
        }
        return static_cast<int64_t>(quarters * *per_beat_ + part);
    }
    return round_ticks(midi::seconds_at(song_, midi_tick) * rate_);
}

double DriverClock::error(uint64_t midi_tick, int64_t driver_tick) const {
    if (per_beat_) {
        const double quarter = song_.division.ticks_per_quarter;
        return std::fabs(static_cast<double>(driver_tick) * quarter / *per_beat_ -
                         static_cast<double>(midi_tick));
    }
    // Seconds off, at the MIDI ticks a second that hold at `midi_tick`.
    const double seconds = midi::seconds_at(song_, midi_tick);
    const double tick_length = midi::seconds_at(song_, midi_tick + 1) - seconds;
    if (!(tick_length > 0)) {
        return 0;
    }
    return std::fabs(static_cast<double>(driver_tick) / rate_ - seconds) / tick_length;
}

}  // namespace bvxmidi
