// The track reader and the track commands, compiled in process.
#include <gtest/gtest.h>

#include "music/music.h"
#include "tests/support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Four instruments, so that `using d` chooses index 3; b is tuned an octave down.
const std::string kInstruments = "a\n}\nb\ntuning 1.0\n}\nc\n}\nd\n}\n";

// Compiles track sources one after another through the music layer's own
// `TrackSources`, as a run does, against the four instruments above.
class TrackCompiler {
  public:
    // `EXPECT_TRUE` is used because the fatal assertions return from the function, which a
    // constructor does not allow.
    TrackCompiler() {
        SourceFile source = source_of(kInstruments, "inst.txt");
        EXPECT_TRUE(compile_instrument_source(false, source, instruments_, captured_.reporter()));
    }

    // The source lasts for this call only, while `tracks_` and `lists_` live on. Labels, blocks
    // and the last index chosen therefore carry over from one call to the next.
    bool compile(const std::string& text, const std::string& name = "trk.txt") {
        SourceFile source = source_of(text, name);
        return tracks_.compile_next(source);
    }

    // Returns all messages since construction, not just those of the last `compile`.
    std::string err() { return captured_.err(); }
    const BlockLists& lists() const { return lists_; }

    // The bytes of the block labelled `label`.
    Bytes block(const std::string& label) const {
        const std::optional<std::size_t> found = lists_.find_block(label);
        if (!found) {
            // An unknown label fails the test here, so the empty result cannot pass for a block
            // that is really empty.
            ADD_FAILURE() << "no block " << label;
            return {};
        }
        const std::span<const uint8_t> bytes = lists_.block_bytes(*found);
        return Bytes(bytes.begin(), bytes.end());
    }

  private:
    CapturedReporter captured_;
    InstrumentTable instruments_;
    BlockLists lists_;
    // Built from the three members above, so it must stay declared last.
    TrackSources tracks_{captured_.reporter(), instruments_, lists_};
};

// The bytes of one block holding `body`.
Bytes bytes_of(const std::string& body) {
    TrackCompiler compiler;
    EXPECT_TRUE(compiler.compile("blk\n{\n" + body + "\n}\n")) << body << compiler.err();
    return compiler.block("blk");
}

// Words are little-endian: `wait 300` gives 44, 1. Loop counts keep their low byte, so 256 becomes
// 0 and 300 becomes 44. `end` has the same bytes as `priority 0`. An sfx sends opcode 2 with the
// instrument index, or the shorter 11 when the instrument is unchanged; a loop or call in between
// brings back opcode 2. Durations above 255 are split: `s 400 5` plays 255, then waits 145. A
// duration of -1 is 65535, so its wait is 65280, bytes 0 and 255.
TEST(TrackCommands, Bytes) {
    const struct {
        std::string body;
        Bytes bytes;
    } cases[] = {
        {"smp 3\nsample 3", {8, 3, 8, 3}},
        {"priority 0\nend\npr 7", {0, 0, 0, 0, 0, 7}},
        {"pan $ff\np 0", {1, 255, 1, 0}},
        {"pitch -1\npt 2.128", {4, 255, 255, 0, 4, 2, 0, 128}},
        {"loop 0\nloop 256\nl 300\nendloop\nel", {5, 0, 5, 0, 5, 44, 6, 6}},
        {"wait 300\nw -1", {7, 44, 1, 7, 255, 255}},
        {"return\nrt\nbreak\nb", {10, 10, 12, 12}},
        {"rest 5\nr 300", {7, 5, 0, 7, 44, 1}},  // not after a note: a plain wait
        {"c riff", {9, 0, 0}},
        {"using d\nsfx 10\nsfx 20 $1234\nrest 5", {2, 3, 0, 0, 10, 11, 52, 18, 20, 7, 5, 0}},
        {"using d\nsfx 1\ns 400 5", {2, 3, 0, 0, 1, 11, 5, 0, 255, 7, 145, 0}},
        {"sfx 256", {2, 0, 0, 0, 255, 7, 1, 0}},  // no using: index 0
        {"using d\nsfx 511\nsfx 65535 -1",
         {2, 3, 0, 0, 255, 7, 0, 1, 11, 255, 255, 255, 7, 0, 255}},
        {"using b\nsfx 1\nusing b\nsfx 1", {2, 1, 0, 0, 1, 11, 0, 0, 1}},
        {"using b\nsfx 1\nusing c\nsfx 1", {2, 1, 0, 0, 1, 2, 2, 0, 0, 1}},
        {"using b\nsfx 1\nloop 4\nsfx 1", {2, 1, 0, 0, 1, 5, 4, 2, 1, 0, 0, 1}},
        {"using b\nsfx 1\ncall x\nsfx 1", {2, 1, 0, 0, 1, 9, 0, 0, 2, 1, 0, 0, 1}},
        {"  ; a comment\n\nwait 1 ; and another", {7, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytes_of(c.body), c.bytes) << "body '" << c.body << "'";
    }
}

// After a note, `rest` is the note-off rest with a duration that may split.
TEST(TrackCommands, RestAfterANote) {
    // Only the first rest after a note gets opcode 3; the next is a plain wait. A wait in between
    // leaves the note-off pending, but an sfx clears it. Opcode 3 has a one-byte duration, so 300
    // becomes a rest of 255 and a wait of 45.
    const struct {
        std::string body;
        Bytes bytes;
    } cases[] = {
        {"using a\na.4 1\nrest 10\nrest 10", {2, 0, 0x0E, 0x02, 1, 3, 10, 7, 10, 0}},
        {"using a\na.4 1\nrest 300", {2, 0, 0x0E, 0x02, 1, 3, 255, 7, 45, 0}},
        {"using a\na.4 1\nwait 5\nrest 5", {2, 0, 0x0E, 0x02, 1, 7, 5, 0, 3, 5}},
        {"using a\na.4 1\nsfx 1\nrest 5", {2, 0, 0x0E, 0x02, 1, 11, 0, 0, 1, 7, 5, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytes_of(c.body), c.bytes) << "body '" << c.body << "'";
    }
}

// The pitch word follows the instrument's tuning: a.4 is 526 (0x020E) with d and 654 (0x028E) with
// b. A duration of 255 still fits in the note, and 256 adds a wait of 1. A zero fraction, as in
// 4.0, is accepted.
TEST(NoteStatements, Bytes) {
    const struct {
        std::string body;
        Bytes bytes;
    } cases[] = {
        {"using d\na.4 20\na.4 300", {2, 3, 0x0E, 0x02, 20, 11, 0x0E, 0x02, 255, 7, 45, 0}},
        {"using b\na.4 4.0", {2, 1, 0x8E, 0x02, 4}},
        {"using d\nc.8 255\nc.8 256", {2, 3, 0x76, 0x00, 255, 11, 0x76, 0x00, 255, 7, 1, 0}},
        {"using d\nb.4 -1 ; longest", {2, 3, 0xFD, 0x01, 255, 7, 0, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytes_of(c.body), c.bytes) << "body '" << c.body << "'";
    }
}

// The choice of c carries over into the next block of the same source, but y still opens with
// opcode 2 and index 2. It could be played after any other block, so it cannot rely on the shorter
// opcode 11.
TEST(NoteStatements, EveryBlockStartsWithTheInstrument) {
    TrackCompiler compiler;
    ASSERT_TRUE(compiler.compile("x\n{\nusing c\na.4 1\n}\ny\n{\na.4 1\n}\n")) << compiler.err();
    EXPECT_EQ(compiler.block("y"), (Bytes{2, 2, 0x0E, 0x02, 1}));
}

TEST(NoteStatements, Failures) {
    const std::string where = " trk.txt,4\n";
    const std::string reader = "Error- Invalid command syntax in :" + where +
                               "Error- Unexpected end of music block in :" + where;
    const struct {
        std::string before;  // the line before the note
        std::string note;
        std::string message;
    } cases[] = {
        {"pan 1", "a.4 1", "Error- Instrument not set\n"},
        {"pan 1", "x.4 1", "Error- note parse failure.\n"},  // the note is checked first
        {"using a", "a.4 4.5", "Error- Operand out of range.\n"},
        {"using a", "a.4", ""},
        {"using a", "a.4 zz", ""},
        {"using a", "a.4 1 2", "Error- Garbage on line in :" + where},
    };
    for (const auto& c : cases) {
        TrackCompiler compiler;
        EXPECT_FALSE(compiler.compile("blk\n{\n" + c.before + "\n" + c.note + "\n}\n"));
        EXPECT_EQ(compiler.err(), c.message + reader) << c.note;
    }
}

// A track source starts without an instrument, whatever the one before chose.
TEST(NoteStatements, UsingDoesNotCarryOverToTheNextTrack) {
    TrackCompiler compiler;
    // This chooses index 3. The next source still fails on its note, so that choice does not
    // satisfy a note there.
    ASSERT_TRUE(compiler.compile("x\n{\nusing d\n}\n"));
    EXPECT_FALSE(compiler.compile("y\n{\na.4 1\n}\n", "t2.txt"));
    EXPECT_EQ(compiler.err(),
              "Error- Instrument not set\n"
              "Error- Invalid command syntax in : t2.txt,3\n"
              "Error- Unexpected end of music block in : t2.txt,3\n");
    // sfx needs no using: it sends the index chosen last.
    ASSERT_TRUE(compiler.compile("z\n{\nsfx 1\nusing d\nsfx 1\n}\n", "t3.txt"));
    // The first sfx sends index 3, left from the first source. The second has opcode 2 again
    // although the index is the same, unlike a repeated `using b` within one block, which gives
    // 11.
    EXPECT_EQ(compiler.block("z"), (Bytes{2, 3, 0, 0, 1, 2, 3, 0, 0, 1}));
}

TEST(TrackCommands, CallRecordsAFixup) {
    TrackCompiler compiler;
    // `verse` is defined nowhere, yet the source compiles: a call only records its label, and its
    // two address bytes stay zero.
    ASSERT_TRUE(compiler.compile("pad\n{\nwait 1\n}\nx\n{\npan 1\n\ncall verse\n}\n"))
        << compiler.err();
    ASSERT_EQ(compiler.lists().calls().size(), 1U);
    const LabelFixup& fixup = compiler.lists().calls()[0];
    EXPECT_EQ(fixup.label, "verse");
    // The offset counts from the start of all music data, not of the block, and points at the
    // address bytes after the opcode: 3 + 2 + 1.
    EXPECT_EQ(fixup.offset, 6);  // 3 bytes of pad, 2 of pan, then opcode 9
    EXPECT_EQ(fixup.line, 9);
    EXPECT_EQ(compiler.lists().music_data().size(), 8U);
}

// Each `compile` adds one entry to `tracks()`, in order. A decimal number after a label makes that
// block the main one, and 0 counts too. `E ;main` and `G $10` are accepted but make no main block;
// if E were one, `F 0` would fail as the second.
TEST(TrackSourceReader, MainBlocksAndOffsets) {
    TrackCompiler compiler;
    ASSERT_TRUE(compiler.compile("A\n{\nwait 1\npan 1\n}\nB\n{\nwait 1\n}\n"));
    ASSERT_TRUE(compiler.compile("C 7 ; main\n{\n}\nD\n{\n}\n")) << compiler.err();
    ASSERT_TRUE(compiler.compile("E ;main\n{\n}\nF 0\n{\n}\n")) << compiler.err();
    ASSERT_TRUE(compiler.compile("G $10\n{\n}\n")) << compiler.err();
    const std::vector<Track>& tracks = compiler.lists().tracks();
    EXPECT_FALSE(tracks[0].main_defined);
    EXPECT_TRUE(tracks[1].main_defined);
    EXPECT_EQ(tracks[1].priority, 7);
    // A takes 5 bytes and B takes 3, so C starts at 8 although it holds nothing itself.
    EXPECT_EQ(tracks[1].main_offset, 8);
    EXPECT_TRUE(tracks[2].main_defined);
    EXPECT_EQ(tracks[2].priority, 0);
    EXPECT_FALSE(tracks[3].main_defined);  // the priority is decimal only
    EXPECT_EQ(compiler.lists().block_count(), 7U);
    EXPECT_EQ(compiler.block("D"), Bytes{});
}

TEST(TrackSourceReader, Messages) {
    const std::string long_wait = "wait 1" + std::string(294, ' ') + "\n";
    // An error on a label line or on the closing brace's line gives this message alone. Between
    // those, from the awaited '{' onwards, the unexpected-end message follows it. A source that
    // simply runs out gives only the end message, numbered one past its last line. Command names
    // are case-sensitive: `Pan` is tried as a note and fails as one.
    const std::string syntax = "Error- Invalid command syntax in : trk.txt,";
    const std::string end = "Error- Unexpected end of music block in : trk.txt,";
    const struct {
        std::string source;
        std::string err;
    } cases[] = {
        {"blk\n{\npan 300\n", "Error- Operand out of range.\n" + syntax + "3\n" + end + "3\n"},
        {"blk\n{\n", end + "3\n"},
        {"blk\n", end + "2\n"},
        {"intro ; main\n", "Error- Garbage on line in : trk.txt,1\n" + syntax + "1\n"},
        {"intro {\npan 1\n", "Error- Expecting '{'\n" + syntax + "2\n" + end + "2\n"},
        {"intro 3 {\n", "Error- Garbage on line in : trk.txt,1\n" + syntax + "1\n"},
        {"intro 256\n", "Error- Operand out of range.\n" + syntax + "1\n"},
        {"intro -1\n", "Error- Operand out of range.\n" + syntax + "1\n"},
        {"intro 99999999999\n", "Error- Operand out of range.\n" + syntax + "1\n"},
        {"a 1\n{\n}\nb 2\n", "Error- Second main block defined in : trk.txt,4\n" + syntax + "4\n"},
        {"a\n{\n}\na\n", "Error- Block already defined with label : a\n" + syntax + "4\n"},
        {"a\n{\n} x\n", "Error- Garbage on line in : trk.txt,3\n" + syntax + "3\n"},
        {"a\n{\nend 5\n", "Error- Garbage on line in : trk.txt,3\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\ncall\n", syntax + "3\n" + end + "3\n"},
        {"a\n{\nusing zz\n", "Error- Instrument not defined : zz\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\nloop 2.1\n", "Error- Operand out of range.\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\nsfx 1 2.5\n", "Error- Operand out of range.\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\nsample 1.1\n", "Error- Operand out of range.\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\nPan 3\n", "Error- note parse failure.\n" + syntax + "3\n" + end + "3\n"},
        {"a\n{\n" + long_wait + "bogus\n",
         "Error- note parse failure.\n" + syntax + "5\n" + end + "5\n"},
    };
    // Messages and labels build up in a compiler, so each row needs its own.
    for (const auto& c : cases) {
        TrackCompiler compiler;
        EXPECT_FALSE(compiler.compile(c.source)) << c.source;
        EXPECT_EQ(compiler.err(), c.err) << c.source;
    }
}

TEST(TrackSourceReader, LabelsAreUniqueOverTheRun) {
    TrackCompiler compiler;
    ASSERT_TRUE(compiler.compile("verse\n{\n}\n"));
    EXPECT_FALSE(compiler.compile("Verse 1\n{\n}\nverse\n{\n}\n", "t2.txt"));
    EXPECT_EQ(compiler.err(),
              "Error- Block already defined with label : verse\n"
              "Error- Invalid command syntax in : t2.txt,4\n");
}

}  // namespace
