/*
 * Turns notes with absolute ticks into the bytes of a format 1 file, built up in one string. A
 * chunk's events are gathered in a string of their own first, since the length ahead of them is
 * known only once they are complete. Notes are split into on and off events per track, sorted by
 * tick, and written as distances from the event before.
 */
#include "midi/midi_writer.h"

#include <algorithm>
#include <tuple>

namespace midi {

namespace {

void put_be(std::string& out, uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The variable-length quantity: 7 bits a byte, most significant first.
void put_vlq(std::string& out, uint64_t value) {
    // The cap is 28 bits, four groups of 7, so groups[4] cannot overflow; a larger value is
    // written as 0x0FFFFFFF.
    value = std::min<uint64_t>(value, 0x0FFFFFFF);
    char groups[4];
    int count = 0;
    do {
        groups[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    // The groups were collected lowest first, so they go out backwards, all but the last with the
    // high bit set: 200 becomes 0x81 0x48.
    while (count > 1) {
        out += static_cast<char>(groups[--count] | 0x80);
    }
    out += groups[0];
}

void put_chunk(std::string& file, const std::string& events) {
    file += "MTrk";
    put_be(file, events.size(), 4);
    file += events;
}

struct Timed {
    uint64_t tick;
    bool on;  // note-offs first at a tick
    uint8_t channel;
    uint8_t key;
    uint8_t velocity;
};

}  // namespace

std::string write_song(const SongToWrite& song) {
    std::string file = "MThd";
    put_be(file, 6, 4);
    put_be(file, 1, 2);
    put_be(file, song.tracks.size() + 1, 2);
    put_be(file, song.ticks_per_quarter, 2);

    std::string tempo;
    put_vlq(tempo, 0);
    tempo += "\xFF\x51\x03";
    put_be(tempo, song.microseconds_per_quarter, 3);
    put_vlq(tempo, 0);
    // The length is given because the literal's zero byte would otherwise end the string.
    tempo += std::string("\xFF\x2F\x00", 3);
    put_chunk(file, tempo);

    std::vector<std::vector<Timed>> events(song.tracks.size());
    for (const Note& note : song.notes) {
        if (note.track < events.size()) {
            events[note.track].push_back({note.start, true, note.channel, note.key, note.velocity});
            events[note.track].push_back({note.end, false, note.channel, note.key, 64});
        }
    }
    for (std::size_t t = 0; t < song.tracks.size(); ++t) {
        std::vector<Timed>& timed = events[t];
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
            return std::tie(a.tick, a.on) < std::tie(b.tick, b.on);
        });
        std::string chunk;
        put_vlq(chunk, 0);
        chunk += "\xFF\x03";
        put_vlq(chunk, song.tracks[t].name.size());
        chunk += song.tracks[t].name;
        uint64_t now = 0;
        for (const Timed& event : timed) {
            put_vlq(chunk, event.tick - now);
            now = event.tick;
            chunk += static_cast<char>((event.on ? 0x90 : 0x80) | (event.channel & 0x0F));
            chunk += static_cast<char>(event.key & 0x7F);
            chunk += static_cast<char>(event.velocity & 0x7F);
        }
        // The maximum keeps the delta from wrapping below zero when a note ends after its track's
        // given end.
        put_vlq(chunk, std::max(song.tracks[t].end, now) - now);
        chunk += std::string("\xFF\x2F\x00", 3);
        put_chunk(file, chunk);
    }
    return file;
}

}  // namespace midi
