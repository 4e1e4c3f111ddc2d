/*
 * Measures built tracks and blocks by walking their bytes, and compares the track lengths. One
 * event budget, passed by reference, runs through the walks: `within` turns what is left into a
 * walk's limit and `spend` takes off what the walk followed, so an earlier walk leaves less for a
 * later one.
 */
#include "music/track_lengths.h"

#include <algorithm>

#include "report/messages.h"

namespace {

// A walk's limits: at most kWalkEvents events, within what is left of `budget`.
WalkLimits within(uint64_t budget) {
    WalkLimits limits;
    limits.events = std::min(budget, kWalkEvents);
    return limits;
}

void spend(uint64_t& budget, const Walk& walk) {
    // The `min` keeps the unsigned budget from wrapping: with 5 left, a walk of 7 events leaves 0.
    budget -= std::min(budget, walk.events);
}

}  // namespace

std::vector<TrackLength> track_lengths(const BuiltSong& song, uint64_t& budget) {
    std::vector<TrackLength> lengths;
    const std::vector<Track>& tracks = song.lists.tracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        if (tracks[t].main_defined) {
            const auto start = song.music_data + static_cast<std::size_t>(tracks[t].main_offset);
            lengths.push_back({t, walk_track(song.image, start, within(budget))});
            spend(budget, lengths.back().walk);
        }
    }
    return lengths;
}

Walk block_pass_ticks(const BuiltSong& song, std::size_t block, uint64_t& budget) {
    const auto start = song.music_data + static_cast<std::size_t>(song.lists.block_offset(block));
    const Walk walk =
        block_pass(song.image, start, start + song.lists.block_bytes(block).size(), within(budget));
    spend(budget, walk);
    return walk;
}

void warn_if_lengths_differ(const std::vector<TrackLength>& lengths, Reporter& reporter) {
    if (!reporter.warns(Warning::length)) {
        return;
    }
    std::string named;
    std::optional<uint64_t> first;
    bool differ = false;
    for (const TrackLength& length : lengths) {
        // A walk that stopped for another reason has no final length, so it is neither named nor
        // compared.
        if (length.walk.end != WalkEnd::end && length.walk.end != WalkEnd::past_image) {
            continue;
        }
        named += (named.empty() ? "" : ", ") +
                 message_text(msg::track_length,
                              {std::to_string(length.track), std::to_string(length.walk.ticks)});
        // `first` is still empty at the first track counted, which thus differs from nothing;
        // lengths 96, 96 and 192 set `differ` at the third.
        differ = differ || (first && *first != length.walk.ticks);
        first = first.value_or(length.walk.ticks);
    }
    if (differ) {
        reporter.report({}, msg::tracks_end_apart, {named});
    }
}
