// Instrument scripts read back: the 14-byte header and the body statements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bvxdis/disassembler.h"

struct Statement {
    std::size_t offset = 0;  // within the script
    std::size_t size = 0;    // bytes, opcode included
    std::string text;        // as a source line
};

// One of the header values, as the header command that sets it.
struct HeaderValue {
    std::string command;
    bool set = false;  // false when all its bytes are zero, as if no command set it
};

struct DecodedScript {
    std::size_t note_off = 0;         // offset of the note-off position within the script
    std::vector<HeaderValue> header;  // waveform, volume, frequency
    std::vector<Statement> body;
    std::size_t length = 0;
};

// Decodes the script of `length` bytes at `offset` of `file`, laid out at `address`.
// Body decoding stops at `length`. When the script's end is not known, `run_to` lets
// the last statement run past `length` up to that file offset, and the decoded
// length grows to cover it.
Decoded<DecodedScript> decode_script(const std::vector<uint8_t>& file, std::size_t offset,
                                     std::size_t length, uint32_t address,
                                     std::optional<std::size_t> run_to = std::nullopt);

// A script as listing lines: header values, then each statement with its address
// and bytes; the note-off position is marked.
std::string script_listing(const std::vector<uint8_t>& file, std::size_t offset,
                           const DecodedScript& script, uint32_t address);
