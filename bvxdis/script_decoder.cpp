#include "bvxdis/script_decoder.h"

#include "bvxdis/disassembler.h"
#include "bvxdis/operand_text.h"
#include "instruments/instrument_commands.h"

namespace {

std::string command_name(InstrumentOpcode opcode) {
    return std::string(instrument_commands[static_cast<std::size_t>(opcode)].long_name);
}

// The operands of waveform, volume or frequency, in the order the source writes them.
std::string operands_text(InstrumentOpcode opcode, const uint8_t* b) {
    switch (opcode) {
        case InstrumentOpcode::waveform:
            return whole_text(b[2], b[3]) + ", " + whole_text(b[0], b[1]);
        case InstrumentOpcode::volume:
            // The high byte of the second value is not stored; its sign follows the low byte.
            return std::to_string(b[0]) + ", " +
                   fraction_text(b[1] >= 0x80 ? 0xFF : 0x00, b[1], b[2]);
        case InstrumentOpcode::frequency:
            return whole_text(b[0], b[1]) + ", " + fraction_text(b[3], b[2], b[4]);
        default:
            return std::to_string(b[0]);
    }
}

Statement decode_statement(const std::vector<uint8_t>& file, std::size_t at,
                           std::size_t script_offset, std::size_t end) {
    const uint8_t opcode = file[at];
    const int operands =
        opcode < instrument_commands.size() ? instrument_commands[opcode].body_operand_bytes : -1;
    if (operands < 0) {
        throw DisassemblyError("unknown instrument opcode " + std::to_string(opcode), at);
    }
    const std::size_t size = 1 + static_cast<std::size_t>(operands);
    if (at + size > end) {
        throw DisassemblyError("command cut off by the end of its script", at);
    }
    Statement statement;
    statement.offset = at - script_offset;
    statement.size = size;
    const auto op = static_cast<InstrumentOpcode>(opcode);
    statement.text = command_name(op);
    if (operands > 0) {
        statement.text += " " + operands_text(op, &file[at + 1]);
    }
    return statement;
}

void decode_header(const uint8_t* script, DecodedScript& decoded) {
    const struct {
        InstrumentOpcode opcode;
        std::size_t at;
        std::size_t size;
    } fields[] = {{InstrumentOpcode::waveform, 2, 4},
                  {InstrumentOpcode::volume, 6, 3},
                  {InstrumentOpcode::frequency, 9, 5}};
    for (const auto& field : fields) {
        bool zero = true;
        for (std::size_t i = 0; i < field.size; ++i) {
            zero = zero && script[field.at + i] == 0;
        }
        decoded.header.push_back(
            {command_name(field.opcode) + " " + operands_text(field.opcode, script + field.at),
             !zero});
    }
}

}  // namespace

DecodedScript decode_script(const std::vector<uint8_t>& file, std::size_t offset,
                            std::size_t length, uint32_t address,
                            std::optional<std::size_t> run_to) {
    constexpr std::size_t kHeader = 14;
    if (length < kHeader || offset + length > file.size()) {
        throw DisassemblyError("instrument script shorter than its 14-byte header", offset);
    }
    DecodedScript decoded;
    const uint32_t note_off_address = file[offset] | (file[offset + 1] << 8);
    decoded.note_off = (note_off_address - address) & 0xFFFF;
    decode_header(&file[offset], decoded);
    std::size_t at = offset + kHeader;
    const std::size_t end = run_to.value_or(offset + length);
    while (at < offset + length) {
        decoded.body.push_back(decode_statement(file, at, offset, end));
        at += decoded.body.back().size;
    }
    decoded.length = at - offset;
    bool on_boundary = decoded.note_off == decoded.length;
    for (const Statement& statement : decoded.body) {
        on_boundary = on_boundary || statement.offset == decoded.note_off;
    }
    if (decoded.note_off < kHeader || !on_boundary) {
        throw DisassemblyError("note-off address not at a command of its script", offset);
    }
    return decoded;
}

std::string script_listing(const std::vector<uint8_t>& file, std::size_t offset,
                           const DecodedScript& script, uint32_t address) {
    std::string text = "  header:";
    for (const HeaderValue& value : script.header) {
        text += "  " + value.command;
    }
    text += "\n";
    const auto line = [&](std::size_t at, std::size_t size, const std::string& statement) {
        std::string bytes = bytes_text(file.data() + offset + at, size);
        bytes.resize(std::max<std::size_t>(bytes.size(), 17), ' ');
        return "  " + address_text(address + static_cast<uint32_t>(at)) + "  " + bytes + "  " +
               statement + "\n";
    };
    bool marked = false;
    for (const Statement& statement : script.body) {
        if (statement.offset == script.note_off) {
            text += line(statement.offset, 0, "noteoff        ; note-off position");
            marked = true;
        }
        text += line(statement.offset, statement.size, statement.text);
    }
    if (!marked) {
        text += line(script.note_off, 0, "noteoff        ; note-off position");
    }
    return text;
}
