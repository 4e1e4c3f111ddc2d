// bvxplay's reading of any bytes as a music image: each track walked within its bounds,
// the WAV as long as the song, and the MIDI file read back by midi/ with a note for
// every sound.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bvxplay/bvxplay.h"
#include "fuzz/fuzz_check.h"
#include "midi/midi_song.h"

// Takes the input through the player's whole path: image, track walks, song length, then WAV and
// MIDI output from the same walks. Oversized input, a refused image or a failed walk ends the run
// early without a check. The sounds counted while testing the walks are the note count expected
// when the written MIDI file is read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxOutputSize) {
        return 0;
    }
    // Static, so the file is opened once per process and not for each input.
    static std::FILE* nowhere = std::fopen("/dev/null", "w");
    Reporter reporter(nowhere, nowhere, "bvxplay");
    const std::optional<bvxplay::SongImage> image =
        bvxplay::song_image(std::vector<uint8_t>(data, data + size), "song.mus", reporter);
    if (!image) {
        return 0;
    }
    bvxplay::Settings settings;
    settings.length = 20;
    settings.sample_rate = 8000;
    settings.events = true;
    const auto tracks = bvxplay::play_tracks(*image, settings, nullptr, reporter);
    if (!tracks) {
        return 0;
    }
    // 1200 ticks, 60 to the second; the 20 must match settings.length.
    const uint64_t cut = 20 * 60;
    std::size_t sounds = 0;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        const bvxplay::TrackPlay& play = (*tracks)[t];
        check(play.walk.ticks <= cut);
        uint64_t before = 0;
        for (const bvxplay::Sound& sound : play.sounds) {
            // Sounds are never empty and never overlap, but may touch: 0 to 5, then 5 to 9 passes.
            check(before <= sound.start && sound.start < sound.end && sound.end <= play.walk.ticks);
            before = sound.end;
        }
        sounds += image->repeats[t] ? 0 : play.sounds.size();
    }
    const uint64_t ticks = bvxplay::song_ticks(*image, *tracks);
    uint64_t wav_bytes = 0;
    bvxplay::write_wav(*image, *tracks, settings, ticks,
                       [&](std::string_view bytes) { wav_bytes += bytes.size(); });
    // A 44-byte header and two bytes per sample, where + 30 rounds to the nearest sample: 2 ticks
    // give 16030 / 60 = 267 samples, so 578 bytes.
    check(wav_bytes == 44 + 2 * ((ticks * 8000 + 30) / 60));
    const std::string midi_file =
        midi::write_song(bvxplay::midi_song(*image, *tracks, settings, nullptr, ticks));
    const auto song = midi::read_song(
        std::span(reinterpret_cast<const uint8_t*>(midi_file.data()), midi_file.size()));
    check(song.has_value() && song->notes.size() == sounds);
    return 0;
}
