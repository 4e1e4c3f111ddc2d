// The timeline of a track: its events walked from a block of a music image as the
// driver plays them, in ticks. Loops play their body again (a count of 0 plays it
// 256 times), `break` leaves the innermost loop on its last pass, a call plays the
// called block until its `return`, `end` ends the track, and a block without `end`
// or `return` runs on into the bytes after it. The walk is bounded: by a tick, by a
// number of events, and by how deep calls and loops nest.
//
//     const MusicImage song{image, base, music_from};
//     const Walk walk = walk_track(song, main_offset, WalkLimits{}, &visitor);
//     if (walk.end == WalkEnd::fault) { ... walk.fault, walk.fault_at ... }
//
// `block_pass_ticks` gives the ticks one pass through a block takes, for listings and
// for editors that show them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "music/music_events.h"

// The bytes the walker reads: a whole .mus image, loaded at `base`. Calls may
// target offsets from `music_from` (the first byte after the header and the
// instrument tables) to the image's end.
struct MusicImage {
    std::span<const uint8_t> bytes;
    uint16_t base = 0;
    std::size_t music_from = 0;
};

// Calls nest at most this deep, and at most this many loops are open at once.
inline constexpr std::size_t kMaxCallDepth = 16;
inline constexpr std::size_t kMaxOpenLoops = 16;
// The events a walk follows unless told otherwise: far more than any song plays
// before its end, few enough that a song of endless loops ends in a moment.
inline constexpr uint64_t kDefaultEventBudget = uint64_t{1} << 24;

struct WalkLimits {
    uint64_t ticks = UINT64_MAX;  // the walk stops once this tick is reached
    uint64_t events = kDefaultEventBudget;
};

// How a walk ended.
enum class WalkEnd {
    end,         // an `end` event
    past_image,  // the track ran past the image's last byte
    block_end,   // one pass through a block: its last byte, or its own `return`
    length_cut,  // the tick of `WalkLimits::ticks` was reached
    fault,       // an event the walk can't follow: see `WalkFault`
};

enum class WalkFault {
    none,
    unknown_opcode,  // a byte that is no track opcode where an event begins
    cut_off,         // the image ends inside an event
    call_outside,    // a call's address lies outside the music data
    calls_too_deep,  // a call nests deeper than kMaxCallDepth
    loops_too_deep,  // a loop opens while kMaxOpenLoops are open
    stray_endloop,   // an endloop with no loop open in its block
    stray_return,    // a return with no call to return to
    event_budget,    // more events than WalkLimits::events
};

// What happens at a tick of the timeline, as a visitor is told.
struct TimelineEvent {
    enum class Kind {
        note,       // a note event: `pitch` is its timer setting
        noise,      // an event whose pitch word no note gives (an sfx event)
        rest,       // a note-off rest: the sounding note ends, ticks pass in silence
        wait,       // ticks pass; a sounding note goes on
        loop_pass,  // a pass of a loop begins: `pass` of `passes`
        call,       // `target` is the called block's offset
        return_,
        end,
        unsounded,  // a setting (priority, pan, pitch, sample): the preview does not sound it
    };
    Kind kind = Kind::end;
    uint64_t tick = 0;
    uint32_t ticks = 0;      // what a note, noise, rest or wait lasts
    std::size_t offset = 0;  // the event's offset in the image
    std::size_t block = 0;   // the offset the block being played was entered at
    MusicEvent event;        // the event as read
    uint8_t instrument = 0;  // the instrument a note or noise sounds with
    uint16_t pitch = 0;      // the pitch word of a note or noise
    uint32_t pass = 0;       // a loop pass
    uint32_t passes = 0;
    std::size_t target = 0;  // a call's target offset
};

class TimelineVisitor {
  public:
    virtual ~TimelineVisitor() = default;
    virtual void on_event(const TimelineEvent& event) = 0;
};

// What a walk found.
struct Walk {
    WalkEnd end = WalkEnd::end;
    uint64_t ticks = 0;  // where the walk ended (at most WalkLimits::ticks)
    WalkFault fault = WalkFault::none;
    std::size_t fault_at = 0;     // the offset of the event at fault
    std::size_t fault_block = 0;  // the offset the block at fault was entered at (a call's target)
    std::size_t ran_from = 0;     // past_image: the offset the block that ran off was entered at
    uint64_t notes = 0;
    uint64_t noises = 0;
    uint64_t rests = 0;  // note-off rests
    uint64_t loop_passes = 0;
    uint64_t calls = 0;
    std::array<uint64_t, kTrackOpcodeCount> settings{};  // events not sounded, by opcode
    uint64_t events = 0;  // the events followed, against WalkLimits::events
};

// Whether a pitch word is one a note gives: a timer setting from 1 to 1023, not 255.
inline bool is_note_pitch(uint16_t word) {
    return word != 0 && word != 255 && word <= 1023;
}

// Walks a track from the block at `start` until it ends; tells `visitor` (when given)
// every event in the order played.
Walk walk_track(const MusicImage& image, std::size_t start, const WalkLimits& limits,
                TimelineVisitor* visitor = nullptr);

// One pass through the block from `start` to `end` (its last byte's successor): its
// loops and calls followed, until its own `return`, its `end` or its last byte.
Walk block_pass(const MusicImage& image, std::size_t start, std::size_t end,
                const WalkLimits& limits);
