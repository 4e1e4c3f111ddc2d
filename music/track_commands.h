// The track commands and the track opcodes they write.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "music/music.h"
#include "text/command_table.h"

enum class TrackOpcode : uint8_t {
    priority = 0,  // also `end`, with the value 0
    pan = 1,
    select_instrument = 2,  // instrument index, then a note or sfx event
    note_off_rest = 3,      // a rest right after a note: duration bytes
    pitch = 4,
    loop = 5,
    endloop = 6,
    wait = 7,  // 16-bit duration; also the tail of a long duration
    sample = 8,
    call = 9,
    return_ = 10,
    same_instrument = 11,  // a note or sfx event for the instrument already sent
    break_ = 12,
};

// What follows each opcode in a music block.
enum class TrackOperands {
    none,
    byte,              // one value byte
    word,              // two bytes, low first: a duration, or a call's address
    pitch,             // low, high, fraction
    duration,          // the duration bytes: one byte, or 255, the wait opcode and two bytes
    event,             // two pitch bytes, then the duration bytes
    instrument_event,  // the instrument index, then an event
};

// What an opcode does as the driver plays the track: how time passes and where play goes.
enum class TrackFlow {
    setting,  // sets a value, takes no time and sounds nothing (priority 0 is `end`)
    event,    // a note or sfx event: its duration passes
    rest,     // a note-off rest: its duration passes in silence
    wait,     // its word passes; a sounding note goes on
    loop,     // a loop opens: its byte counts the passes, 0 for 256
    endloop,  // back to the loop's body until its last pass
    break_,   // on its loop's last pass, on after the loop's endloop
    call,     // plays the block at its word until that block's return
    return_,  // back after the call
};

struct TrackOpcodeInfo {
    std::string_view keyword;  // the source keyword that writes the opcode
    TrackOperands operands;
    TrackFlow flow;
};

// How many opcodes there are: the last is break_.
inline constexpr std::size_t kTrackOpcodeCount = static_cast<std::size_t>(TrackOpcode::break_) + 1;

// Indexed by opcode, for anything that reads music blocks back.
extern const std::array<TrackOpcodeInfo, kTrackOpcodeCount> track_opcodes;

// False after the handler reported its failure (a missing or unparsable operand reports nothing).
using TrackHandler = bool (*)(MusicContext&, MusicBlock&);

extern const CommandTable<TrackHandler> track_commands;

// Opcode 2 and the instrument index, or 11 once the instrument has been sent in this block.
void emit_instrument_select(MusicContext& context, MusicBlock& block);

// A duration as one byte, or from 256 on as 255, the wait opcode and the remainder.
void emit_duration(MusicBlock& block, uint16_t duration);

// The bytes `emit_duration` writes for a duration.
constexpr std::size_t duration_size(uint32_t duration) {
    return duration <= 255 ? 1 : 4;
}

// The bytes an event of the opcode takes in a music block, its opcode included;
// `duration` for the opcodes whose operands hold one.
std::size_t track_event_size(TrackOpcode opcode, uint32_t duration = 0);
