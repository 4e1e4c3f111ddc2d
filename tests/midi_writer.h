// A small Standard MIDI File writer for the tests: tracks of events with delta times,
// running status when asked, meta and SysEx events, format 0 or 1, metrical or SMPTE
// division, and raw bytes and chunks for files that break the rules on purpose.
//
//     MidiWriter song(1, 96);
//     song.track().name("Lead").note_on(0, 0, 60, 100).note_off(96, 0, 60).end();
//     std::vector<uint8_t> bytes = song.bytes();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace midi_test {

using Bytes = std::vector<uint8_t>;

// The variable-length quantity: 7 bits a byte, most significant first, the high bit
// set on every byte but the last. Values above 0x0FFFFFFF take more than the 4 bytes
// a file may hold, which hostile tests want.
inline void put_vlq(Bytes& out, uint64_t value) {
    uint8_t groups[10];
    int count = 0;
    do {
        groups[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) {
        out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
    }
    out.push_back(groups[0]);
}

inline void put_be(Bytes& out, uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    }
}

// The events of one track chunk. Every call takes the delta time from the event before.
class TrackWriter {
  public:
    // From here on, a channel event whose status equals the previous one's leaves it out.
    TrackWriter& running_status(bool on = true) {
        running_ = on;
        return *this;
    }

    TrackWriter& note_on(uint64_t delta, uint8_t channel, uint8_t key, uint8_t velocity) {
        return channel_event(delta, 0x90, channel, {key, velocity});
    }
    TrackWriter& note_off(uint64_t delta, uint8_t channel, uint8_t key, uint8_t velocity = 64) {
        return channel_event(delta, 0x80, channel, {key, velocity});
    }
    TrackWriter& program(uint64_t delta, uint8_t channel, uint8_t program) {
        return channel_event(delta, 0xC0, channel, {program});
    }
    TrackWriter& control(uint64_t delta, uint8_t channel, uint8_t controller, uint8_t value) {
        return channel_event(delta, 0xB0, channel, {controller, value});
    }
    TrackWriter& pitch_bend(uint64_t delta, uint8_t channel, uint16_t value) {
        return channel_event(
            delta, 0xE0, channel,
            {static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F)});
    }
    // Any channel event: `status` with its channel bits clear, and its data bytes.
    TrackWriter& channel_event(uint64_t delta, uint8_t status, uint8_t channel, Bytes data) {
        put_vlq(bytes_, delta);
        const uint8_t full = static_cast<uint8_t>(status | (channel & 0x0F));
        if (!running_ || full != last_status_) {
            bytes_.push_back(full);
        }
        last_status_ = full;
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }

    TrackWriter& meta(uint64_t delta, uint8_t type, const Bytes& data) {
        put_vlq(bytes_, delta);
        bytes_.push_back(0xFF);
        bytes_.push_back(type);
        put_vlq(bytes_, data.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    TrackWriter& name(std::string_view text, uint64_t delta = 0) {
        return meta(delta, 0x03, Bytes(text.begin(), text.end()));
    }
    TrackWriter& text(std::string_view text, uint64_t delta = 0) {
        return meta(delta, 0x01, Bytes(text.begin(), text.end()));
    }
    TrackWriter& tempo(uint64_t delta, uint32_t microseconds_per_quarter) {
        Bytes data;
        put_be(data, microseconds_per_quarter, 3);
        return meta(delta, 0x51, data);
    }
    // `denominator_power` as the file writes it: 2 for x/4.
    TrackWriter& time_signature(uint64_t delta, uint8_t numerator, uint8_t denominator_power) {
        return meta(delta, 0x58, {numerator, denominator_power, 24, 8});
    }
    TrackWriter& end(uint64_t delta = 0) { return meta(delta, 0x2F, {}); }

    // A SysEx event: F0 (or F7, an escape), its length, then `data`.
    TrackWriter& sysex(uint64_t delta, const Bytes& data, uint8_t kind = 0xF0) {
        put_vlq(bytes_, delta);
        bytes_.push_back(kind);
        put_vlq(bytes_, data.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }

    // Bytes as they are, for events no rule allows.
    TrackWriter& raw(const Bytes& data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    bool running_ = false;
    int last_status_ = -1;
};

// A whole file: the header chunk, then the chunks in the order they were added.
class MidiWriter {
  public:
    // Metrical division of `ticks_per_quarter`.
    explicit MidiWriter(uint16_t format = 1, uint16_t ticks_per_quarter = 96)
        : format_(format), division_(ticks_per_quarter) {}

    // SMPTE division: 24, 25, 29 (drop-frame) or 30 frames a second, and ticks a frame.
    MidiWriter& smpte(uint8_t frames_per_second, uint8_t ticks_per_frame) {
        division_ =
            static_cast<uint16_t>(((256 - frames_per_second) & 0xFF) << 8 | ticks_per_frame);
        return *this;
    }
    // The division word exactly as written.
    MidiWriter& division_word(uint16_t word) {
        division_ = word;
        return *this;
    }
    // The header's track count; by default the number of track chunks added.
    MidiWriter& declared_tracks(uint16_t count) {
        declared_ = count;
        return *this;
    }

    // A new track chunk, written in order with the other chunks.
    TrackWriter& track() {
        chunks_.push_back(Chunk{"MTrk", {}, static_cast<int>(tracks_.size()), -1});
        tracks_.push_back(std::make_unique<TrackWriter>());
        return *tracks_.back();
    }
    // A chunk of any type, its length written as `length` when given, else the true one.
    MidiWriter& chunk(std::string type, Bytes data, int64_t length = -1) {
        chunks_.push_back(Chunk{std::move(type), std::move(data), -1, length});
        return *this;
    }

    Bytes bytes() const {
        Bytes out{'M', 'T', 'h', 'd'};
        put_be(out, 6, 4);
        put_be(out, format_, 2);
        put_be(out, declared_ >= 0 ? static_cast<uint64_t>(declared_) : tracks_.size(), 2);
        put_be(out, division_, 2);
        for (const Chunk& chunk : chunks_) {
            const Bytes& data = chunk.track >= 0 ? tracks_[chunk.track]->bytes() : chunk.data;
            out.insert(out.end(), chunk.type.begin(), chunk.type.end());
            put_be(out, chunk.length >= 0 ? static_cast<uint64_t>(chunk.length) : data.size(), 4);
            out.insert(out.end(), data.begin(), data.end());
        }
        return out;
    }

  private:
    struct Chunk {
        std::string type;
        Bytes data;
        int track;       // index into tracks_, or -1 for a chunk of its own bytes
        int64_t length;  // as written, or -1 for the true length
    };
    uint16_t format_;
    uint16_t division_;
    int declared_ = -1;
    std::vector<Chunk> chunks_;
    std::vector<std::unique_ptr<TrackWriter>> tracks_;
};

}  // namespace midi_test
