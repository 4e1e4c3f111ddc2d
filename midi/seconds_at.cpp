// time_tempo_map and seconds_at: ticks turned into seconds by the tempo map (a metrical
// division) or by the frame rate (SMPTE).
#include <algorithm>

#include "midi/midi_song.h"

namespace midi {
namespace {

constexpr double kDefaultMicrosecondsPerQuarter = 500000.0;  // 120 quarter notes a minute
constexpr double kMicrosecondsPerSecond = 1e6;

double frames_per_second(int rate) {
    // Rate 29 stands for 30000/1001, about 29.97 frames a second; the other rates are taken as
    // they are.
    return rate == 29 ? 30000.0 / 1001.0 : static_cast<double>(rate);
}

double seconds_of_ticks(uint64_t ticks, double microseconds_per_quarter,
                        uint16_t ticks_per_quarter) {
    // With 96 ticks per quarter, 192 ticks at 500000 microseconds make 1.0 second.
    return static_cast<double>(ticks) * microseconds_per_quarter /
           (kMicrosecondsPerSecond * ticks_per_quarter);
}

}  // namespace

void time_tempo_map(std::vector<Tempo>& tempos, uint16_t ticks_per_quarter) {
    if (ticks_per_quarter == 0) {
        return;
    }
    uint64_t tick = 0;
    double seconds = 0;
    double microseconds = kDefaultMicrosecondsPerQuarter;
    for (Tempo& tempo : tempos) {
        // The stretch up to this tempo ran at the one before it, or at the default before the
        // first, so `microseconds` changes only after the sum. The subtraction needs the tempos in
        // tick order, or it wraps.
        seconds += seconds_of_ticks(tempo.tick - tick, microseconds, ticks_per_quarter);
        tempo.seconds = seconds;
        tick = tempo.tick;
        microseconds = tempo.microseconds_per_quarter;
    }
}

double seconds_at(const Song& song, uint64_t tick) {
    const Division& division = song.division;
    if (division.smpte) {
        const double ticks_per_second =
            frames_per_second(division.frames_per_second) * division.ticks_per_frame;
        return ticks_per_second > 0 ? static_cast<double>(tick) / ticks_per_second : 0.0;
    }
    if (division.ticks_per_quarter == 0) {
        return 0.0;
    }
    // The last tempo at or before `tick`.
    const auto after =
        std::upper_bound(song.tempos.begin(), song.tempos.end(), tick,
                         [](uint64_t value, const Tempo& tempo) { return value < tempo.tick; });
    // Before the first tempo, or with none at all, the default holds from tick 0.
    if (after == song.tempos.begin()) {
        return seconds_of_ticks(tick, kDefaultMicrosecondsPerQuarter, division.ticks_per_quarter);
    }
    const Tempo& tempo = *(after - 1);
    // Going on from the stored seconds spares a walk over the map: with 96 ticks per quarter and a
    // first tempo of 250000 at tick 192, tick 288 gives 1.0 + 0.25 seconds.
    return tempo.seconds + seconds_of_ticks(tick - tempo.tick, tempo.microseconds_per_quarter,
                                            division.ticks_per_quarter);
}

}  // namespace midi
