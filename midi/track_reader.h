// The events of one track chunk, read into the song being built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "midi/midi_song.h"

namespace midi {

// Where one track chunk's events lie in the file, and which track chunk it is.
struct TrackChunk {
    std::size_t begin;  // offset of its first event
    std::size_t end;    // offset just past its last byte
    uint32_t index;
};

// The note each channel's key sounds, by its index in Song::notes, or kNoNote. Kept
// from one track to the next so that no track pays for clearing it: an index before
// the track's first note sounds in an earlier track, not in this one.
inline constexpr std::size_t kNoNote = std::numeric_limits<std::size_t>::max();
using SoundingNotes = std::array<std::size_t, 16 * 128>;

// Reads the chunk's events up to its end-of-track event and returns its track; appends
// its notes, program changes, tempos and time signatures to the song's lists in file
// order (ordering them is the caller's task). The notes still sounding at the end of
// the track end there.
Expected<Track, Problem> read_track(std::span<const uint8_t> file, const TrackChunk& chunk,
                                    Song& song, SoundingNotes& sounding);

}  // namespace midi
