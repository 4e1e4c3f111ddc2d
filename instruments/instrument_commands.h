// The instrument commands, in opcode order, and the layout of what they write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "instruments/instruments.h"
#include "report/reporter.h"
#include "text/command_table.h"
#include "text/reading_loop.h"
#include "text/token_cursor.h"

// An entry's position in the command table is its opcode.
enum class InstrumentOpcode : uint8_t {
    end = 0,
    rest = 1,
    waveform = 2,
    volume = 3,
    frequency = 4,
    loop = 5,
    endloop = 6,
    noteoff = 7,  // moves the note-off position, emits nothing
    tuning = 8,   // sets the record's tuning, emits nothing
};

// Opcodes 0 to 6 stand in scripts; noteoff and tuning never do.
inline constexpr std::size_t kScriptOpcodes = 7;

// One byte of a command's two operands A and B.
enum class OperandByte : uint8_t { a_low, a_high, a_fraction, b_low, b_high, b_fraction };

// What waveform, volume and frequency share: operands A and an optional B whose
// chosen bytes fill a slot of the header, or follow the opcode in the body.
struct HeaderValueLayout {
    InstrumentOpcode opcode;
    std::size_t header_offset;  // where the slot begins in the 14-byte header
    std::size_t size;           // bytes in the slot, and after the opcode in the body
    std::array<OperandByte, 5> bytes;
    std::size_t zero_count;  // operand bytes that must be zero
    std::array<OperandByte, 2> must_be_zero;
};

inline constexpr std::array<HeaderValueLayout, 3> header_value_layouts = {{
    // The second operand comes first in waveform's slot.
    {InstrumentOpcode::waveform,
     2,
     4,
     {OperandByte::b_low, OperandByte::b_high, OperandByte::a_low, OperandByte::a_high},
     2,
     {OperandByte::a_fraction, OperandByte::b_fraction}},
    // B's high byte is not kept.
    {InstrumentOpcode::volume,
     6,
     3,
     {OperandByte::a_low, OperandByte::b_low, OperandByte::b_fraction},
     2,
     {OperandByte::a_high, OperandByte::a_fraction}},
    {InstrumentOpcode::frequency,
     9,
     5,
     {OperandByte::a_low, OperandByte::a_high, OperandByte::b_low, OperandByte::b_high,
      OperandByte::b_fraction},
     1,
     {OperandByte::a_fraction}},
}};

// The layout of waveform, volume or frequency; none for another opcode.
constexpr const HeaderValueLayout* header_value_layout(InstrumentOpcode opcode) {
    for (const HeaderValueLayout& layout : header_value_layouts) {
        if (layout.opcode == opcode) {
            return &layout;
        }
    }
    return nullptr;
}

// Bytes after each script opcode, indexed by opcode.
inline constexpr std::array<std::size_t, kScriptOpcodes> instrument_operand_bytes = {
    0,                             // end
    1,                             // rest: the count
    header_value_layouts[0].size,  // waveform
    header_value_layouts[1].size,  // volume
    header_value_layouts[2].size,  // frequency
    1,                             // loop: the count's low byte
    0,                             // endloop
};

// The places of the open definition's loops that no endloop has closed yet, kept
// for the loop warning only.
struct OpenLoops {
    std::vector<SourcePlace> places;
};

// What an instrument command works with besides the open definition.
struct InstrumentCommandContext {
    TokenCursor& cursor;
    const ReadingPlace& place;  // where the line is, for the messages about it
    Reporter& reporter;
    OpenLoops& loops;
};

// False after the handler reported its failure (a missing or unparsable operand reports nothing).
using InstrumentHandler = bool (*)(InstrumentCommandContext&, ReaderState, Instrument&);

extern const CommandTable<InstrumentHandler> instrument_commands;
