// read_song: the header chunk, the walk over the chunks, and the song's lists put in
// their order once every track is read.
#include <algorithm>
#include <string_view>

#include "midi/big_endian.h"
#include "midi/chunk_reader.h"
#include "midi/midi_song.h"

namespace midi {
namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kHeaderDataSize = 6;
constexpr std::string_view kHeaderType = "MThd";
constexpr std::string_view kTrackType = "MTrk";

Unexpected<Problem> refuse(Fault fault, std::size_t offset, uint64_t value = 0) {
    return Unexpected{Problem{fault, std::nullopt, offset, value}};
}

// The bytes from `offset` on must number at least type.size(), as nothing here checks it; the
// callers test the size first.
bool has_type(std::span<const uint8_t> bytes, std::size_t offset, std::string_view type) {
    return std::equal(type.begin(), type.end(), bytes.begin() + static_cast<long>(offset),
                      [](char expected, uint8_t byte) { return byte == uint8_t(expected); });
}

bool is_chunk_type(std::span<const uint8_t> bytes, std::size_t offset) {
    return std::all_of(bytes.begin() + static_cast<long>(offset),
                       bytes.begin() + static_cast<long>(offset + 4),
                       [](uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; });
}

// The division word: ticks per quarter note, or (high bit set) the negative SMPTE
// frame rate and the ticks per frame.
std::optional<Division> read_division(uint16_t word) {
    Division division;
    if ((word & 0x8000) == 0) {
        division.ticks_per_quarter = word;
        return word == 0 ? std::nullopt : std::optional(division);
    }
    division.smpte = true;
    // The high byte is a signed negative rate: 0xE728 has 0xE7, which is -25, so 25 frames a
    // second, and 0x28, so 40 ticks per frame.
    division.frames_per_second = -static_cast<int8_t>(word >> 8);
    division.ticks_per_frame = word & 0xFF;
    const int rate = division.frames_per_second;
    const bool known_rate = rate == 24 || rate == 25 || rate == 29 || rate == 30;
    return known_rate && division.ticks_per_frame > 0 ? std::optional(division) : std::nullopt;
}

// The header chunk into `song`; returns the number of track chunks it declares.
Expected<uint16_t, Problem> read_header(std::span<const uint8_t> bytes, Song& song) {
    const std::size_t size = bytes.size();
    if (size > kMaxMidiSize) {
        return refuse(Fault::too_large, 0, size);
    }
    // A file shorter than the type is compared with as much of it as there is: "MT" passes here
    // and is refused below as truncated, while "MX" is refused as not MIDI.
    const std::size_t typed = std::min(size, kHeaderType.size());
    if (size == 0 || !has_type(bytes.first(typed), 0, kHeaderType.substr(0, typed))) {
        return refuse(Fault::not_midi, 0);
    }
    if (size < kChunkHeaderSize) {
        return refuse(Fault::truncated_header, size, size);
    }
    const uint32_t length = big_endian(bytes, 4, 4);
    if (length < kHeaderDataSize) {
        return refuse(Fault::bad_header_length, 4, length);
    }
    // Subtracting from size, which is at least 8 here, avoids a sum that could wrap where size_t
    // has 32 bits. With length at least 6, passing this means 14 bytes exist, so the three words
    // read next lie inside the file.
    if (length > size - kChunkHeaderSize) {
        return refuse(Fault::truncated_header, size, size);
    }
    const uint16_t format = static_cast<uint16_t>(big_endian(bytes, 8, 2));
    const uint16_t tracks = static_cast<uint16_t>(big_endian(bytes, 10, 2));
    const uint16_t word = static_cast<uint16_t>(big_endian(bytes, 12, 2));
    if (format == 2) {
        return refuse(Fault::format_2, 8, format);
    }
    if (format > 2) {
        return refuse(Fault::bad_format, 8, format);
    }
    if (tracks == 0) {
        return refuse(Fault::no_tracks, 10);
    }
    if (format == 0 && tracks > 1) {
        return refuse(Fault::bad_track_count, 10, tracks);
    }
    const std::optional<Division> division = read_division(word);
    if (!division) {
        return refuse(Fault::bad_division, 12, word);
    }
    // The song is touched only once all the header's checks have passed.
    song.format = format;
    song.division = *division;
    return tracks;
}

// Reads the declared number of track chunks from `at`, skipping chunks of other types.
Expected<bool, Problem> read_tracks(std::span<const uint8_t> bytes, std::size_t at,
                                    uint16_t declared, Song& song) {
    SoundingNotes sounding;
    const std::size_t size = bytes.size();
    // `at` never exceeds size: the header's length check and then the chunk_past_end check keep
    // each step inside the file, so size - at cannot wrap. Chunks of other types move `at` but not
    // the count.
    while (song.tracks.size() < declared) {
        if (at == size) {
            return refuse(Fault::track_count_mismatch, at, song.tracks.size());
        }
        if (size - at < kChunkHeaderSize) {
            return refuse(Fault::truncated_chunk, at);
        }
        if (!is_chunk_type(bytes, at)) {
            return refuse(Fault::not_a_track_chunk, at);
        }
        const uint32_t length = big_endian(bytes, at + 4, 4);
        const bool is_track = has_type(bytes, at, kTrackType);
        // Only track chunks are counted, so this index is also the place the track takes in
        // song.tracks.
        const auto index = static_cast<uint32_t>(song.tracks.size());
        if (length > size - at - kChunkHeaderSize) {
            Unexpected<Problem> past_end = refuse(Fault::chunk_past_end, at, length);
            // refuse leaves the track empty, so it is filled in here when the chunk is a track.
            if (is_track) {
                past_end.error.track = index;
            }
            return past_end;
        }
        const std::size_t begin = at + kChunkHeaderSize;
        if (is_track) {
            Expected<Track, Problem> track =
                read_track(bytes, TrackChunk{begin, begin + length, index}, song, sounding);
            if (!track) {
                return Unexpected{track.error()};
            }
            song.end = std::max(song.end, track->end);
            song.tracks.push_back(std::move(*track));
        }
        // The walk goes on from the chunk's declared end, wherever in it the end-of-track event
        // stood.
        at = begin + length;
    }
    return true;
}

// Orders `events` by tick, file order kept among equal ticks, and keeps the last of
// each tick only.
template <typename Event>
void keep_last_per_tick(std::vector<Event>& events) {
    // Stability is what makes the last of a run of equal ticks the last in file order: ticks 0,
    // 96, 96 leave two events, the second 96 having replaced the first in `kept`.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::vector<Event> kept;
    kept.reserve(events.size());
    for (const Event& event : events) {
        if (!kept.empty() && kept.back().tick == event.tick) {
            kept.back() = event;
        } else {
            kept.push_back(event);
        }
    }
    events = std::move(kept);
}

// Notes alike in start, track, channel and key come before each other in neither direction, as a
// strict ordering needs, and the stable sort then leaves them in the order read.
bool plays_before(const Note& a, const Note& b) {
    if (a.start != b.start) {
        return a.start < b.start;
    }
    if (a.track != b.track) {
        return a.track < b.track;
    }
    return a.channel != b.channel ? a.channel < b.channel : a.key < b.key;
}

void order_events(Song& song) {
    // One track of single notes comes in order already; sorting it would only cost
    // a buffer as large as the notes.
    if (!std::is_sorted(song.notes.begin(), song.notes.end(), plays_before)) {
        std::stable_sort(song.notes.begin(), song.notes.end(), plays_before);
    }
    std::stable_sort(
        song.programs.begin(), song.programs.end(),
        [](const ProgramChange& a, const ProgramChange& b) { return a.tick < b.tick; });
    keep_last_per_tick(song.tempos);
    keep_last_per_tick(song.signatures);
    keep_last_per_tick(song.keys);
    // This needs the tempos sorted and thinned first, as it measures from one to the next. An
    // SMPTE division has no ticks per quarter to time them by, so their seconds are not filled in.
    if (!song.division.smpte) {
        time_tempo_map(song.tempos, song.division.ticks_per_quarter);
    }
}

}  // namespace

Expected<Song, Problem> read_song(std::span<const uint8_t> bytes) {
    Song song;
    const Expected<uint16_t, Problem> declared = read_header(bytes, song);
    if (!declared) {
        return Unexpected{declared.error()};
    }
    // A header of more than 6 data bytes is accepted, and its own length steps over the extra
    // ones. With a length of 6 the first chunk begins at offset 14.
    const std::size_t first_chunk = kChunkHeaderSize + big_endian(bytes, 4, 4);
    const Expected<bool, Problem> tracks = read_tracks(bytes, first_chunk, *declared, song);
    if (!tracks) {
        return Unexpected{tracks.error()};
    }
    // The lists were filled track by track, so this has to wait until the last track is in.
    order_events(song);
    return song;
}

}  // namespace midi
