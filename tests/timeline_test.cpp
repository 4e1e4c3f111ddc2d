// The timeline walker over small images written byte by byte: a 16-byte header, then
// the track's bytes at offset 16, loaded at $1000.
#include "music/timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kBase = 0x1000;
constexpr std::size_t kStart = 16;

std::vector<uint8_t> image_of(const std::vector<uint8_t>& track) {
    std::vector<uint8_t> image(kStart + track.size(), 0);
    for (std::size_t i = 0; i < track.size(); ++i) {
        image[kStart + i] = track[i];
    }
    return image;
}

// The two bytes of a call to the block at image offset `offset`.
uint8_t lo(std::size_t offset) {
    return static_cast<uint8_t>((kBase + offset) & 0xFF);
}
uint8_t hi(std::size_t offset) {
    return static_cast<uint8_t>((kBase + offset) >> 8);
}

// Opcodes as the compiler writes them: a note (2, instrument, a.4's setting 526,
// duration), the same instrument's note, rest, wait, loop, endloop, call, return,
// break, end.
#define NOTE(d) 2, 0, 0x0E, 0x02, d
#define SAME(d) 11, 0x0E, 0x02, d
#define REST(d) 3, d
#define WAIT(d) 7, d, 0
#define LOOP(n) 5, n
#define ENDLOOP 6
#define CALL(at) 9, lo(at), hi(at)
#define RETURN 10
#define BREAK 12
#define END 0, 0

struct Case {
    std::string name;
    std::vector<uint8_t> track;
    WalkEnd end;
    uint64_t ticks;
    uint64_t notes = 0;
    uint64_t loop_passes = 0;
    uint64_t calls = 0;
    WalkFault fault = WalkFault::none;
};

TEST(Timeline, FollowsWhatTheDriverPlays) {
    const std::vector<Case> cases = {
        {"note, rest, wait, end", {NOTE(10), REST(5), WAIT(7), END}, WalkEnd::end, 22, 1},
        {"a long note is one note", {NOTE(255), 7, 45, 0, END}, WalkEnd::end, 300, 1},
        {"loop 3", {LOOP(3), NOTE(4), ENDLOOP, END}, WalkEnd::end, 12, 3, 3},
        {"loop 0 plays 256 passes", {LOOP(0), WAIT(1), ENDLOOP, END}, WalkEnd::end, 256, 0, 256},
        {"break leaves on the last pass",
         {LOOP(2), NOTE(2), BREAK, SAME(3), ENDLOOP, WAIT(1), END},
         WalkEnd::end,
         8,
         3,
         2},
        {"break skips nested loops",
         {LOOP(2), WAIT(1), BREAK, LOOP(3), WAIT(10), ENDLOOP, ENDLOOP, WAIT(100), END},
         WalkEnd::end,
         132,
         0,
         2 + 3},
        // main: call sub twice, end; sub at 16 + 11: note 5, return
        {"a call plays the block and returns",
         {CALL(27), CALL(27), WAIT(1), END, NOTE(5), RETURN},
         WalkEnd::end,
         11,
         2,
         0,
         2},
        // sub at 16 + 5 calls subsub at 16 + 9
        {"nested calls",
         {CALL(21), END, CALL(25), RETURN, NOTE(3), RETURN},
         WalkEnd::end,
         3,
         1,
         0,
         2},
        {"a block without end runs off the image", {NOTE(5), WAIT(2)}, WalkEnd::past_image, 7, 1},
        {"a recursive call",
         {CALL(16)},
         WalkEnd::fault,
         0,
         0,
         0,
         kMaxCallDepth,
         WalkFault::calls_too_deep},
        {"a call into the header", {CALL(4)}, WalkEnd::fault, 0, 0, 0, 0, WalkFault::call_outside},
        {"a call past the image", {CALL(400)}, WalkEnd::fault, 0, 0, 0, 0, WalkFault::call_outside},
        {"no opcode",
         {NOTE(1), kTrackOpcodeCount},
         WalkEnd::fault,
         1,
         1,
         0,
         0,
         WalkFault::unknown_opcode},
        {"cut off", {NOTE(1), 11, 0x0E}, WalkEnd::fault, 1, 1, 0, 0, WalkFault::cut_off},
        {"a return without a call",
         {WAIT(1), RETURN},
         WalkEnd::fault,
         1,
         0,
         0,
         0,
         WalkFault::stray_return},
        {"an endloop without a loop",
         {ENDLOOP},
         WalkEnd::fault,
         0,
         0,
         0,
         0,
         WalkFault::stray_endloop},
        {"loops nested too deep",
         {LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1),
          LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1), LOOP(1)},
         WalkEnd::fault,
         0,
         0,
         16,
         0,
         WalkFault::loops_too_deep},
        {"a loop left open in a called block ends with it",
         {CALL(24), WAIT(1), END, LOOP(2), WAIT(3), RETURN},
         WalkEnd::end,
         4,
         0,
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = image_of(c.track);
        const Walk walk = walk_track({bytes, kBase, kStart}, kStart, WalkLimits{});
        EXPECT_EQ(walk.end, c.end);
        EXPECT_EQ(walk.fault, c.fault);
        EXPECT_EQ(walk.ticks, c.ticks);
        EXPECT_EQ(walk.notes, c.notes);
        EXPECT_EQ(walk.loop_passes, c.loop_passes);
        EXPECT_EQ(walk.calls, c.calls);
    }
}

TEST(Timeline, NamesTheBlockAtFault) {
    // main calls sub at 16 + 5, which calls itself.
    const std::vector<uint8_t> bytes = image_of({CALL(21), END, CALL(21)});
    const Walk walk = walk_track({bytes, kBase, kStart}, kStart, WalkLimits{});
    EXPECT_EQ(walk.fault, WalkFault::calls_too_deep);
    EXPECT_EQ(walk.fault_block, 21U);
    EXPECT_EQ(walk.fault_at, 21U);
}

TEST(Timeline, StopsAtTheLengthCutAndTheEventBudget) {
    const std::vector<uint8_t> long_song = image_of({LOOP(0), WAIT(255), ENDLOOP, END});
    WalkLimits cut;
    cut.ticks = 1000;
    Walk walk = walk_track({long_song, kBase, kStart}, kStart, cut);
    EXPECT_EQ(walk.end, WalkEnd::length_cut);
    EXPECT_EQ(walk.ticks, 1000U);

    // Loops of no ticks, 256 passes each, four deep: billions of events.
    const std::vector<uint8_t> endless =
        image_of({LOOP(0), LOOP(0), LOOP(0), LOOP(0), 1, 0, ENDLOOP, ENDLOOP, ENDLOOP, ENDLOOP});
    WalkLimits budget;
    budget.events = 100000;
    walk = walk_track({endless, kBase, kStart}, kStart, budget);
    EXPECT_EQ(walk.fault, WalkFault::event_budget);
    EXPECT_EQ(walk.ticks, 0U);
}

TEST(Timeline, TellsTheVisitorEachEventAtItsTick) {
    struct Recorder : TimelineVisitor {
        std::string seen;
        void on_event(const TimelineEvent& e) override {
            static const char* const kinds[] = {"note", "noise",  "rest", "wait",     "pass",
                                                "call", "return", "end",  "unsounded"};
            seen += std::to_string(e.tick) + ":" + kinds[static_cast<int>(e.kind)];
            if (e.kind == TimelineEvent::Kind::loop_pass) {
                seen += std::to_string(e.pass) + "/" + std::to_string(e.passes);
            }
            seen += " ";
        }
    } recorder;
    // pan, loop 2 { note 3, sfx 2 (pitch word 0) }, call sub, end; sub: rest 4, return
    const std::vector<uint8_t> bytes =
        image_of({1, 9, LOOP(2), NOTE(3), 11, 0, 0, 2, ENDLOOP, CALL(35), END, REST(4), RETURN});
    const Walk walk = walk_track({bytes, kBase, kStart}, kStart, WalkLimits{}, &recorder);
    EXPECT_EQ(recorder.seen,
              "0:unsounded 0:pass1/2 0:note 3:noise 5:pass2/2 5:note 8:noise 10:call 10:rest "
              "14:return 14:end ");
    EXPECT_EQ(walk.noises, 2U);
    EXPECT_EQ(walk.settings[static_cast<std::size_t>(TrackOpcode::pan)], 1U);
}

TEST(Timeline, OnePassThroughABlock) {
    // block A (16..): loop 2 { wait 3 }, call B, return; block B (26..): note 4, return
    const std::vector<uint8_t> bytes =
        image_of({LOOP(2), WAIT(3), ENDLOOP, CALL(26), RETURN, NOTE(4), RETURN});
    EXPECT_EQ(block_pass({bytes, kBase, kStart}, 16, 26, WalkLimits{}).ticks, 10U);
    EXPECT_EQ(block_pass({bytes, kBase, kStart}, 16, 26, WalkLimits{}).end, WalkEnd::block_end);
    // A block without return or end: its pass ends at its last byte.
    const std::vector<uint8_t> open = image_of({WAIT(3), WAIT(4)});
    EXPECT_EQ(block_pass({open, kBase, kStart}, 16, 19, WalkLimits{}).ticks, 3U);
}

}  // namespace

// The size the music layer gives each opcode's event is the size the decoder reads,
// with a short and a long duration where the opcode carries one.
TEST(Timeline, EventSizesAreThoseTheDecoderReads) {
    for (std::size_t code = 0; code < kTrackOpcodeCount; ++code) {
        for (const uint32_t duration : {3U, 300U}) {
            SCOPED_TRACE(std::to_string(code) + " lasting " + std::to_string(duration));
            const auto opcode = static_cast<TrackOpcode>(code);
            // Operand bytes of 1, a duration written in the place of each possible one.
            std::vector<uint8_t> bytes(16, 1);
            bytes[0] = static_cast<uint8_t>(code);
            const std::size_t first = track_opcodes[code].operands == TrackOperands::duration ? 1
                                      : track_opcodes[code].operands == TrackOperands::event  ? 3
                                                                                              : 4;
            if (duration > 255) {
                bytes[first] = 255;
                bytes[first + 1] = static_cast<uint8_t>(TrackOpcode::wait);
            } else {
                bytes[first] = static_cast<uint8_t>(duration);
            }
            const Expected<MusicEvent, EventFault> event = decode_music_event(bytes, 0);
            ASSERT_TRUE(event);
            EXPECT_EQ(event->size, track_event_size(opcode, duration));
        }
    }
}
