// The voice plan as pure functions over songs made in memory, one MIDI tick to a
// driver tick: the bound, the tune's voice, chords over the voices, a key struck again,
// notes that round to nothing, and the exact time line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bvxmidi/bvxmidi.h"
#include "tests/support.h"

namespace {

using bvxmidi::ChordRule;

struct NoteRow {
    uint32_t track;
    uint8_t key;
    uint64_t start;
    uint64_t end;
    uint8_t channel = 0;
};

// A song of `tracks` named as given, its notes in the order the reader gives them.
midi::Song song_of(const std::vector<std::string>& tracks, std::vector<NoteRow> rows) {
    midi::Song song;
    song.format = 1;
    song.division.ticks_per_quarter = 96;
    for (const std::string& name : tracks) {
        song.tracks.push_back({name, 0});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const NoteRow& a, const NoteRow& b) {
        return a.start != b.start ? a.start < b.start
                                  : (a.track != b.track ? a.track < b.track : a.key < b.key);
    });
    for (const NoteRow& row : rows) {
        song.notes.push_back({row.track, row.channel, row.key, 100, row.start, row.end});
        song.end = std::max(song.end, row.end);
    }
    return song;
}

bvxmidi::Settings one_tick_a_midi_tick() {
    bvxmidi::Settings settings;
    settings.ticks_per_beat = 96;
    return settings;
}

// Each voice as "key@start-end ..." in driver ticks.
std::vector<std::string> shown(const bvxmidi::Voicing& plan) {
    std::vector<std::string> voices;
    for (const bvxmidi::PlannedVoice& voice : plan.voices) {
        std::string text;
        for (const bvxmidi::TimedNote& note : voice.notes) {
            if (!text.empty()) {
                text += ' ';
            }
            text += std::to_string(note.key);
            text += '@';
            text += std::to_string(note.start);
            text += '-';
            text += std::to_string(note.end);
        }
        voices.push_back(text);
    }
    return voices;
}

struct PlanCase {
    std::string name;
    std::vector<std::string> tracks;
    std::vector<NoteRow> notes;
    ChordRule rule;
    std::vector<std::string> voices;  // what each voice plays
    std::size_t bound;
    std::size_t tune_voice;
    std::size_t too_short;
};

TEST(VoicePlan, PlansTheVoicesAndTheBound) {
    const std::vector<PlanCase> cases = {
        // Two idle voices beside the tune's and the bass line's: the chord's two highest
        // notes, or lowest; the bass keeps its voice.
        {"chord of three over two idle voices",
         {"Lead", "Bass", "Piano"},
         {{0, 72, 0, 10},
          {0, 74, 10, 20},
          {1, 36, 0, 20},
          {2, 48, 0, 20},
          {2, 52, 0, 20},
          {2, 55, 0, 20}},
         ChordRule::highest,
         {"72@0-10 74@10-20", "36@0-20", "55@0-20", "52@0-20"},
         5,
         0,
         0},
        {"the same, the lowest kept",
         {"Lead", "Bass", "Piano"},
         {{0, 72, 0, 10},
          {0, 74, 10, 20},
          {1, 36, 0, 20},
          {2, 48, 0, 20},
          {2, 52, 0, 20},
          {2, 55, 0, 20}},
         ChordRule::lowest,
         {"72@0-10 74@10-20", "36@0-20", "48@0-20", "52@0-20"},
         5,
         0,
         0},
        // Busier chord tracks, higher too: the track named Lead is the tune, whole; the
        // chords share the other voices, as many notes as the bound.
        {"Lead against three busier chord tracks",
         {"Pad", "Strings", "Lead", "Brass"},
         {{0, 80, 0, 5},
          {0, 84, 0, 5},
          {0, 80, 5, 10},
          {0, 84, 5, 10},
          {0, 80, 10, 20},
          {1, 76, 0, 10},
          {1, 79, 0, 10},
          {1, 76, 10, 20},
          {1, 79, 10, 20},
          {2, 60, 0, 10},
          {2, 62, 10, 20},
          {3, 70, 0, 5},
          {3, 73, 0, 5},
          {3, 70, 5, 20},
          {3, 73, 5, 20}},
         ChordRule::highest,
         {"60@0-10 62@10-20", "84@0-5 84@5-10 80@10-20", "80@0-5 80@5-10 79@10-20",
          "73@0-5 73@5-20"},
         10,
         0,
         0},
        // Without a name, the highest line that plays one note at a time is the tune.
        {"the highest single line",
         {"", "", ""},
         {{0, 40, 0, 20}, {1, 64, 0, 10}, {1, 65, 10, 20}, {2, 70, 0, 20}, {2, 74, 0, 20}},
         ChordRule::highest,
         {"64@0-10 65@10-20", "40@0-20", "74@0-20", "70@0-20"},
         5,
         0,
         0},
        // A key struck again while it sounds cuts its earlier note where it begins.
        {"a key struck again",
         {"Lead"},
         {{0, 60, 0, 30}, {0, 60, 10, 20}},
         ChordRule::highest,
         {"60@0-10 60@10-20"},
         2,
         0,
         0},
        // A note that rounds to nothing keeps one tick where it is free, else is left out.
        {"a note of no ticks, its tick free",
         {"Lead", "Bass"},
         {{0, 72, 0, 10}, {0, 74, 10, 20}, {1, 40, 0, 5}, {1, 41, 5, 5}},
         ChordRule::highest,
         {"72@0-10 74@10-20", "40@0-5 41@5-6"},
         3,
         0,
         0},
        {"a note of no ticks, its tick taken",
         {"Lead", "Bass", "Organ", "Horn"},
         {{0, 72, 0, 10}, {1, 40, 0, 10}, {2, 50, 0, 10}, {3, 55, 0, 10}, {3, 56, 5, 5}},
         ChordRule::highest,
         {"72@0-10", "40@0-10", "50@0-10", "55@0-10"},
         4,
         0,
         1},
    };
    for (const PlanCase& row : cases) {
        SCOPED_TRACE(row.name);
        const midi::Song song = song_of(row.tracks, row.notes);
        const bvxmidi::DriverClock clock(song, one_tick_a_midi_tick());
        const std::vector<bvxmidi::TimedNote> timed = bvxmidi::time_notes(song, clock, 0);
        const bvxmidi::Voicing plan =
            bvxmidi::plan_voices(song, timed, {}, row.rule, static_cast<int64_t>(song.end));
        EXPECT_EQ(shown(plan), row.voices);
        EXPECT_EQ(plan.bound, row.bound);
        EXPECT_EQ(plan.tune, row.tune_voice);
        EXPECT_EQ(plan.too_short.size(), row.too_short);
    }
}

// Named voices come first, each one line of what it names; the voices left are planned
// from the rest. Drums that hit together keep the kick, then the snare.
TEST(VoicePlan, NamedVoicesComeFirstAndDrumsKeepTheKick) {
    const midi::Song song = song_of({"Lead", "Kit"}, {{0, 72, 0, 10},
                                                      {0, 67, 0, 10},
                                                      {1, 38, 0, 5, 9},
                                                      {1, 36, 0, 5, 9},
                                                      {1, 42, 0, 5, 9},
                                                      {1, 42, 5, 10, 9}});
    const bvxmidi::DriverClock clock(song, one_tick_a_midi_tick());
    const std::vector<bvxmidi::TimedNote> timed = bvxmidi::time_notes(song, clock, 0);
    bvxmidi::Voice drums{"channel 10", {}};
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        if (song.notes[i].channel == 9) {
            drums.notes.push_back(i);
        }
    }
    const bvxmidi::Voicing plan =
        bvxmidi::plan_voices(song, timed, {drums}, ChordRule::highest, 10);
    EXPECT_EQ(shown(plan), (std::vector<std::string>{"36@0-5 42@5-10", "72@0-10", "67@0-10"}));
    EXPECT_EQ(plan.tune, 1U);
    EXPECT_EQ(plan.percussion_left, 2U);  // the snare and the first hi-hat
}

// The bound takes notes by their end, each to the voice free latest before it starts:
// the most that identical voices hold, where taking them by their start holds fewer.
TEST(VoicePlan, BoundIsTheMostIdenticalVoicesHold) {
    const auto notes = [](std::vector<std::pair<int64_t, int64_t>> spans) {
        std::vector<bvxmidi::TimedNote> timed;
        for (const auto& [start, end] : spans) {
            timed.push_back({timed.size(), 60, start, end, 0, 0});
        }
        return timed;
    };
    // One voice: a long note against two short ones that fit in its time.
    EXPECT_EQ(bvxmidi::voice_bound(notes({{0, 100}, {0, 50}, {50, 100}}), 1), 2U);
    // Two voices: best fit keeps the voice that came free early for the early start.
    EXPECT_EQ(bvxmidi::voice_bound(notes({{0, 10}, {0, 30}, {10, 40}, {30, 50}, {20, 50}}), 2), 4U);
    // A note of no ticks is held by none.
    EXPECT_EQ(bvxmidi::voice_bound(notes({{5, 5}, {0, 10}}), 4), 1U);
}

// The time line is exact: a note that lies on a half of a driver tick rounds up, at a
// tempo and a tick rate whose quotients floating point does not hold.
TEST(VoicePlan, HalvesOfATickRoundUp) {
    midi::Song song = song_of({"Lead"}, {{0, 60, 1, 3}});
    song.division.ticks_per_quarter = 10;
    song.tempos = {{0, 300000, 0}};  // 0.03 s a MIDI tick
    bvxmidi::Settings settings;
    settings.tick_rate = 50.0;  // 1.5 driver ticks a MIDI tick
    settings.rate_numerator = 50;
    settings.rate_denominator = 1;
    const bvxmidi::DriverClock clock(song, settings);
    EXPECT_EQ(clock.at(1), 2);  // 1.5
    EXPECT_EQ(clock.at(3), 5);  // 4.5
    settings.tick_rate = 16.5;  // 0.495 driver ticks a MIDI tick
    settings.rate_numerator = 165;
    settings.rate_denominator = 10;
    const bvxmidi::DriverClock fine(song, settings);
    EXPECT_EQ(fine.at(100), 50);  // 49.5
    EXPECT_EQ(fine.at(99), 49);   // 49.005
}

}  // namespace

namespace {

// Under --ticks-per-beat the tempo changes are counted and the drift from the file's
// timing measured; a note too short for the tick rate names the rate that keeps it.
TEST(VoicePlan, TempoDriftAndTheRateThatKeepsShortNotes) {
    midi::Song song = song_of({"Lead"}, {{0, 60, 0, 192}, {0, 62, 192, 193}});
    song.tempos = {{0, 500000, 0}, {96, 250000, 0}, {150, 250000, 0}};
    bvxmidi::Settings per_beat;
    per_beat.ticks_per_beat = 4;
    const bvxmidi::TempoDrift drift =
        bvxmidi::tempo_drift(song, bvxmidi::DriverClock(song, per_beat));
    EXPECT_EQ(drift.changes, 1U);  // the same tempo again is no change
    // At the end, tick 193: 193/192 s played, 0.5 s and 97 ticks of 1/384 s in the file.
    EXPECT_DOUBLE_EQ(drift.seconds, 193.0 / 192 - (0.5 + 97.0 / 384));
    const bvxmidi::DriverClock clock(song, bvxmidi::Settings{});
    std::vector<bvxmidi::TimedNote> timed = bvxmidi::time_notes(song, clock, 0);
    ASSERT_EQ(timed[1].start, timed[1].end);  // 1/384 s rounds to nothing at 60 a second
    EXPECT_EQ(bvxmidi::keeping_option(song, clock, bvxmidi::Settings{}, {timed[1]}),
              "--tick-rate 384");
    EXPECT_EQ(bvxmidi::keeping_option(song, clock, per_beat, {timed[1]}), "--ticks-per-beat 96");
}

}  // namespace

namespace {

// Runs of bars repeated back to back are loops of their count, the longest cover
// first; what repeats apart, or once, stays as it is.
TEST(VoicePlan, RunsRepeatedBackToBackAreLoops) {
    using bvxmidi::Statement;
    const auto bar = [](int key) {
        return std::vector<Statement>{{true, key, 0, 6, false}, {false, 0, 0, 6, false}};
    };
    struct Row {
        std::vector<int> bars;  // the key of each bar of 12 ticks
        std::string plan;       // each piece: "loop N of K bars" or "K bars"
    };
    const std::vector<Row> rows = {
        {{60, 60, 60, 62}, "loop 3 of 1 bars, 1 bars"},
        {{60, 62, 60, 62, 60, 62, 64}, "loop 3 of 2 bars, 1 bars"},
        {{64, 60, 62, 60, 62}, "1 bars, loop 2 of 2 bars"},
        {{60, 62, 64, 60}, "4 bars"},
    };
    for (const Row& row : rows) {
        std::vector<Statement> statements;
        std::vector<int64_t> bars;
        for (const int key : row.bars) {
            bars.push_back(static_cast<int64_t>(12 * bars.size()));
            for (const Statement& s : bar(key)) {
                statements.push_back(s);
            }
        }
        std::string shown;
        for (const bvxmidi::BlockPlan::Piece& piece : bvxmidi::plan_loops(statements, bars).main) {
            if (piece.statements.empty()) {
                continue;
            }
            const std::string count = std::to_string(piece.statements.size() / 2) + " bars";
            shown +=
                (shown.empty() ? "" : ", ") +
                (piece.loop > 0 ? "loop " + std::to_string(piece.loop) + " of " + count : count);
        }
        EXPECT_EQ(shown, row.plan);
    }
}

}  // namespace

namespace {

// --grid snaps starts and ends to its multiple, halves up, before the plan; a grid of
// 0 or 1 leaves the ticks as they are.
TEST(VoicePlan, GridSnapsStartsAndEnds) {
    const struct {
        int64_t tick;
        uint32_t grid;
        int64_t snapped;
    } rows[] = {{7, 0, 7}, {7, 1, 7}, {7, 4, 8}, {6, 4, 8}, {5, 4, 4}, {0, 6, 0}, {9, 6, 12}};
    for (const auto& row : rows) {
        EXPECT_EQ(bvxmidi::snap(row.tick, row.grid), row.snapped) << row.tick << " on " << row.grid;
    }
    const midi::Song song = song_of({"Lead"}, {{0, 60, 1, 7}, {0, 62, 7, 9}});
    const bvxmidi::DriverClock clock(song, one_tick_a_midi_tick());
    const std::vector<bvxmidi::TimedNote> timed = bvxmidi::time_notes(song, clock, 4);
    ASSERT_EQ(timed.size(), 2U);
    EXPECT_EQ(timed[0].start, 0);
    EXPECT_EQ(timed[0].end, 8);
    EXPECT_EQ(timed[1].start, 8);
    EXPECT_EQ(timed[1].end, 8);  // snapped to nothing: it waits for a free tick
}

}  // namespace

namespace {

// The bytes a plan is counted to take are those its source compiles to, block by
// block: a note with either instrument prefix and a duration of one byte or more, a
// rest that ends a note or follows a rest, a rest after a call, a rest too long for
// one line, loops and calls.
TEST(VoicePlan, PlanBytesAreThoseItsSourceCompilesTo) {
    using bvxmidi::BlockPlan;
    using bvxmidi::Statement;
    CapturedReporter captured;
    const InstrumentTable table = [&] {
        SourceFile source =
            source_of("keys\n{\nnoteoff\nend\n}\nbass\n{\nnoteoff\nend\n}\n", "inst.txt");
        std::optional<InstrumentTable> compiled =
            bvxmidi::compile_instruments(std::move(source), captured.reporter());
        EXPECT_TRUE(compiled);
        return compiled.value_or(InstrumentTable());
    }();
    // The conversion's instruments in another order than the table's.
    const std::vector<std::string> names = {"bass", "keys"};
    const std::vector<uint8_t> numbers = {1, 0};
    const Statement c{true, 60, 0, 6, false};
    const Statement e_long{true, 64, 1, 300, false};
    const Statement g_keys{true, 67, 1, 12, true};
    const Statement rest{false, 0, 0, 6, false};
    const Statement long_rest{false, 0, 0, 70000, false};
    std::vector<Statement> bars;
    std::vector<int64_t> lines;
    for (const int key : {60, 62, 60, 62, 60, 62, 64, 60, 62, 67, 67, 67}) {
        lines.push_back(static_cast<int64_t>(12 * lines.size()));
        bars.push_back({true, key, key > 62 ? 1U : 0U, 7, false});
        bars.push_back({false, 0, 0, 5, false});
    }
    const std::vector<BlockPlan> plans = {
        bvxmidi::plan_without_calls({c, rest, rest, e_long, long_rest, c, g_keys, c}),
        {{{{c, rest}, -1, 0}, {{g_keys, e_long}, -1, 3}, {{rest, c, long_rest}, -1, 0}}, {}},
        {{{{e_long}, -1, 0}, {{rest, c}, 0, 0}, {{}, 0, 0}, {{g_keys}, 1, 0}, {{}, -1, 0}},
         {{c, rest, g_keys}, {rest, e_long}}},
        bvxmidi::plan_repeats(bars, lines),
        bvxmidi::plan_loops(bars, lines),
    };
    for (std::size_t p = 0; p < plans.size(); ++p) {
        const std::optional<bvxmidi::Compiled> compiled = bvxmidi::compile_tracks(
            table, {"v.txt"}, {bvxmidi::track_source_text(plans[p], names, "v", 1, "")},
            captured.reporter());
        ASSERT_TRUE(compiled) << captured.err();
        EXPECT_EQ(bvxmidi::track_block_bytes(plans[p], numbers), compiled->block_bytes)
            << "plan " << p;
    }
}

}  // namespace
