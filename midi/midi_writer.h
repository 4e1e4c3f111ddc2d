// A Standard MIDI File written from timed notes: format 1, a first track of the tempo
// alone, then one track chunk per track given, each with its name, its notes and its
// end-of-track event. Knows nothing of the compiler.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_song.h"

namespace midi {

struct SongToWrite {
    uint16_t ticks_per_quarter = 96;             // 1-32767
    uint32_t microseconds_per_quarter = 500000;  // 1-16777215: the one tempo
    std::vector<Track> tracks;  // names and end ticks; chunk 1 on, after the tempo track
    // Notes of any order; `track` indexes `tracks`. A note ends no later than its track.
    std::vector<Note> notes;
};

// The file's bytes. At one tick a track's note-offs come before its note-ons.
std::string write_song(const SongToWrite& song);

}  // namespace midi
