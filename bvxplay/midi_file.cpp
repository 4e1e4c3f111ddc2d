#include <cmath>

#include "bvxplay/bvxplay.h"

namespace bvxplay {

namespace {

constexpr uint8_t kPercussionChannel = 9;
// The percussion key of each instrument index: kick, snare, closed and open hi-hat.
constexpr std::array<uint8_t, 4> kPercussionKeys = {36, 38, 42, 46};
constexpr uint8_t kVelocity = 100;

}  // namespace

midi::SongToWrite midi_song(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
                            const Settings& settings, const Symbols* symbols, uint64_t ticks) {
    midi::SongToWrite song;
    // One MIDI tick a driver tick: a quarter note of as many ticks as a second holds,
    // a second long, at the tick rate.
    const long per_quarter = std::clamp(std::lround(settings.tick_rate), 1L, 32767L);
    song.ticks_per_quarter = static_cast<uint16_t>(per_quarter);
    song.microseconds_per_quarter = static_cast<uint32_t>(
        std::lround(static_cast<double>(per_quarter) * 1e6 / settings.tick_rate));
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const bool silent = image.repeats[t].has_value();
        song.tracks.push_back(
            {"Track " + std::to_string(t) +
                 (silent ? "" : " " + block_name(image.starts[t], image, symbols)),
             silent ? 0 : tracks[t].walk.ticks});
        if (silent || !settings.sounding[t]) {
            continue;
        }
        for (const Sound& sound : tracks[t].sounds) {
            midi::Note note{};
            note.track = static_cast<uint32_t>(t);
            note.channel = sound.noise ? kPercussionChannel : static_cast<uint8_t>(t);
            note.key = sound.noise ? kPercussionKeys[sound.instrument % kPercussionKeys.size()]
                                   : setting_key(sound.pitch);
            note.velocity = kVelocity;
            note.start = sound.start;
            note.end = std::min(sound.end, ticks);
            song.notes.push_back(note);
        }
    }
    return song;
}

}  // namespace bvxplay
