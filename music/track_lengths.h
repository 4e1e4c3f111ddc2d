// How long the tracks of a built song play, as the timeline walker counts their ticks,
// and how long one pass through each block takes: for the listing and -Wlength.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "music/music.h"
#include "music/timeline.h"

// A built song as the walker reads it: the image (its instrument block may still be
// to come), its base address and where its music data begins.
struct BuiltSong {
    const BlockLists& lists;
    MusicImage image;
    std::size_t music_data = 0;  // the image offset of the first block
};

// Far more events than any song plays to its end: a walk follows no more, and the walks
// of one song share kDefaultEventBudget.
inline constexpr uint64_t kWalkEvents = uint64_t{1} << 22;

// The walk of each track that has a main block, in track order. Each follows at most
// kWalkEvents events, taken from `budget`: a song of endless loops costs no more than
// the budget in all.
struct TrackLength {
    std::size_t track = 0;
    Walk walk;
};
std::vector<TrackLength> track_lengths(const BuiltSong& song, uint64_t& budget);

// The ticks one pass through block `block` of the block list takes, the events
// followed taken from `budget`.
Walk block_pass_ticks(const BuiltSong& song, std::size_t block, uint64_t& budget);

// With -Wlength: the tracks whose walks end (by `end` or past the image) end at
// different ticks; each track's length is named.
void warn_if_lengths_differ(const std::vector<TrackLength>& lengths, Reporter& reporter);
