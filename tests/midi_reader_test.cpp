// read_song over files the test MIDI writer makes: what each kind of event gives, the
// pairing of notes, the tempo map in seconds, and hostile files refused by their fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "midi/midi_song.h"
#include "tests/midi_writer.h"

namespace {

using midi::Fault;
using midi::Note;
using midi_test::Bytes;
using midi_test::MidiWriter;
using midi_test::TrackWriter;

std::string describe(const midi::Problem& problem) {
    return "fault " + std::to_string(static_cast<int>(problem.fault)) + " track " +
           (problem.track ? std::to_string(*problem.track) : "none") + " offset " +
           std::to_string(problem.offset) + " value " + std::to_string(problem.value);
}

midi::Song read(const Bytes& bytes) {
    auto song = midi::read_song(bytes);
    if (!song) {
        ADD_FAILURE() << "refused: " << describe(song.error());
        return {};
    }
    return *song;
}

std::string text_of(const std::vector<Note>& notes) {
    std::string text;
    for (const Note& note : notes) {
        text += "t" + std::to_string(note.track) + " c" + std::to_string(note.channel) + " k" +
                std::to_string(note.key) + " v" + std::to_string(note.velocity) + " " +
                std::to_string(note.start) + "-" + std::to_string(note.end) + "\n";
    }
    return text;
}

// One track in format 0: running status across a meta and a SysEx event, note-ons of
// velocity 0 ending notes, every event kind that is no note passed over.
TEST(MidiReader, FormatZeroWithRunningStatusAndEventsPassedOver) {
    MidiWriter song(0, 96);
    song.track()
        .running_status()
        .name("Solo")
        .program(0, 2, 5)
        .note_on(0, 2, 60, 100)
        .note_on(48, 2, 60, 0)  // written without its status byte
        .text("verse")
        .note_on(0, 2, 62, 90)  // running status after a meta event
        .sysex(10, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
        .note_on(14, 2, 62, 0)  // and after a SysEx event
        .sysex(0, {0x43, 0x10}, 0xF7)
        .control(0, 2, 7, 100)
        .pitch_bend(0, 2, 0x2000)
        .channel_event(0, 0xA0, 2, {64, 10})  // key pressure
        .channel_event(0, 0xD0, 2, {30})      // channel pressure: one data byte
        .note_on(0, 2, 64, 80)
        .note_off(96, 2, 64)
        .end(4);
    const midi::Song read_back = read(song.bytes());
    EXPECT_EQ(read_back.format, 0);
    EXPECT_FALSE(read_back.division.smpte);
    EXPECT_EQ(read_back.division.ticks_per_quarter, 96);
    EXPECT_EQ(text_of(read_back.notes),
              "t0 c2 k60 v100 0-48\n"
              "t0 c2 k62 v90 48-72\n"
              "t0 c2 k64 v80 72-168\n");
    ASSERT_EQ(read_back.programs.size(), 1u);
    EXPECT_EQ(read_back.programs[0].program, 5);
    EXPECT_EQ(read_back.programs[0].channel, 2);
    ASSERT_EQ(read_back.tracks.size(), 1u);
    EXPECT_EQ(read_back.tracks[0].name, "Solo");
    EXPECT_EQ(read_back.tracks[0].end, 172u);
    EXPECT_EQ(read_back.end, 172u);
}

// Format 1: notes of all tracks ordered by start, then track, channel and key; each
// track's name and end; an unknown chunk between tracks skipped.
TEST(MidiReader, FormatOneOrdersNotesAcrossTracks) {
    MidiWriter song(1, 480);
    song.track().name("Tempo").tempo(0, 600000).time_signature(0, 3, 2).end(1920);
    song.chunk("XFIH", {1, 2, 3});
    song.track()
        .name("Bass")
        .name("second name, not kept")
        .note_on(0, 1, 40, 70)
        .note_on(0, 0, 45, 71)
        .note_off(480, 1, 40)
        .note_off(0, 0, 45)
        .end(0);
    song.track()
        .note_on(0, 0, 72, 72)
        .note_on(0, 0, 67, 73)
        .note_off(960, 0, 72)
        .note_off(0, 0, 67)
        .end(960);
    const midi::Song read_back = read(song.bytes());
    EXPECT_EQ(text_of(read_back.notes),
              "t1 c0 k45 v71 0-480\n"
              "t1 c1 k40 v70 0-480\n"
              "t2 c0 k67 v73 0-960\n"
              "t2 c0 k72 v72 0-960\n");
    ASSERT_EQ(read_back.tracks.size(), 3u);
    EXPECT_EQ(read_back.tracks[0].name, "Tempo");
    EXPECT_EQ(read_back.tracks[1].name, "Bass");
    EXPECT_EQ(read_back.tracks[2].name, "");
    EXPECT_EQ(read_back.tracks[0].end, 1920u);
    EXPECT_EQ(read_back.tracks[1].end, 480u);
    EXPECT_EQ(read_back.tracks[2].end, 1920u);
    EXPECT_EQ(read_back.end, 1920u);
    ASSERT_EQ(read_back.signatures.size(), 1u);
    EXPECT_EQ(read_back.signatures[0].numerator, 3);
    EXPECT_EQ(read_back.signatures[0].denominator, 4);
}

// A key struck again while it sounds sounds twice: each note-off ends the oldest
// sounding note of its key and channel; a note-off with no note sounding is ignored;
// a note still sounding at the track's end ends there, and no note carries over into
// the next track. Pitch bends are counted; key signatures kept, one out of range not.
TEST(MidiReader, PairsNoteOnsWithNoteOffsOldestFirst) {
    MidiWriter song(1, 96);
    song.track()
        .note_off(0, 0, 50)  // nothing sounds
        .note_on(0, 0, 60, 100)
        .note_on(10, 0, 60, 101)
        .note_on(0, 0, 60, 102)
        .pitch_bend(0, 0, 0x2100)
        .note_off(10, 0, 60)       // ends the first
        .note_off(5, 0, 60)        // ends the second; the third sounds to the end
        .note_on(0, 1, 60, 103)    // another channel, the same key
        .note_on(0, 0, 61, 104)    // sounding at the end
        .meta(0, 0x59, {0xFD, 0})  // three flats
        .meta(0, 0x59, {0x09, 0})  // no key signature, dropped
        .end(20)
        .raw({0x00, 0x90, 0x30, 0x40});  // after the end-of-track: ignored
    song.track().note_off(5, 1, 60).pitch_bend(0, 3, 0).end(10);
    const midi::Song read_back = read(song.bytes());
    EXPECT_EQ(text_of(read_back.notes),
              "t0 c0 k60 v100 0-20\n"
              "t0 c0 k60 v101 10-25\n"
              "t0 c0 k60 v102 10-45\n"
              "t0 c0 k61 v104 25-45\n"
              "t0 c1 k60 v103 25-45\n");
    EXPECT_EQ(read_back.pitch_bends, 2u);
    ASSERT_EQ(read_back.keys.size(), 1u);
    EXPECT_EQ(read_back.keys[0].tick, 25u);
    EXPECT_EQ(read_back.keys[0].sharps, -3);
}

// Tempo events from any track make one map; of two at one tick the later in file
// order holds; before the first, 120 quarter notes a minute.
TEST(MidiReader, TempoMapGivesSeconds) {
    MidiWriter song(1, 100);
    song.track().tempo(200, 1000000).tempo(0, 250000).tempo(100, 2000000).end(0);
    song.track().tempo(500, 500000).end(100);
    const midi::Song read_back = read(song.bytes());
    ASSERT_EQ(read_back.tempos.size(), 3u);
    EXPECT_EQ(read_back.tempos[0].microseconds_per_quarter, 250000u);
    struct Row {
        uint64_t tick;
        double seconds;
    };
    // 0-200 at 0.5 s a quarter, 200-300 at 0.25 s, 300-500 at 2 s, then 0.5 s.
    for (const Row row : {Row{0, 0.0}, Row{100, 0.5}, Row{200, 1.0}, Row{300, 1.25}, Row{400, 3.25},
                          Row{500, 5.25}, Row{600, 5.75}}) {
        EXPECT_DOUBLE_EQ(midi::seconds_at(read_back, row.tick), row.seconds) << "tick " << row.tick;
    }
}

// Under an SMPTE division time follows the frame rate, whatever the tempo events say.
TEST(MidiReader, SmpteDivisionGivesSeconds) {
    struct Row {
        uint8_t frames;
        uint8_t ticks_per_frame;
        uint64_t tick;
        double seconds;
    };
    for (const Row row : {Row{25, 40, 1000, 1.0}, Row{24, 4, 96, 1.0}, Row{30, 80, 1200, 0.5},
                          Row{29, 100, 3000000, 1001.0}}) {
        MidiWriter song(0);
        song.smpte(row.frames, row.ticks_per_frame);
        song.track().tempo(0, 1000000).note_on(0, 0, 60, 1).end(10);
        const midi::Song read_back = read(song.bytes());
        EXPECT_TRUE(read_back.division.smpte);
        EXPECT_EQ(read_back.division.frames_per_second, row.frames);
        EXPECT_EQ(read_back.division.ticks_per_frame, row.ticks_per_frame);
        EXPECT_NEAR(midi::seconds_at(read_back, row.tick), row.seconds, 1e-9 * row.seconds)
            << int(row.frames) << " frames";
    }
}

// A small file with one event of each kind.
Bytes small_song() {
    MidiWriter song(1, 96);
    TrackWriter& track = song.track();
    track.name("Lead").tempo(0, 500000).time_signature(0, 4, 2).program(0, 0, 1);
    track.note_on(0, 0, 60, 100).sysex(0, {1, 2, 0xF7}).note_off(96, 0, 60).end(0);
    return song.bytes();
}

TEST(MidiReader, EveryTruncationIsRefused) {
    const Bytes whole = small_song();
    ASSERT_TRUE(midi::read_song(whole).has_value());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(size));
        const auto song = midi::read_song(cut);
        ASSERT_FALSE(song.has_value()) << "cut to " << size << " bytes";
        EXPECT_LE(song.error().offset, size) << "cut to " << size << " bytes";
    }
}

// A header chunk: its length, format, track count and division word.
Bytes header(uint32_t length, uint16_t format, uint16_t tracks, uint16_t division) {
    Bytes out{'M', 'T', 'h', 'd'};
    midi_test::put_be(out, length, 4);
    midi_test::put_be(out, format, 2);
    midi_test::put_be(out, tracks, 2);
    midi_test::put_be(out, division, 2);
    return out;
}

Bytes with(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// One track chunk holding `events` as they are.
Bytes one_track(const Bytes& events) {
    MidiWriter song(1, 96);
    song.track().raw(events);
    return song.bytes();
}

TEST(MidiReader, HostileFilesAreRefusedByTheirFault) {
    const Bytes end_of_track{0x00, 0xFF, 0x2F, 0x00};
    const Bytes good_track = with(Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 4}, end_of_track);
    struct Row {
        const char* what;
        Bytes bytes;
        Fault fault;
        uint64_t offset;
        uint64_t value;
        int64_t track;  // or kNone
    };
    constexpr int64_t kNone = -1;
    const Row rows[] = {
        {"empty", {}, Fault::not_midi, 0, 0, kNone},
        {"another format", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96},
         Fault::not_midi, 0, 0, kNone},
        {"header type cut", Bytes{'M', 'T', 'h'}, Fault::truncated_header, 3, 3, kNone},
        {"header length 4", with(header(4, 1, 1, 96), good_track), Fault::bad_header_length, 4, 4,
         kNone},
        {"header length past the end", header(100, 1, 1, 96), Fault::truncated_header, 14, 14,
         kNone},
        {"format 2", with(header(6, 2, 1, 96), good_track), Fault::format_2, 8, 2, kNone},
        {"format 7", with(header(6, 7, 1, 96), good_track), Fault::bad_format, 8, 7, kNone},
        {"no tracks", header(6, 1, 0, 96), Fault::no_tracks, 10, 0, kNone},
        {"format 0, two tracks", with(with(header(6, 0, 2, 96), good_track), good_track),
         Fault::bad_track_count, 10, 2, kNone},
        {"0 ticks a quarter", with(header(6, 1, 1, 0), good_track), Fault::bad_division, 12, 0,
         kNone},
        {"23 frames a second", with(header(6, 1, 1, 0xE928), good_track), Fault::bad_division, 12,
         0xE928, kNone},
        {"0 ticks a frame", with(header(6, 1, 1, 0xE700), good_track), Fault::bad_division, 12,
         0xE700, kNone},
        {"fewer tracks than declared", with(header(6, 1, 2, 96), good_track),
         Fault::track_count_mismatch, 26, 1, kNone},
        {"chunk header cut", with(header(6, 1, 1, 96), Bytes{'M', 'T', 'r', 'k', 0}),
         Fault::truncated_chunk, 14, 0, kNone},
        {"no chunk type", with(header(6, 1, 1, 96), Bytes{0, 1, 'M', 'T', 0, 0, 0, 0}),
         Fault::not_a_track_chunk, 14, 0, kNone},
        {"track past the end", with(header(6, 1, 1, 96), Bytes{'M', 'T', 'r', 'k', 0, 0, 1, 0}),
         Fault::chunk_past_end, 14, 256, 0},
        {"unknown chunk past the end",
         with(header(6, 1, 1, 96), Bytes{'X', 'Y', 'Z', 'W', 0xFF, 0xFF, 0xFF, 0xFF}),
         Fault::chunk_past_end, 14, 0xFFFFFFFF, kNone},
        {"second track empty",
         with(with(header(6, 1, 2, 96), good_track), Bytes{'M', 'T', 'r', 'k', 0, 0, 0, 0}),
         Fault::missing_end_of_track, 34, 0, 1},
        {"delta of 5 bytes", one_track({0x81, 0x81, 0x81, 0x81, 0x00, 0xFF, 0x2F, 0x00}),
         Fault::bad_delta, 22, 0, 0},
        {"data byte first", one_track({0x00, 0x3C, 0x40}), Fault::running_status_without_status, 23,
         0x3C, 0},
        {"system common status", one_track({0x00, 0xF2, 0x00, 0x00}), Fault::bad_status, 23, 0xF2,
         0},
        {"data byte of 128", one_track({0x00, 0x90, 0x3C, 0x80}), Fault::bad_data_byte, 25, 0x80,
         0},
        {"note cut", one_track({0x00, 0x90, 0x3C}), Fault::truncated_event, 22, 0, 0},
        {"delta cut", one_track({0x00, 0x90, 0x3C, 0x40, 0x81}), Fault::truncated_event, 26, 0, 0},
        {"meta type cut", one_track({0x00, 0xFF}), Fault::truncated_event, 22, 0, 0},
        {"meta past the chunk", one_track({0x00, 0xFF, 0x01, 0x05, 'a'}), Fault::truncated_event,
         22, 0, 0},
        {"SysEx of 256 MiB", one_track({0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F}),
         Fault::truncated_event, 22, 0, 0},
        {"tempo of 2 bytes", one_track({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}),
         Fault::bad_meta_length, 22, 2, 0},
        {"time signature of 3 bytes", one_track({0x00, 0xFF, 0x58, 0x03, 4, 2, 24}),
         Fault::bad_meta_length, 22, 3, 0},
        {"tempo of 0", one_track({0x00, 0xFF, 0x51, 0x03, 0, 0, 0}), Fault::bad_tempo, 22, 0, 0},
        {"numerator 0", one_track({0x00, 0xFF, 0x58, 0x04, 0, 2, 24, 8}), Fault::bad_time_signature,
         22, 0, 0},
        {"denominator 2^8", one_track({0x00, 0xFF, 0x58, 0x04, 4, 8, 24, 8}),
         Fault::bad_time_signature, 22, 8, 0},
        {"no end-of-track", one_track({0x00, 0x90, 0x3C, 0x40}), Fault::missing_end_of_track, 26, 0,
         0},
    };
    for (const Row& row : rows) {
        const auto song = midi::read_song(row.bytes);
        ASSERT_FALSE(song.has_value()) << row.what;
        const midi::Problem& problem = song.error();
        EXPECT_EQ(problem.fault, row.fault) << row.what << ": " << describe(problem);
        EXPECT_EQ(problem.offset, row.offset) << row.what;
        EXPECT_EQ(problem.value, row.value) << row.what;
        EXPECT_EQ(problem.track ? int64_t{*problem.track} : kNone, row.track) << row.what;
    }
}

TEST(MidiReader, LongerHeaderIsPassedOver) {
    const Bytes file = with(header(8, 0, 1, 96), Bytes{0xAA, 0xBB, 'M', 'T', 'r', 'k', 0, 0, 0, 4,
                                                       0x00, 0xFF, 0x2F, 0x00});
    EXPECT_TRUE(midi::read_song(file).has_value());
}

TEST(MidiReader, FileOverTheBoundIsRefused) {
    Bytes file = small_song();
    file.resize(midi::kMaxMidiSize + 1);
    const auto song = midi::read_song(file);
    ASSERT_FALSE(song.has_value());
    EXPECT_EQ(song.error().fault, Fault::too_large);
    EXPECT_EQ(song.error().value, midi::kMaxMidiSize + 1);
    file.resize(midi::kMaxMidiSize);
    EXPECT_TRUE(midi::read_song(file).has_value());  // what follows the last track is ignored
}

// A long run of note-ons under one status byte is read to its end in one pass: every
// one a note, all sounding to the track's end, as no note-off ends them; without its
// end-of-track it is refused.
TEST(MidiReader, EndlessRunningStatusIsReadOrRefused) {
    constexpr std::size_t kNotes = 500000;
    Bytes events{0x00, 0x90, 0x3C, 0x40};
    for (std::size_t i = 1; i < kNotes; ++i) {
        events.insert(events.end(), {0x01, 0x3C, 0x40});
    }
    const auto unended = midi::read_song(one_track(events));
    ASSERT_FALSE(unended.has_value());
    EXPECT_EQ(unended.error().fault, Fault::missing_end_of_track);
    events.insert(events.end(), {0x01, 0xFF, 0x2F, 0x00});
    const midi::Song song = read(one_track(events));
    ASSERT_EQ(song.notes.size(), kNotes);
    EXPECT_EQ(song.notes.back().start, kNotes - 1);
    EXPECT_EQ(song.notes.back().end, kNotes);
    EXPECT_EQ(song.notes.front().end, kNotes);
}

}  // namespace
