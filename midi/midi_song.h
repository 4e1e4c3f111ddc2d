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
// velocity above 0 makes exactly one note. A note-on of a key already sounding on the
// same track and channel ends the sounding note at that tick; a note-off (or a note-on
// of velocity 0) ends the key's sounding note and is ignored when none sounds; a note
// still sounding at its track's end-of-track event ends there.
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
    uint64_t end = 0;                       // the latest track end
};

// Tempo and time-signature events are taken from every track. Where several fall on
// one tick, the last in file order (track by track) is the one kept. Under an SMPTE
// division the tempo events are kept as read but time follows the frame rate.
// Running status carries across meta and SysEx events. Chunks of another type than
// "MTrk" are skipped; the header's track count says how many track chunks are read,
// and whatever follows the last of them is ignored, as are the bytes of a track chunk
// after its end-of-track event.

// Why a file was refused. `Problem::offset` is the byte offset in the file where the
// fault was found; `Problem::track` the index of the track chunk it is in, if any.
enum class Fault {
    too_large,             // the file holds more than kMaxMidiSize bytes; value: its size
    not_midi,              // the file does not begin with "MThd"; offset 0
    truncated_header,      // the file ends inside the header chunk; offset and value: the
                           // file's size
    bad_header_length,     // the header chunk's length is below 6; value: the length
    format_2,              // format 2 (independent sequences) is not read
    bad_format,            // a format above 2; value: the format
    no_tracks,             // the header declares 0 track chunks
    bad_track_count,       // format 0 declares more than 1 track chunk; value: the count
    bad_division,          // 0 ticks per quarter note, an SMPTE rate other than 24, 25, 29
                           // and 30, or 0 ticks per frame; value: the division word
    track_count_mismatch,  // the file ends before the declared number of track chunks;
                           // value: the number of track chunks found
    not_a_track_chunk,     // where a chunk begins, a type that is not four printable ASCII
                           // characters (so no chunk at all); offset: the chunk's start
    truncated_chunk,       // the file ends inside a chunk's 8-byte type and length
    chunk_past_end,        // a chunk's length runs past the end of the file; offset: the
                           // chunk's start; value: its length; track: its index if it is
                           // a track chunk
    bad_delta,             // a delta time or length of more than 4 bytes; offset: its start
    running_status_without_status,  // a data byte where an event begins, and no channel
                                    // status before it in the track; value: the byte
    bad_status,                     // a status byte F1-F6 or F8-FE where an event begins; value: it
    bad_data_byte,                  // a channel event's data byte of 128 or more; value: the byte
    truncated_event,                // the track chunk ends inside an event (its delta time, data,
                                    // or the bytes its length announces); offset: the event's start
    bad_meta_length,                // a tempo event whose data is not 3 bytes, or a time signature
                                    // not 4; offset: the event's start; value: the length
    bad_tempo,                      // a tempo of 0 microseconds per quarter note
    bad_time_signature,             // a time signature of numerator 0 or a denominator above 2^7;
                                    // value: the numerator, or the denominator's power of two
    missing_end_of_track,           // a track chunk ends without an end-of-track event; offset: the
                                    // chunk's end
};

struct Problem {
    Fault fault;
    std::optional<uint32_t> track;  // the track chunk's index (0-based), when in one
    uint64_t offset;                // byte offset in the file
    uint64_t value = 0;             // the offending number where one helps
};

inline constexpr std::size_t kMaxMidiSize = 16u << 20;  // 16 MiB

// Reads a whole file's bytes. Time and memory grow linearly with its size.
Expected<Song, Problem> read_song(std::span<const uint8_t> bytes);

// Fills each tempo's `seconds`, for tempos ordered by tick at a metrical division.
void time_tempo_map(std::vector<Tempo>& tempos, uint16_t ticks_per_quarter);

// Seconds from the song's start to `tick`, following the tempo map (metrical division)
// or the SMPTE rate.
double seconds_at(const Song& song, uint64_t tick);

}  // namespace midi
