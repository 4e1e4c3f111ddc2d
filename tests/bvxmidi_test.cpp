// bvxmidi end to end: MIDI files made with known notes are converted, built with bvxc
// through the command bvxmidi prints, and read back with bvxdis, calls followed; the
// notes played are the notes written, at the driver ticks the rounding rule gives.
#include "bvxmidi/bvxmidi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "music/notes.h"
#include "tests/midi_writer.h"
#include "tests/support.h"

namespace {

using midi_test::MidiWriter;
using midi_test::TrackWriter;

// A note as the image plays it: its timer setting and driver ticks.
struct Heard {
    int timer = 0;
    int64_t start = 0;
    int64_t end = 0;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Heard& note) {
    return out << "{timer " << note.timer << ", " << note.start << "-" << note.end << "}";
}

// What one track of a listing plays: its notes, and its length in driver ticks.
struct TrackHeard {
    std::vector<Heard> notes;
    int64_t length = 0;
    bool called = false;  // a block was called
    bool looped = false;  // a loop was played
};

// The events of a bvxdis listing of a .mus file, by address.
class Listing {
  public:
    explicit Listing(const std::string& text) {
        for (const std::string& line : lines_of(text)) {
            unsigned address = 0;
            if (line.rfind("; track ", 0) == 0) {
                const std::size_t at = line.find("main block at $");
                mains_.push_back(std::stoul(line.substr(at + 15, 4), nullptr, 16));
            } else if (line.rfind("  $", 0) == 0 && std::sscanf(line.c_str(), "  $%4x", &address)) {
                // The event's text follows the bytes, after a run of two blanks or more.
                const std::size_t bytes_end = line.find("  ", 9);
                const std::size_t text_at = bytes_end == std::string::npos
                                                ? line.size()
                                                : line.find_first_not_of(' ', bytes_end);
                index_[address] = events_.size();
                events_.push_back(text_at == std::string::npos ? "" : line.substr(text_at));
            }
        }
    }

    TrackHeard track(std::size_t number) const {
        TrackHeard heard;
        std::optional<Heard> sounding;
        play(mains_.at(number), heard, sounding, 0);
        if (sounding) {
            sounding->end = heard.length;
            heard.notes.push_back(*sounding);
        }
        return heard;
    }

  private:
    // Plays from `address` to `end` or `return`, following calls and loops.
    void play(unsigned address, TrackHeard& heard, std::optional<Heard>& sounding,
              int depth) const {
        ASSERT_LT(depth, 8) << "calls nested too deep";
        const auto found = index_.find(address);
        ASSERT_NE(found, index_.end()) << "no event at $" << std::hex << address;
        const auto end_note = [&] {
            if (sounding) {
                sounding->end = heard.length;
                heard.notes.push_back(*sounding);
                sounding.reset();
            }
        };
        std::vector<std::pair<std::size_t, int>> loops;  // each loop's body and passes left
        for (std::size_t i = found->second; i < events_.size(); ++i) {
            const std::string& event = events_[i];
            int timer = 0;
            long long ticks = 0;
            unsigned target = 0;
            int count = 0;
            if (event.rfind("event, ", 0) == 0) {
                const std::size_t at = event.find("timer ");
                ASSERT_EQ(std::sscanf(event.c_str() + at, "timer %d", &timer), 1) << event;
                ASSERT_EQ(
                    std::sscanf(event.c_str() + event.find("duration "), "duration %lld", &ticks),
                    1)
                    << event;
                end_note();
                sounding = Heard{timer, heard.length, 0};
                heard.length += ticks;
            } else if (std::sscanf(event.c_str(), "rest %lld", &ticks) == 1) {
                end_note();
                heard.length += ticks;
            } else if (std::sscanf(event.c_str(), "wait %lld", &ticks) == 1) {
                heard.length += ticks;
            } else if (std::sscanf(event.c_str(), "call $%x", &target) == 1) {
                heard.called = true;
                play(target, heard, sounding, depth + 1);
            } else if (std::sscanf(event.c_str(), "loop %d", &count) == 1) {
                heard.looped = true;
                loops.emplace_back(i, count);
            } else if (event == "endloop") {
                ASSERT_FALSE(loops.empty()) << "endloop without loop";
                if (--loops.back().second > 0) {
                    i = loops.back().first;
                } else {
                    loops.pop_back();
                }
            } else if (event == "return" || event == "end") {
                return;
            } else {
                FAIL() << "unexpected event: " << event;
            }
        }
    }

    std::vector<unsigned> mains_;
    std::map<unsigned, std::size_t> index_;
    std::vector<std::string> events_;
};

// The words of the printed command, quotes taken away as a POSIX shell does.
std::vector<std::string> shell_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) {
                words.push_back(word);
            }
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) {
        words.push_back(word);
    }
    return words;
}

struct Converted {
    RunResult conversion;
    RunResult build;
    std::vector<TrackHeard> tracks;
    std::vector<std::string> sources;  // song_1.txt on
};

// Converts `song` with `options`, builds it with the printed command and reads the
// image back.
Converted convert_and_build(const midi_test::Bytes& song, std::vector<std::string> options) {
    ScratchDir dir;
    write_file(dir.path() / "song.mid", std::string(song.begin(), song.end()));
    options.push_back("song.mid");
    Converted result;
    result.conversion = run_binary(BVXMIDI_BINARY, dir.path(), options);
    const std::vector<std::string> printed = lines_of(result.conversion.out);
    if (result.conversion.exit_status != 0 || printed.empty()) {
        return result;
    }
    std::vector<std::string> command = shell_words(printed.back());
    EXPECT_EQ(command.at(0), "bvxc");
    command.erase(command.begin());
    result.build = run_bvxc_binary(dir.path(), command);
    const RunResult listing = run_binary(BVXDIS_BINARY, dir.path(), {"song.mus"});
    EXPECT_EQ(listing.exit_status, 0) << listing.err;
    const Listing events(listing.out);
    for (std::size_t track = 0; track + 3 < command.size(); ++track) {
        result.tracks.push_back(events.track(track));
    }
    for (std::size_t track = 0; track < result.tracks.size(); ++track) {
        result.sources.push_back(
            read_file(dir.path() / ("song_" + std::to_string(track + 1) + ".txt")));
    }
    return result;
}

// A note written into a test file: its key and MIDI ticks.
struct Written {
    int key;
    uint64_t start;
    uint64_t end;
};

// Writes `notes` on `channel` of `track`, note-ons and note-offs in time order.
void write_notes(TrackWriter& track, uint8_t channel, const std::vector<Written>& notes) {
    std::multimap<uint64_t, std::pair<bool, int>> events;  // tick: (on, key), offs first
    for (const Written& note : notes) {
        events.emplace(note.start, std::pair{true, note.key});
        events.emplace(note.end, std::pair{false, note.key});
    }
    uint64_t now = 0;
    std::vector<std::tuple<uint64_t, bool, int>> ordered;
    for (const auto& [tick, event] : events) {
        ordered.emplace_back(tick, event.first, event.second);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b)
                                                : !std::get<1>(a) && std::get<1>(b);
    });
    for (const auto& [tick, on, key] : ordered) {
        const auto k = static_cast<uint8_t>(key);
        if (on) {
            track.note_on(tick - now, channel, k, 100);
        } else {
            track.note_off(tick - now, channel, k);
        }
        now = tick;
    }
}

int timer_of(int key) {
    return timer_setting(semitone_frequency(key - 69), 2.0);
}

// Driver ticks of a MIDI tick at a fixed number per quarter note, halves up.
std::function<int64_t(uint64_t)> per_beat(uint64_t per_quarter, uint64_t driver_ticks) {
    return [=](uint64_t tick) {
        return static_cast<int64_t>((2 * tick * driver_ticks + per_quarter) / (2 * per_quarter));
    };
}

std::vector<Heard> heard(const std::vector<Written>& notes,
                         const std::function<int64_t(uint64_t)>& clock) {
    std::vector<Heard> expected;
    for (const Written& note : notes) {
        expected.push_back({timer_of(note.key), clock(note.start), clock(note.end)});
    }
    return expected;
}

struct Song {
    std::string name;
    midi_test::Bytes bytes;
    std::vector<std::string> options;
    std::vector<std::vector<Heard>> voices;  // what each track plays, in order
    int64_t length;
};

// A melody with rests and a note longer than one duration holds (65535 ticks).
Song melody_with_rests_and_a_long_note() {
    MidiWriter file(1, 96);
    file.track().tempo(0, 500000).end();
    const std::vector<Written> notes = {
        {60, 0, 96}, {62, 96, 144}, {64, 240, 288}, {67, 288, 96 * 400}, {72, 96 * 401, 96 * 402}};
    TrackWriter& track = file.track().name("Lead");
    write_notes(track, 0, notes);
    track.end(96);
    return {"melody",
            file.bytes(),
            {"--ticks-per-beat", "240"},
            {heard(notes, per_beat(96, 240))},
            per_beat(96, 240)(96 * 403)};
}

// Four tracks, one with program changes and running status; ticks that round.
Song four_voices() {
    MidiWriter file(1, 120);
    // A program change in another track applies to its channel all the same.
    file.track().program(240, 2, 40).end();
    std::vector<std::vector<Heard>> voices;
    const auto clock = per_beat(120, 7);
    for (uint8_t voice = 0; voice < 4; ++voice) {
        std::vector<Written> notes;
        for (uint64_t n = 0; n < 6U + voice; ++n) {
            notes.push_back({48 + 5 * voice + static_cast<int>(n), 120 * n + 13 * voice,
                             120 * n + 13 * voice + 70});
        }
        TrackWriter& track = file.track().running_status(voice == 1);
        track.program(0, voice, static_cast<uint8_t>(8 * voice));
        write_notes(track, voice, notes);
        track.end(120);
        voices.push_back(heard(notes, clock));
    }
    // The highest line, the fourth, is the tune and voice 1; the others follow in order.
    std::rotate(voices.begin(), voices.begin() + 3, voices.end());
    return {
        "four", file.bytes(), {"--ticks-per-beat", "7"}, voices, clock(120 * 8 + 39 + 70 + 120)};
}

// A chord and overlapping notes: the tune's line keeps the highest of a chord, each
// note whole; the other voices hold the rest. A note that rounds to nothing at the
// song's last tick has no tick left to keep it.
Song overlapping_notes() {
    MidiWriter file(1, 96);
    TrackWriter& track = file.track();
    write_notes(
        track, 0,
        {{60, 0, 96}, {64, 0, 96}, {67, 0, 48}, {55, 96, 288}, {59, 192, 240}, {50, 300, 301}});
    track.end(0);
    const auto clock = per_beat(96, 24);
    return {"chords",
            file.bytes(),
            {"--ticks-per-beat", "24"},
            {{{timer_of(67), 0, 12}, {timer_of(55), 24, 72}},
             {{timer_of(64), 0, 24}, {timer_of(59), 48, 60}},
             {{timer_of(60), 0, 24}}},
            clock(301)};
}

// The same notes, the lowest kept.
Song overlapping_notes_lowest() {
    Song song = overlapping_notes();
    song.name = "chords-lowest";
    song.options.insert(song.options.end(), {"--chords", "lowest"});
    song.voices = {{{timer_of(60), 0, 24}, {timer_of(55), 24, 72}},
                   {{timer_of(67), 0, 12}},
                   {{timer_of(64), 0, 24}, {timer_of(59), 48, 60}}};
    return song;
}

// The tempo map followed: 120 bpm, then twice as fast from tick 192.
Song tempo_change() {
    MidiWriter file(1, 96);
    file.track().tempo(0, 500000).tempo(192, 250000).end();
    TrackWriter& track = file.track();
    write_notes(track, 0, {{69, 0, 96}, {71, 96, 192}, {72, 192, 288}, {74, 288, 384}});
    track.end(0);
    // At 50 ticks a second: a quarter is 25 ticks, then 12.5.
    const std::vector<Heard> notes = {{timer_of(69), 0, 25},
                                      {timer_of(71), 25, 50},
                                      {timer_of(72), 50, 63},
                                      {timer_of(74), 63, 75}};
    return {"tempo", file.bytes(), {"--tick-rate", "50"}, {notes}, 75};
}

// Format 0: the channels are the voices.
Song format_0() {
    MidiWriter file(0, 48);
    TrackWriter& track = file.track().running_status();
    track.note_on(0, 0, 60, 90).note_on(0, 1, 40, 90).note_off(48, 0, 60).note_on(0, 0, 62, 90);
    track.note_off(48, 0, 62).note_off(0, 1, 40).end(0);
    return {"format0",
            file.bytes(),
            {"--ticks-per-beat", "12"},
            {{{timer_of(60), 0, 12}, {timer_of(62), 12, 24}}, {{timer_of(40), 0, 24}}},
            24};
}

// SMPTE division: 25 frames of 40 ticks, 1000 MIDI ticks a second.
Song smpte_division() {
    MidiWriter file(1);
    file.smpte(25, 40);
    TrackWriter& track = file.track();
    write_notes(track, 0, {{57, 0, 500}, {59, 1000, 1250}});
    track.end(750);
    return {"smpte",
            file.bytes(),
            {"--tick-rate", "100"},
            {{{timer_of(57), 0, 50}, {timer_of(59), 100, 125}}},
            200};
}

// A bar played eight times: a loop, which plays as written. With `between`, another
// bar stands between each two: the bar is called.
Song repeated_bars(bool between = false) {
    MidiWriter file(1, 24);
    std::vector<Written> notes;
    for (uint64_t bar = 0; bar < 8; ++bar) {
        for (uint64_t beat = 0; beat < 4; ++beat) {
            const uint64_t start = 96 * bar + 24 * beat;
            const int other = between && bar % 2 == 1 ? 1 + static_cast<int>(bar) : 0;
            notes.push_back({60 + 2 * static_cast<int>(beat) + other, start, start + 12});
        }
    }
    TrackWriter& track = file.track();
    track.time_signature(0, 4, 2);
    write_notes(track, 0, notes);
    track.end(12);
    return {
        "repeats", file.bytes(), {"--ticks-per-beat", "24"}, {heard(notes, per_beat(24, 24))}, 768};
}

// A long silence of bars a MIDI tick long: waits to the end, and a bounded search.
Song long_silence() {
    MidiWriter file(0, 1);
    TrackWriter& track = file.track();
    track.time_signature(0, 1, 7).note_on(0, 0, 60, 100).note_off(1, 0, 60);
    track.note_on(uint64_t{1} << 27, 0, 62, 100).note_off(1, 0, 62).end();
    // At 120 beats a minute and 1 driver tick a second, a MIDI tick is half a tick: the
    // second note begins and ends on the same driver tick and is dropped.
    return {"silence", file.bytes(), {"--tick-rate", "1"}, {{{timer_of(60), 0, 1}}}, 67108865};
}

TEST(Bvxmidi, SongsPlayBackAsWritten) {
    for (const Song& song : {melody_with_rests_and_a_long_note(), four_voices(),
                             overlapping_notes(), overlapping_notes_lowest(), tempo_change(),
                             format_0(), smpte_division(), repeated_bars(), long_silence()}) {
        SCOPED_TRACE(song.name);
        const Converted converted = convert_and_build(song.bytes, song.options);
        ASSERT_EQ(converted.conversion.exit_status, 0) << converted.conversion.err;
        ASSERT_EQ(converted.build.exit_status, 0) << converted.build.err;
        EXPECT_EQ(converted.build.err, "");
        ASSERT_EQ(converted.tracks.size(), song.voices.size());
        for (std::size_t v = 0; v < song.voices.size(); ++v) {
            EXPECT_EQ(converted.tracks[v].notes, song.voices[v]) << "voice " << v + 1;
            EXPECT_EQ(converted.tracks[v].length, song.length) << "voice " << v + 1;
        }
    }
}

// Bars repeated back to back are a loop, bars repeated apart a called block, unless
// --no-calls asks for every note written out; each plays the same notes.
TEST(Bvxmidi, RepeatsAreLoopedOrCalledUnlessAskedNot) {
    for (const bool between : {false, true}) {
        SCOPED_TRACE(between ? "apart" : "back to back");
        const Song song = repeated_bars(between);
        const Converted repeats = convert_and_build(song.bytes, song.options);
        ASSERT_EQ(repeats.tracks.size(), 1U);
        EXPECT_EQ(repeats.tracks[0].looped, !between);
        EXPECT_EQ(repeats.tracks[0].called, between);
        std::vector<std::string> options = song.options;
        options.emplace_back("--no-calls");
        const Converted plain = convert_and_build(song.bytes, options);
        ASSERT_EQ(plain.tracks.size(), 1U);
        EXPECT_FALSE(plain.tracks[0].called || plain.tracks[0].looped);
        EXPECT_EQ(plain.tracks[0].notes, repeats.tracks[0].notes);
        EXPECT_NE(plain.sources.at(0).find("--no-calls"), std::string::npos);
    }
}

// The summary's image size is the size bvxc builds; a voice that changes program
// changes instrument.
TEST(Bvxmidi, SummaryGivesTheImageBvxcBuilds) {
    const Converted converted = convert_and_build(four_voices().bytes, {"--ticks-per-beat", "7"});
    ASSERT_EQ(converted.sources.size(), 4U);
    EXPECT_NE(converted.sources[3].find("using organ\n"), std::string::npos);
    EXPECT_NE(converted.sources[3].find("using strings\n"), std::string::npos);
    EXPECT_EQ(converted.sources[2].find("using strings\n"), std::string::npos);
    const auto after = [](const std::string& text, const std::string& words) {
        const std::string rest = text.substr(text.find(words) + words.size());
        return rest.substr(0, rest.find(' '));
    };
    EXPECT_EQ(after(converted.conversion.out, "Music image: "),
              after(converted.build.out, "The current music binary size is : "));
}

}  // namespace

namespace {

// Sources written into another directory build there with the printed command, an
// instrument source given from the current directory included.
TEST(Bvxmidi, OutputDirectoryHoldsASongThatBuildsThere) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "out");
    const midi_test::Bytes song = format_0().bytes;
    write_file(dir.path() / "tune.mid", std::string(song.begin(), song.end()));
    write_file(dir.path() / "inst.txt", "lead\n{\nend\n}\n");
    const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(),
                                     {"-o", "out", "--instruments", "inst.txt", "tune.mid"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string command = lines_of(run.out).back();
    EXPECT_EQ(command, "bvxc '$4000' tune.mus ../inst.txt tune_1.txt tune_2.txt");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "tune_inst.txt"));
    std::vector<std::string> args = shell_words(command);
    args.erase(args.begin());
    const RunResult build = run_bvxc_binary(dir.path() / "out", args);
    EXPECT_EQ(build.exit_status, 0) << build.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out" / "tune.mus"));
}

}  // namespace

namespace {

// MIDI keys named as a track source writes them, each name reading back, through the
// music layer, as the key's own frequency.
TEST(Bvxmidi, KeysAreNamedAsNotes) {
    const struct {
        int key;
        std::string_view name;
    } cases[] = {{69, "a.4"},  {60, "c.4"}, {61, "cs4"},  {70, "as4"},  {0, "c.-1"},
                 {11, "b.-1"}, {12, "c.0"}, {127, "g.9"}, {-1, "b.-2"}, {-13, "b.-3"}};
    for (const auto& row : cases) {
        EXPECT_EQ(bvxmidi::note_name(row.key), row.name) << "key " << row.key;
        EXPECT_EQ(note_frequency(row.name), semitone_frequency(row.key - 69)) << row.name;
    }
    // The pitch checks take each key's frequency as its name reads.
    for (int key = -300; key <= 1100; ++key) {
        ASSERT_EQ(bvxmidi::key_frequency(key),
                  note_frequency(bvxmidi::note_name(key)).value_or(0.0))
            << "key " << key;
    }
}

// Notes the timer can't play are counted and named, with the transpose that plays them
// all: whole octaves where they fit, else the nearest shift; none when nothing fits.
TEST(Bvxmidi, PitchesOutOfRangeGetATranspose) {
    const auto report = [](std::vector<int> keys, int transpose) {
        std::vector<bvxmidi::PlacedNote> notes;
        for (const int key : keys) {
            notes.push_back({key, 0, 0, 1});
        }
        return bvxmidi::check_pitches(notes, {2.0}, transpose);
    };
    const bvxmidi::PitchReport low = report({20, 21, 48}, 0);
    EXPECT_EQ(low.out_of_range, 2U);
    EXPECT_EQ(low.names, (std::vector<std::string>{"gs0", "a.0"}));
    EXPECT_EQ(low.transpose, 12);
    EXPECT_EQ(report({20, 48}, 5).transpose, 17);
    EXPECT_EQ(report({60, 72}, 0).out_of_range, 0U);
    // Notes further apart than the timer's range: no transpose plays them all.
    const bvxmidi::PitchReport squeezed = report({22, 22 + 12 * 19}, 0);
    EXPECT_FALSE(squeezed.transpose.has_value());
}

}  // namespace

namespace {

// Whatever the MIDI file names goes into the comment headers however long it is: a
// header line longer than a source line may be goes on over several, each cut before
// a UTF-8 sequence, and the sources build.
TEST(Bvxmidi, LongNamesInTheHeadersKeepTheSourcesBuilding) {
    std::string name(221, 'N');
    for (int i = 0; i < 40; ++i) {
        name += "\xC3\xA9";
    }
    MidiWriter file(1, 48);
    TrackWriter& track = file.track().name(name);
    write_notes(track, 0, {{60, 0, 48}, {62, 48, 96}});
    track.end(0);
    const Converted converted = convert_and_build(file.bytes(), {"--voice", name});
    ASSERT_EQ(converted.conversion.exit_status, 0) << converted.conversion.err;
    ASSERT_EQ(converted.build.exit_status, 0) << converted.build.err;
    ASSERT_EQ(converted.tracks.size(), 1U);
    EXPECT_EQ(converted.tracks[0].notes.size(), 2U);
    std::istringstream source(converted.sources.at(0));
    std::vector<std::string> lines;
    for (std::string line; std::getline(source, line);) {
        EXPECT_LE(line.size(), 254U) << line;
        lines.push_back(line);
    }
    // After the editor's marker line, "song_1.txt: voice 1, track 1 \"" and 221 N leave
    // one byte: too few for an é.
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines[0], "; bvxc tracks");
    EXPECT_EQ(lines[1].back(), 'N');
    EXPECT_TRUE(lines[2].starts_with("; \xC3\xA9")) << lines[2];
}

// A song whose every note begins and ends on one driver tick is refused, and nothing
// is written.
TEST(Bvxmidi, NotesThatAllRoundToNothingAreRefused) {
    MidiWriter file(1, 960);
    TrackWriter& track = file.track();
    write_notes(track, 0, {{60, 0, 1}, {62, 10, 11}});
    track.end(0);
    ScratchDir dir;
    const midi_test::Bytes song = file.bytes();
    write_file(dir.path() / "song.mid", std::string(song.begin(), song.end()));
    const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), {"song.mid"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ERROR- No notes to convert in song.mid: every note rounds to no driver tick\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Without --name, the sources are named after the MIDI file: each character that is
// no letter, digit or '_' becomes one '_', and a name that can't begin a label gets
// "song_" before it.
TEST(Bvxmidi, DefaultNameFromTheFileName) {
    MidiWriter file(1, 96);
    TrackWriter& track = file.track();
    write_notes(track, 0, {{60, 0, 96}});
    track.end(0);
    const midi_test::Bytes song = file.bytes();
    const struct {
        std::string file;
        std::string name;
    } cases[] = {
        {"tune.mid", "tune"},
        {"my tune.mid", "my_tune"},
        {"\xc3\x9cn\xc3\xaf.mid", "_n_"},  // two letters of two bytes each
        {"\xe2\x99\xaa-1.mid", "__1"},     // one character of three bytes
        {"2nd.mid", "song_2nd"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / c.file, std::string(song.begin(), song.end()));
        const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), {c.file});
        EXPECT_EQ(run.exit_status, 0) << c.file << ": " << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir.path() / (c.name + "_1.txt"))) << c.file;
    }
}

// A MIDI file is read as far as it goes and no further than 16 MiB: a regular file
// by its size, a FIFO piece by piece, whether it ends or never does.
TEST(Bvxmidi, MidiFileReadToItsEndOrTheBound) {
    MidiWriter file(1, 96);
    TrackWriter& track = file.track();
    write_notes(track, 0, {{60, 0, 96}, {62, 96, 192}});
    track.end(0);
    const midi_test::Bytes bytes = file.bytes();
    const std::string song(bytes.begin(), bytes.end());
    const std::string too_large =
        "ERROR- File larger than a MIDI file may be (16777216 bytes) in song.mid, at byte "
        "offset 16777216\n";
    const struct {
        std::string setup;  // shell commands that make song.mid, given song.bin
        std::string err;
    } cases[] = {
        {"cp song.bin song.mid", ""},
        {"mkfifo song.mid && { cat song.bin > song.mid & }", ""},
        {"cp song.bin song.mid && truncate -s 16777217 song.mid", too_large},
        {"mkfifo song.mid && { yes > song.mid 2>/dev/null & }", too_large},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_file(dir.path() / "song.bin", song);
        const RunResult run = run_binary(
            "/bin/sh", dir.path(),
            {"-c", c.setup + " && exec \"$0\" --force song.mid >/dev/null", BVXMIDI_BINARY});
        EXPECT_EQ(run.err, c.err) << c.setup;
        EXPECT_EQ(run.exit_status, c.err.empty() ? 0 : 1) << c.setup;
        const int fifo = open((dir.path() / "song.mid").c_str(), O_RDONLY | O_NONBLOCK);
        if (fifo >= 0) {
            close(fifo);
        }
    }
}

// A song too long for the driver is refused with its own length, however long.
TEST(Bvxmidi, SongTooLongIsRefusedWithItsLength) {
    const struct {
        uint64_t end;  // the track's end, in MIDI ticks at 1 a quarter
        std::vector<std::string> options;
        std::string ticks;
    } cases[] = {
        {(uint64_t{1} << 28) - 1, {"--ticks-per-beat", "65535"}, "17591917543425"},
        {(uint64_t{1} << 28) - 1, {"--tick-rate", "100000"}, "13421772750000"},
        {(uint64_t{1} << 15) + 1, {"--ticks-per-beat", "65535"}, "2147516415"},
    };
    for (const auto& c : cases) {
        MidiWriter file(1, 1);
        file.track().note_on(0, 0, 60, 90).note_off(1, 0, 60).end(c.end - 1);
        ScratchDir dir;
        const midi_test::Bytes song = file.bytes();
        write_file(dir.path() / "song.mid", std::string(song.begin(), song.end()));
        std::vector<std::string> args = c.options;
        args.push_back("song.mid");
        const RunResult run = run_binary(BVXMIDI_BINARY, dir.path(), args);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.err, "ERROR- Song of " + c.ticks +
                               " driver ticks, longer than bvxmidi writes (2147483648)\n");
    }
}

}  // namespace

namespace {

// --tick-rate takes a decimal number above 0 and at most 100000, nothing else.
TEST(Bvxmidi, TickRateTakesADecimalNumber) {
    const struct {
        std::string value;
        std::optional<double> rate;
    } rows[] = {
        {"60", 60},
        {"0.5", 0.5},
        {".5", 0.5},
        {"5.", 5},
        {"1e5", 100000},
        {"100000", 100000},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"100000.5", std::nullopt},
        {"0x10", std::nullopt},
        {"0x1p4", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"5 ", std::nullopt},
        {"5hz", std::nullopt},
    };
    for (const auto& row : rows) {
        CapturedReporter captured;
        const std::optional<bvxmidi::Request> line =
            bvxmidi::read_command_line({"--tick-rate", row.value, "song.mid"}, captured.reporter());
        ASSERT_EQ(line.has_value(), row.rate.has_value()) << row.value << ": " << captured.err();
        if (line) {
            EXPECT_EQ(line->settings.tick_rate, row.rate) << row.value;
        }
    }
}

}  // namespace

namespace {

// A file of as many tracks as a header declares at most, each of one note or a few
// (channel 10 in one of them): the plan holds as many notes as four voices can, the
// tune (the highest line) first, notes of several tracks sharing a voice, and the
// summary names the tracks left out, the first three by name.
TEST(Bvxmidi, ManyTracksShareTheVoicesAsTheBoundHolds) {
    const std::map<int, int> notes_of = {{5, 2}, {7, 5}, {9, 2}, {200, 3}, {30000, 2}, {65535, 2}};
    MidiWriter file(1, 96);
    for (int number = 1; number <= 65535; ++number) {
        const auto found = notes_of.find(number);
        const int count = found == notes_of.end() ? 1 : found->second;
        std::vector<Written> notes;
        for (int n = 0; n < count; ++n) {
            notes.push_back(
                {60 + n, static_cast<uint64_t>(96 * n), static_cast<uint64_t>(96 * n + 48)});
        }
        TrackWriter& track = file.track();
        write_notes(track, number == 7 ? 9 : 0, notes);
        track.end(0);
    }
    const Converted converted = convert_and_build(file.bytes(), {});
    ASSERT_EQ(converted.conversion.exit_status, 0) << converted.conversion.err;
    ASSERT_EQ(converted.build.exit_status, 0) << converted.build.err;
    std::vector<std::string> voices;
    for (const std::string& line : lines_of(converted.conversion.out)) {
        if (line.starts_with("Voice ")) {
            const std::size_t from = line.find(", track") + 2;
            voices.push_back(line.substr(from, line.find(':') - from));
        }
    }
    EXPECT_EQ(voices, (std::vector<std::string>{"track 200", "tracks 1 and 5", "tracks 2 and 9",
                                                "tracks 3 and 30000"}));
    const std::string& out = converted.conversion.out;
    EXPECT_NE(out.find("\n9 of the file's 65545 notes written; four voices can hold at most 9\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nLeft out: track 4, 1 notes, no voice free for them\n"),
              std::string::npos);
    EXPECT_NE(out.find("\nLeft out: 65524 more tracks, 65525 notes, no voice free for them\n"),
              std::string::npos);
    EXPECT_NE(out.find("\nLeft out: 3 notes of chords, more at once than the voices hold\n"),
              std::string::npos);
    EXPECT_NE(out.find("\nLeft out: 5 notes of the percussion channel 10"), std::string::npos);
}

}  // namespace
