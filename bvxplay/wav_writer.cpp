/*
 * Turns the tracks' sounds into a mono 16-bit WAV stream and passes it to a sink in pieces, so the
 * rendered audio is not held as a whole. A voice first converts its track's ticks to sample
 * ranges, then adds a pulse or noise wave to a mix buffer the voices share, one chunk at a time.
 * Chunks must be asked for in order and without gaps, as a voice carries its place, phase and
 * noise state from one to the next. The header goes out first, so the length is worked out from
 * the ticks before any sample is made.
 */
#include <algorithm>
#include <cmath>

#include "bvxplay/bvxplay.h"

namespace bvxplay {

namespace {

// Appends the low `size` bytes of the value, lowest first: 44100 in 4 bytes is 44 AC 00 00.
void put_le(std::string& out, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// Each voice at most a quarter of full scale, a little below: four never clip.
constexpr int32_t kAmplitude = 7800;
// Short ramps at a sound's start and end, so that nothing clicks.
constexpr double kRampSeconds = 0.002;
// The pulse width of each instrument index, in 256ths: two instruments sound apart.
constexpr std::array<uint32_t, 8> kWidths = {128, 64, 32, 96, 80, 48, 112, 16};
constexpr std::size_t kChunkSamples = 1 << 16;

// One voice's sound in samples.
struct Voiced {
    uint64_t first = 0;
    uint64_t last = 0;   // one past
    uint32_t step = 0;   // phase step, 2^32 a period
    uint32_t width = 0;  // the phase below which the pulse is high
    bool noise = false;
};

class Voice {
  public:
    Voice(const std::vector<Sound>& sounds, const Settings& settings) {
        const double per_tick = settings.sample_rate / settings.tick_rate;
        for (const Sound& sound : sounds) {
            Voiced voiced;
            // Both ends are rounded on the same scale, so a sound that starts on the tick where
            // another ends starts on that very sample, with no gap or overlap.
            voiced.first =
                static_cast<uint64_t>(std::llround(static_cast<double>(sound.start) * per_tick));
            voiced.last =
                static_cast<uint64_t>(std::llround(static_cast<double>(sound.end) * per_tick));
            voiced.noise = sound.noise;
            const double frequency = sound.noise ? 0 : preview_frequency(sound.pitch);
            // 441 Hz at 44100 samples a second is a hundredth of a period a sample, a step of
            // 42949672. The cap at half a period keeps the step within 2^31.
            voiced.step = static_cast<uint32_t>(std::min(frequency / settings.sample_rate, 0.5) *
                                                4294967296.0);
            // A width of 64 becomes 0x40000000, a quarter of the period. Instrument 8 takes the
            // width of instrument 0 again.
            voiced.width = kWidths[sound.instrument % kWidths.size()] << 24U;
            // A sound that rounds to no samples is dropped, so the unsigned length in render is at
            // least 1.
            if (voiced.last > voiced.first) {
                voiced_.push_back(voiced);
            }
        }
        // 88 samples at 44100 a second; at least 1, as render divides by it.
        ramp_ = std::max<uint64_t>(1, static_cast<uint64_t>(settings.sample_rate * kRampSeconds));
    }

    // Adds the voice's samples from `from` to `from + mix.size()` into `mix`.
    void add(uint64_t from, std::vector<int32_t>& mix) {
        const uint64_t to = from + mix.size();
        // Stops at the first sound that begins at or after the chunk's end, so the list must be in
        // order of start.
        while (next_ < voiced_.size() && voiced_[next_].first < to) {
            const Voiced& sound = voiced_[next_];
            const uint64_t first = std::max(sound.first, from);
            const uint64_t last = std::min(sound.last, to);
            // A new sound starts its period afresh. One carried over began before `from` and keeps
            // its phase, so the wave does not jump between chunks.
            if (first == sound.first) {
                phase_ = 0;
            }
            render(sound, first, last, from, mix);
            if (sound.last > to) {
                return;  // goes on in the next chunk
            }
            ++next_;
        }
    }

  private:
    void render(const Voiced& sound, uint64_t first, uint64_t last, uint64_t from,
                std::vector<int32_t>& mix) {
        // A sound too short for two full ramps gets shorter ones: 5 samples make a ramp of 3, with
        // levels 0, 1, 2, 2, 1.
        const uint64_t ramp = std::min(ramp_, (sound.last - sound.first) / 2 + 1);
        // The part at full level, cut to this chunk: 1000 samples with ramps of 88 are steady from
        // 88 up to 912.
        const uint64_t steady_from = std::clamp(sound.first + ramp, first, last);
        const uint64_t steady_to =
            std::clamp(sound.last - std::min(ramp, sound.last - sound.first), steady_from, last);
        int32_t* out = mix.data() - from;
        uint32_t phase = phase_;
        uint32_t noise = noise_;
        const auto sample = [&]() {
            if (sound.noise) {
                // A 32-bit xorshift: white noise.
                noise ^= noise << 13U;
                noise ^= noise >> 17U;
                noise ^= noise << 5U;
                return (noise & 0x8000U) != 0 ? kAmplitude : -kAmplitude;
            }
            phase += sound.step;
            return phase < sound.width ? kAmplitude : -kAmplitude;
        };
        const auto ramped = [&](uint64_t at) {
            const uint64_t in = at - sound.first;
            const uint64_t out_of = sound.last - at;
            const uint64_t level = std::min({in, out_of, ramp});
            return static_cast<int32_t>(static_cast<int64_t>(sample()) *
                                        static_cast<int64_t>(level) / static_cast<int64_t>(ramp));
        };
        uint64_t at = first;
        for (; at < steady_from; ++at) {
            out[at] += ramped(at);
        }
        if (sound.noise) {
            for (; at < steady_to; ++at) {
                out[at] += sample();
            }
        } else {
            // The hot loop: one add, one compare a sample.
            const uint32_t step = sound.step;
            const uint32_t width = sound.width;
            for (; at < steady_to; ++at) {
                phase += step;
                out[at] += phase < width ? kAmplitude : -kAmplitude;
            }
        }
        for (; at < last; ++at) {
            out[at] += ramped(at);
        }
        // Kept for the next chunk. The noise state also runs on from sound to sound.
        phase_ = phase;
        noise_ = noise;
    }

    std::vector<Voiced> voiced_;
    std::size_t next_ = 0;
    uint64_t ramp_ = 1;
    uint32_t phase_ = 0;
    // Must not be 0, since a xorshift of 0 stays 0.
    uint32_t noise_ = 0x12345678U;
};

}  // namespace

std::string wav_header(uint64_t samples, uint32_t sample_rate) {
    const uint64_t data = samples * 2;
    std::string header = "RIFF";
    // The RIFF size leaves out the first 8 of the header's 44 bytes.
    put_le(header, 36 + data, 4);
    header += "WAVEfmt ";
    put_le(header, 16, 4);
    put_le(header, 1, 2);  // PCM
    put_le(header, 1, 2);  // mono
    put_le(header, sample_rate, 4);
    put_le(header, uint64_t{sample_rate} * 2, 4);
    put_le(header, 2, 2);
    put_le(header, 16, 2);
    header += "data";
    put_le(header, data, 4);
    return header;
}

void write_wav(const SongImage& image, const std::array<TrackPlay, kMaxTracks>& tracks,
               const Settings& settings, uint64_t ticks, const TextSink& sink) {
    const auto samples = static_cast<uint64_t>(
        std::llround(static_cast<double>(ticks) * settings.sample_rate / settings.tick_rate));
    sink(wav_header(samples, settings.sample_rate));
    std::vector<Voice> voices;
    for (std::size_t t = 0; t < kMaxTracks; ++t) {
        if (settings.sounding[t] && !image.repeats[t]) {
            voices.emplace_back(tracks[t].sounds, settings);
        }
    }
    std::vector<int32_t> mix;
    std::string bytes;
    for (uint64_t from = 0; from < samples; from += kChunkSamples) {
        // Zeroed for each chunk, because the voices add to it; the last chunk may be shorter.
        mix.assign(std::min<uint64_t>(kChunkSamples, samples - from), 0);
        for (Voice& voice : voices) {
            voice.add(from, mix);
        }
        bytes.resize(mix.size() * 2);
        for (std::size_t i = 0; i < mix.size(); ++i) {
            // Nothing is clamped here: the sum has to fit by itself, and four voices reach at most
            // 31200.
            const auto value = static_cast<uint16_t>(static_cast<int16_t>(mix[i]));
            bytes[2 * i] = static_cast<char>(value & 0xFFU);
            bytes[2 * i + 1] = static_cast<char>(value >> 8U);
        }
        sink(bytes);
    }
}

}  // namespace bvxplay
