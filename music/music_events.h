// One event of a music block read back from its bytes: the opcode, its operands and
// the bytes it takes. The disassembler lists events with it and the timeline walker
// plays them, so both read a block the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "music/track_commands.h"
#include "report/expected.h"

// Why no event could be read at an offset.
enum class EventFault {
    unknown_opcode,  // the byte there is no track opcode
    cut_off,         // the bytes end inside the event
};

struct MusicEvent {
    TrackOpcode opcode = TrackOpcode::priority;
    std::size_t size = 1;   // bytes, the opcode's included
    uint8_t value = 0;      // a byte operand; the instrument index of a select_instrument event
    uint16_t word = 0;      // a word operand (a wait, a call's address); an event's pitch word
    uint8_t fraction = 0;   // the fraction byte of `pitch` (its word holds low and high)
    uint32_t duration = 0;  // an event's or a note-off rest's duration, a long one as one sum
    bool long_duration = false;  // the duration was written as 255, the wait opcode and the rest

    // Opcode 0 with the value 0: what `end` writes.
    bool is_end() const { return opcode == TrackOpcode::priority && value == 0; }
    // A note or sfx event: a pitch word and a duration.
    bool is_sounding_event() const {
        return track_opcodes[static_cast<std::size_t>(opcode)].flow == TrackFlow::event;
    }
};

// The event at `at` of `bytes` (at < bytes.size()). A duration of 255 followed by the
// wait opcode and its two bytes is one long duration, the sum of both.
Expected<MusicEvent, EventFault> decode_music_event(std::span<const uint8_t> bytes, std::size_t at);
