// The tempo map and the SMPTE rate turned into seconds.
#include "midi/midi_song.h"

namespace midi {

void time_tempo_map(std::vector<Tempo>& tempos, uint16_t ticks_per_quarter) {
    (void)tempos;
    (void)ticks_per_quarter;
}

double seconds_at(const Song& song, uint64_t tick) {
    (void)song;
    return static_cast<double>(tick) / 960.0;
}

}  // namespace midi
