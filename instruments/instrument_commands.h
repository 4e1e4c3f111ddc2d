// The nine instrument commands, in opcode order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "driver/console.h"
#include "instruments/instruments.h"
#include "instruments/token_cursor.h"

enum class ReaderState { outside, header, body };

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

struct InstrumentCommandContext {
    TokenCursor& cursor;
    Console& console;
};

using InstrumentHandler = int (*)(InstrumentCommandContext&, ReaderState, Instrument&);

struct InstrumentCommand {
    std::string_view long_name;
    std::string_view short_name;
    InstrumentHandler handler;
    int body_operand_bytes;  // bytes after the opcode in a body; -1: the command emits none
};

extern const std::array<InstrumentCommand, 9> instrument_commands;

// The command whose long or short name is `token`, searched from the last entry; or none.
const InstrumentCommand* find_instrument_command(std::string_view token);
