// read_song on any bytes: a refused file names a place inside it, and a song read
// holds only what its tracks can hold, in the order promised.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "midi/midi_song.h"

namespace {

// Runs the MIDI reader on the input and tests what it returns: on refusal just the error offset,
// otherwise format and tracks, then notes, then timing. A note's track index is tested first
// because the later end test indexes song.tracks with it.
void check_notes(const midi::Song& song) {
    const midi::Note* previous = nullptr;
    for (const midi::Note& note : song.notes) {
        check(note.track < song.tracks.size());
        check(note.channel < 16 && note.key < 128);
        check(note.velocity >= 1 && note.velocity < 128);
        check(note.start <= note.end && note.end <= song.tracks[note.track].end);
        if (previous != nullptr) {
            check(previous->start <= note.start);
            // Notes sort by start, then track: at equal starts tracks 0, 1 pass and 1, 0 fail,
            // while a later start may go back to a lower track.
            check(previous->start < note.start || previous->track <= note.track);
        }
        previous = &note;
    }
}

void check_timing(const midi::Song& song) {
    uint64_t end = 0;
    for (const midi::Track& track : song.tracks) {
        end = track.end > end ? track.end : end;
    }
    check(end == song.end);
    for (std::size_t i = 1; i < song.tempos.size(); ++i) {
        // Strict, unlike the programs below: two tempos may not share a tick.
        check(song.tempos[i - 1].tick < song.tempos[i].tick);
    }
    for (std::size_t i = 1; i < song.programs.size(); ++i) {
        check(song.programs[i - 1].tick <= song.programs[i].tick);
    }
    double seconds = 0;
    for (const midi::Tempo& tempo : song.tempos) {
        const double at = midi::seconds_at(song, tempo.tick);
        check(at >= seconds);
        seconds = at;
    }
    // `seconds` now holds the last tempo's time, or 0 without tempos.
    check(midi::seconds_at(song, song.end) >= seconds);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto song = midi::read_song(std::span<const uint8_t>(data, size));
    if (!song) {
        // An offset equal to size passes, so an error may point just past the last byte.
        check(song.error().offset <= size);
        return 0;
    }
    check(song->format <= 1 && !song->tracks.empty());
    check_notes(*song);
    check_timing(*song);
    return 0;
}
