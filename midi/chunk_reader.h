// The events of one track chunk, read into the song being built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "midi/midi_song.h"

namespace midi {

// Where one track chunk's events lie in the file, and which track chunk it is.
struct TrackChunk {
    std::size_t begin;  // offset of its first event
    std::size_t end;    // offset just past its last byte
    uint32_t index;
};

// The notes each channel's key sounds, oldest first: per key the first and the last
// by their index in Song::notes (kNoNote for none), and per note the next of its key.
// The keys' ends are kept from one track to the next so that no track pays for
// clearing them: an index before the track's first note sounds in an earlier track,
// not in this one.
inline constexpr std::size_t kNoNote = std::numeric_limits<std::size_t>::max();
struct SoundingNotes {
    std::array<std::size_t, 16 * 128> oldest;
    std::array<std::size_t, 16 * 128> newest;
    std::vector<std::size_t> next;  // by index in Song::notes

    SoundingNotes() {
        oldest.fill(kNoNote);
        newest.fill(kNoNote);
    }
};

// Reads the chunk's events up to its end-of-track event and returns its track; appends
// its notes, program changes, tempos and time signatures to the song's lists in file
// order (ordering them is the caller's task). The notes still sounding at the end of
// the track end there.
Expected<Track, Problem> read_track(std::span<const uint8_t> file, const TrackChunk& chunk,
                                    Song& song, SoundingNotes& sounding);

}  // namespace midi
