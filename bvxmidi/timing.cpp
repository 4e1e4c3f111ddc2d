#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "bvxmidi/bvxmidi.h"

namespace bvxmidi {

namespace {

constexpr auto kMostTicks = std::numeric_limits<int64_t>::max();
constexpr uint64_t kMicrosecondsPerSecond = 1000000;
constexpr uint64_t kDefaultMicrosecondsPerQuarter = 500000;  // 120 quarter notes a minute

// Quotient and remainder, in 64 bits where both operands fit: the times of most songs
// do, and the division of 128 bits costs many times more.
bool fits_64(Wide value) {
    return (value >> 64) == 0;
}

Wide quotient(Wide numerator, Wide denominator) {
    if (fits_64(numerator) && fits_64(denominator)) {
        return static_cast<uint64_t>(numerator) / static_cast<uint64_t>(denominator);
    }
    return numerator / denominator;
}

Wide remainder(Wide numerator, Wide denominator) {
    if (fits_64(numerator) && fits_64(denominator)) {
        return static_cast<uint64_t>(numerator) % static_cast<uint64_t>(denominator);
    }
    return numerator % denominator;
}

// `numerator / denominator` rounded to the nearest whole tick, halves up; a song far
// too long for any driver is held at the most ticks a count holds.
Wide round_ticks(Wide numerator, Wide denominator) {
    const Wide rest = remainder(numerator, denominator);
    return quotient(numerator, denominator) + (2 * rest >= denominator ? 1 : 0);
}

int64_t held(Wide ticks) {
    return ticks >= static_cast<Wide>(kMostTicks) ? kMostTicks : static_cast<int64_t>(ticks);
}

}  // namespace

DriverClock::DriverClock(const midi::Song& song, const Settings& settings)
    : song_(song),
      per_beat_(settings.ticks_per_beat),
      rate_(settings.tick_rate.value_or(kDefaultTickRate)),
      rate_numerator_(settings.rate_numerator),
      rate_denominator_(settings.rate_denominator) {
    const midi::Division& division = song.division;
    if (division.smpte) {
        // 29 stands for 30 drop-frame: 30000 frames in 1001 seconds.
        const bool drop_frame = division.frames_per_second == 29;
        time_per_tick_ = drop_frame ? 1001 : 1;
        time_per_second_ = static_cast<Wide>(drop_frame ? 30000 : division.frames_per_second) *
                           static_cast<Wide>(division.ticks_per_frame);
        return;
    }
    time_per_second_ = static_cast<Wide>(division.ticks_per_quarter) * kMicrosecondsPerSecond;
    // The time line at each tempo, in MIDI ticks times microseconds per quarter note.
    Wide time = 0;
    uint64_t tick = 0;
    uint64_t microseconds = kDefaultMicrosecondsPerQuarter;
    for (const midi::Tempo& tempo : song.tempos) {
        time += static_cast<Wide>(tempo.tick - tick) * microseconds;
        tempos_.push_back({tempo.tick, time, tempo.microseconds_per_quarter});
        tick = tempo.tick;
        microseconds = tempo.microseconds_per_quarter;
    }
}

Wide DriverClock::time_at(uint64_t midi_tick) const {
    if (song_.division.smpte) {
        return static_cast<Wide>(midi_tick) * time_per_tick_;
    }
    const auto after =
        std::upper_bound(tempos_.begin(), tempos_.end(), midi_tick,
                         [](uint64_t value, const TempoTime& tempo) { return value < tempo.tick; });
    if (after == tempos_.begin()) {
        return static_cast<Wide>(midi_tick) * kDefaultMicrosecondsPerQuarter;
    }
    const TempoTime& tempo = *(after - 1);
    return tempo.time + static_cast<Wide>(midi_tick - tempo.tick) * tempo.microseconds;
}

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
    // Driver ticks = time * rate / time per second, in whole numbers: the time split
    // into whole seconds and the rest, so that no product outgrows 128 bits.
    const Wide time = time_at(midi_tick);
    if (rate_denominator_ == 1 && fits_64(time) && (time_per_second_ >> 32) == 0 &&
        (rate_numerator_ >> 31) == 0) {
        // A whole tick rate and a time of 64 bits, as most songs have: the same sums,
        // none of whose products then outgrows 64 bits but the first, which is checked.
        const auto time64 = static_cast<uint64_t>(time);
        const auto per_second = static_cast<uint64_t>(time_per_second_);
        const auto rate = static_cast<uint64_t>(rate_numerator_);
        const uint64_t seconds = time64 / per_second;
        if (seconds > static_cast<uint64_t>(kMostTicks)) {
            return kMostTicks;
        }
        uint64_t whole = 0;
        if (!__builtin_mul_overflow(seconds, rate, &whole)) {
            const uint64_t scaled = time64 % per_second * rate;
            const uint64_t part =
                scaled / per_second + (2 * (scaled % per_second) >= per_second ? 1 : 0);
            return held(static_cast<Wide>(whole) + part);
        }
    }
    const Wide seconds = quotient(time, time_per_second_);
    const Wide rest = remainder(time, time_per_second_);
    if (seconds > static_cast<Wide>(kMostTicks)) {
        return kMostTicks;
    }
    const Wide whole = seconds * rate_numerator_;
    const Wide part =
        round_ticks(rest * rate_numerator_ + remainder(whole, rate_denominator_) * time_per_second_,
                    time_per_second_ * rate_denominator_);
    return held(quotient(whole, rate_denominator_) + part);
}

uint64_t DriverClock::rate_lasting_a_tick(uint64_t start, uint64_t end) const {
    const Wide span = time_at(end) - time_at(start);
    const Wide rate = (time_per_second_ + span - 1) / span;
    return rate > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(rate);
}

double DriverClock::seconds(uint64_t midi_tick) const {
    return static_cast<double>(time_at(midi_tick)) / static_cast<double>(time_per_second_);
}

double DriverClock::error(uint64_t midi_tick, int64_t driver_tick) const {
    if (per_beat_) {
        const double quarter = song_.division.ticks_per_quarter;
        return std::fabs(static_cast<double>(driver_tick) * quarter / *per_beat_ -
                         static_cast<double>(midi_tick));
    }
    // Seconds off, at the MIDI ticks a second that hold at `midi_tick`.
    const double at = seconds(midi_tick);
    const double tick_length = seconds(midi_tick + 1) - at;
    if (!(tick_length > 0)) {
        return 0;
    }
    return std::fabs(static_cast<double>(driver_tick) / rate_ - at) / tick_length;
}

}  // namespace bvxmidi

namespace bvxmidi {

std::string keeping_option(const midi::Song& song, const DriverClock& clock,
                           const Settings& settings, const std::vector<TimedNote>& too_short) {
    // A note of d seconds (or MIDI ticks) rounds to at least one driver tick at a rate
    // of 1/d or more, wherever it lies: the shortest note sets the rate.
    if (settings.ticks_per_beat) {
        uint64_t shortest = 0;
        for (const TimedNote& note : too_short) {
            const uint64_t ticks = note.midi_end - song.notes[note.note].start;
            shortest = ticks > 0 && (shortest == 0 || ticks < shortest) ? ticks : shortest;
        }
        const uint64_t quarter = song.division.ticks_per_quarter;
        if (shortest == 0 || (quarter + shortest - 1) / shortest > 65535) {
            return "";
        }
        const uint64_t per_beat = (quarter + shortest - 1) / shortest;
        return "--ticks-per-beat " + std::to_string(std::max<uint64_t>(per_beat, 1));
    }
    uint64_t rate = 0;
    for (const TimedNote& note : too_short) {
        const uint64_t start = song.notes[note.note].start;
        if (note.midi_end > start) {
            rate = std::max(rate, clock.rate_lasting_a_tick(start, note.midi_end));
        }
    }
    constexpr uint64_t kHighestRate = 100000;
    if (rate == 0 || rate > kHighestRate || settings.grid > 1) {
        return "";
    }
    return "--tick-rate " + std::to_string(rate);
}

TempoDrift tempo_drift(const midi::Song& song, const DriverClock& clock) {
    TempoDrift drift;
    if (song.division.smpte || song.tempos.empty()) {
        return drift;
    }
    // PlacedNote at the tempo the song begins with, the drift grows or shrinks along each
    // tempo's stretch: it is largest at a change or at the end.
    const midi::Tempo& first = song.tempos.front();
    const double first_seconds = first.tick == 0 ? first.microseconds_per_quarter / 1e6 : 0.5;
    const double quarter = song.division.ticks_per_quarter;
    uint32_t before = first.tick == 0 ? first.microseconds_per_quarter : 500000;
    const auto drift_at = [&](uint64_t tick) {
        const double played = static_cast<double>(tick) / quarter * first_seconds;
        drift.seconds = std::max(drift.seconds, std::fabs(played - clock.seconds(tick)));
    };
    for (const midi::Tempo& tempo : song.tempos) {
        if (tempo.microseconds_per_quarter != before) {
            ++drift.changes;
            drift_at(tempo.tick);
        }
        before = tempo.microseconds_per_quarter;
    }
    drift_at(song.end);
    return drift;
}

}  // namespace bvxmidi
