/*
 * Turns the bytes of one script into the commands that would produce them, and those commands into
 * listing lines. decode_script reads the header values, then steps through the body, where the
 * size of each statement gives the place of the next. The note-off position is kept as an offset
 * and not as a statement, so code that prints the body has to put it back in its place. One
 * statement that can't be decoded fails the whole script.
 */
#include "bvxdis/script_decoder.h"

#include <array>

#include "bvxdis/messages.h"
#include "bvxdis/operand_text.h"
#include "instruments/instrument_commands.h"
#include "text/hex_text.h"

namespace {

std::string command_name(InstrumentOpcode opcode) {
    return std::string(instrument_commands[static_cast<std::size_t>(opcode)].long_name);
}

// The operands of waveform, volume or frequency, gathered back from the bytes the
// command's layout placed, in the order the source writes them.
std::string operands_text(const HeaderValueLayout& layout, const uint8_t* bytes) {
    // A byte the layout doesn't store stays zero in `value`; `stored` is what tells it from a real
    // zero.
    std::array<uint8_t, 6> value{};
    std::array<bool, 6> stored{};
    for (std::size_t i = 0; i < layout.size; ++i) {
        const auto which = static_cast<std::size_t>(layout.bytes[i]);
        value[which] = bytes[i];
        stored[which] = true;
    }
    const auto at = [&](OperandByte which) { return value[static_cast<std::size_t>(which)]; };
    const auto kept = [&](OperandByte which) { return stored[static_cast<std::size_t>(which)]; };
    std::string b;
    if (!kept(OperandByte::b_fraction)) {
        b = whole_text(at(OperandByte::b_low), at(OperandByte::b_high));
    } else {
        // A high byte that is not kept follows the sign of the low byte.
        const uint8_t high = kept(OperandByte::b_high)        ? at(OperandByte::b_high)
                             : at(OperandByte::b_low) >= 0x80 ? 0xFF
                                                              : 0x00;
        // With no high byte kept, low FF and fraction C0 become FF FF C0 and read "-0.64"; a zero
        // high byte would give "255.192".
        b = fraction_text(at(OperandByte::b_low), high, at(OperandByte::b_fraction));
    }
    return whole_text(at(OperandByte::a_low), at(OperandByte::a_high)) + ", " + b;
}

Decoded<Statement> decode_statement(const std::vector<uint8_t>& file, std::size_t at,
                                    std::size_t script_offset, std::size_t end) {
    // The caller has to keep `at` inside the file, since the opcode is read before a bound is
    // checked.
    const uint8_t opcode = file[at];
    if (opcode >= kScriptOpcodes) {
        return decode_failure(dis_msg::unknown_instrument_opcode, at, {std::to_string(opcode)});
    }
    const std::size_t operands = instrument_operand_bytes[opcode];
    const std::size_t size = 1 + operands;
    if (at + size > end) {
        return decode_failure(dis_msg::command_cut_off, at);
    }
    Statement statement;
    statement.offset = at - script_offset;
    statement.size = size;
    const auto op = static_cast<InstrumentOpcode>(opcode);
    statement.text = command_name(op);
    if (const HeaderValueLayout* layout = header_value_layout(op)) {
        statement.text += " " + operands_text(*layout, &file[at + 1]);
    } else if (operands > 0) {
        statement.text += " " + std::to_string(file[at + 1]);
    }
    return statement;
}

// Text is made for zero values too: the listing shows them, while the rebuilt source uses `set` to
// leave them out.
void decode_header(const uint8_t* script, DecodedScript& decoded) {
    for (const HeaderValueLayout& layout : header_value_layouts) {
        const uint8_t* slot = script + layout.header_offset;
        bool zero = true;
        for (std::size_t i = 0; i < layout.size; ++i) {
            zero = zero && slot[i] == 0;
        }
        decoded.header.push_back(
            {command_name(layout.opcode) + " " + operands_text(layout, slot), !zero});
    }
}

}  // namespace

Decoded<DecodedScript> decode_script(const std::vector<uint8_t>& file, std::size_t offset,
                                     std::size_t length, uint32_t address,
                                     std::optional<std::size_t> run_to) {
    constexpr auto kHeader = static_cast<std::size_t>(kInstrumentHeaderSize);
    if (length < kHeader || offset + length > file.size()) {
        return decode_failure(dis_msg::script_too_short, offset);
    }
    DecodedScript decoded;
    const uint32_t note_off_address = word_at(file, offset + kNoteOffAddress);
    // The mask lets a script cross the top of the address space: address FFF0 with note-off at
    // 0002 gives 0012, offset 18.
    decoded.note_off = (note_off_address - address) & 0xFFFF;
    decode_header(&file[offset], decoded);
    std::size_t at = offset + kHeader;
    // `run_to` has to lie within the file, as it is then the only bound on the last statement's
    // operands.
    const std::size_t end = run_to.value_or(offset + length);
    // The test is on where a statement starts, so only the last one can run past `length`, and no
    // further than `end`.
    while (at < offset + length) {
        Decoded<Statement> statement = decode_statement(file, at, offset, end);
        if (!statement) {
            return Unexpected{statement.error()};
        }
        at += statement->size;
        decoded.body.push_back(std::move(*statement));
    }
    decoded.length = at - offset;
    // Note-off must fall at the start of a statement or right after the last one. An offset inside
    // an operand matches neither, and the printing code would have no place for it.
    bool on_boundary = decoded.note_off == decoded.length;
    for (const Statement& statement : decoded.body) {
        on_boundary = on_boundary || statement.offset == decoded.note_off;
    }
    if (decoded.note_off < kHeader || !on_boundary) {
        return decode_failure(dis_msg::note_off_misplaced, offset);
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
        // Pads short rows so that the statements line up; a longer row is kept whole.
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
    // decode_script allows only one other place, right after the last statement.
    if (!marked) {
        text += line(script.note_off, 0, "noteoff        ; note-off position");
    }
    return text;
}
