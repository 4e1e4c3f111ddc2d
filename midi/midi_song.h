// A Standard MIDI File read into timed events: the notes paired from their note-ons
// and note-offs, the program changes, the tempo map and the time signatures, each at
// its absolute tick. Knows nothing of the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/expected.h"

namespace midi {

// One sounding note, paired from its note-on and note-off. Every note-on with a
// velocity above 0 makes exactly one note. A key struck again while it sounds on the
// same track and channel sounds twice: each note-off (or note-on of velocity 0) ends
// the oldest sounding note of its key and channel, first in, first out, as sequencers
// read it, and is ignored when none sounds; a note still sounding at its track's
// end-of-track event ends there.
struct Note {
    uint32_t track;    // index of its track chunk in the file (0-based)
    uint8_t channel;   // 0-15
    uint8_t key;       // 0-127; 60 is middle C
    uint8_t velocity;  // of its note-on, 1-127
    uint64_t start;    // absolute MIDI ticks
    uint64_t end;      // absolute MIDI ticks, >= start
};

struct ProgramChange {
    uint32_t track;
    uint8_t channel;
    uint8_t program;  // 0-127
    uint64_t tick;
};

struct Tempo {
    uint64_t tick;
    uint32_t microseconds_per_quarter;  // 1 or more
    // Seconds from the song's start to `tick` at a metrical division: read_song fills
    // it; a tempo map made otherwise gets it from time_tempo_map.
    double seconds = 0;
};

struct TimeSignature {
    uint64_t tick;
    uint8_t numerator;    // 1 or more
    uint8_t denominator;  // 4 for x/4: 1, 2, 4, ... 128
};

// A key signature: sharps above 0, flats below (-7 to 7); others are passed over.
struct KeySignature {
    uint64_t tick;
    int8_t sharps;
};

struct Track {
    std::string name;  // first track-name meta event, bytes as written, or ""
    uint64_t end;      // tick of its end-of-track event
};

struct Division {
    bool smpte = false;
    uint16_t ticks_per_quarter = 0;  // metrical: 1-32767
    int frames_per_second = 0;       // SMPTE: 24, 25, 29 (30 drop-frame, 29.97) or 30
    int ticks_per_frame = 0;         // SMPTE: 1-255
};

struct Song {
    uint16_t format = 0;  // 0 or 1
    Division division;
    std::vector<Track> tracks;              // every track chunk, in file order
    std::vector<Note> notes;                // ordered by start, then track, channel, key
    std::vector<ProgramChange> programs;    // ordered by tick, then file order
    std::vector<Tempo> tempos;              // ordered by tick; empty means 120 bpm throughout
    std::vector<TimeSignature> signatures;  // ordered by tick
    std::vector<KeySignature> keys;         // ordered by tick
    std::size_t pitch_bends = 0;            // pitch-bend events, which no note carries
    uint64_t end = 0;                       // the latest track end
};

// Tempo, time-signature and key-signature events are taken from every track. Where several fall on
// one tick, the last in file order (track by track) is the one kept. Under an SMPTE
// division the tempo events are kept as read but time follows the frame rate.
// Running status carries across meta and SysEx events. Chunks of another type than
// "MTrk" are skipped; the header's track count says how many track chunks are read,
// and whatever follows the last of them is ignored, as are the bytes of a track chunk
// after its end-of-track event.

// Why a file was refused. `Problem::offset` is the byte offset in the file where the
// fault was found; `Problem::track` the index of the track chunk it is in, if any;
// `Problem::value` the number at fault, where one is named below (else 0).
enum class Fault {
    // The file holds more than kMaxMidiSize bytes. Offset 0; value: its size.
    too_large,
    // The file does not begin with "MThd" (nor is it a shorter part of it). Offset 0.
    not_midi,
    // The file ends inside the header chunk. Offset and value: the file's size.
    truncated_header,
    // The header chunk's length is below 6. Offset 4; value: the length.
    bad_header_length,
    // Format 2 (independent sequences), which is not read. Offset 8; value 2.
    format_2,
    // A format above 2. Offset 8; value: the format.
    bad_format,
    // The header declares 0 track chunks. Offset 10.
    no_tracks,
    // Format 0 declares more than 1 track chunk. Offset 10; value: the count.
    bad_track_count,
    // 0 ticks per quarter note, an SMPTE rate other than 24, 25, 29 and 30, or 0 ticks
    // per frame. Offset 12; value: the division word.
    bad_division,
    // The file ends before the declared number of track chunks. Offset: the file's
    // end; value: the number of track chunks found.
    track_count_mismatch,
    // Where a chunk begins, a type that is not four printable ASCII characters (so no
    // chunk at all). Offset: the chunk's start.
    not_a_track_chunk,
    // The file ends inside a chunk's 8-byte type and length. Offset: the chunk's start.
    truncated_chunk,
    // A chunk's length runs past the end of the file. Offset: the chunk's start; value:
    // its length; track: its index if it is a track chunk.
    chunk_past_end,
    // In a track chunk, from here on. A delta time or length of more than 4 bytes.
    // Offset: its first byte.
    bad_delta,
    // A data byte where an event's status belongs, and no channel event before it in
    // the track. Offset and value: the byte.
    running_status_without_status,
    // A status byte F1-F6 or F8-FE (no event of a file). Offset and value: the byte.
    bad_status,
    // A channel event's data byte of 128 or more. Offset and value: the byte.
    bad_data_byte,
    // The track chunk ends inside an event: its delta time, status, data, or the bytes
    // its length announces. Offset: the event's start (its delta time).
    truncated_event,
    // A tempo event whose data is not 3 bytes, or a time signature whose data is not
    // 4. Offset: the event's start; value: the length.
    bad_meta_length,
    // A tempo of 0 microseconds per quarter note. Offset: the event's start.
    bad_tempo,
    // A time signature of numerator 0, or of a denominator above 2^7. Offset: the
    // event's start; value: the numerator (0), or the denominator's power of two.
    bad_time_signature,
    // A track chunk ends without an end-of-track event. Offset: the chunk's end.
    missing_end_of_track,
};

struct Problem {
    Fault fault;
    std::optional<uint32_t> track;  // the track chunk's index (0-based), when in one
    uint64_t offset;                // byte offset in the file
    uint64_t value = 0;             // the offending number where one helps
};

inline constexpr std::size_t kMaxMidiSize = 16u << 20;  // 16 MiB

// Reads a whole file's bytes: one pass over them, then one sort of the notes.
Expected<Song, Problem> read_song(std::span<const uint8_t> bytes);

// Fills each tempo's `seconds`, for tempos ordered by tick at a metrical division.
void time_tempo_map(std::vector<Tempo>& tempos, uint16_t ticks_per_quarter);

// Seconds from the song's start to `tick`, following the tempo map (metrical division)
// or the SMPTE rate.
double seconds_at(const Song& song, uint64_t tick);

}  // namespace midi
