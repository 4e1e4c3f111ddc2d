#include "instruments/instrument_commands.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "report/messages.h"
#include "text/operand.h"
#include "text/reading_warnings.h"

namespace {

// The next token read as an operand; none when it is missing or does not parse.
// `token` becomes the token read, for the warnings about its value.
std::optional<Operand> required_operand(InstrumentCommandContext& ctx, std::string_view& token) {
    const std::optional<std::string_view> next = ctx.cursor.next_token();
    if (!next) {
        return std::nullopt;
    }
    token = *next;
    return read_operand(token, ctx.reporter, ctx.place);
}

// The next token, whatever it is, read as an operand; all zero without a token.
std::optional<Operand> optional_operand(InstrumentCommandContext& ctx, std::string_view& token) {
    const std::optional<std::string_view> next = ctx.cursor.next_token();
    if (!next) {
        return Operand{};
    }
    token = *next;
    return read_operand(token, ctx.reporter, ctx.place);
}

// Fails with `message` about the value `token`.
bool fail_with(InstrumentCommandContext& ctx, const Message& message, std::string_view token,
               std::initializer_list<std::string_view> values) {
    ctx.reporter.report(ctx.place.at(token), message, values);
    return false;
}

// Fails with `message` about the command itself, the line's first word.
bool fail_command(InstrumentCommandContext& ctx, const Message& message,
                  std::initializer_list<std::string_view> values) {
    ctx.reporter.report(ctx.place.line_start(), message, values);
    return false;
}

std::string_view command_name(InstrumentOpcode opcode) {
    return instrument_commands[static_cast<std::size_t>(opcode)].long_name;
}

// The value of a whole count, 0 to 255, that is none: out of range, or with a fraction.
bool fail_small_count(InstrumentCommandContext& ctx, const Operand& count, std::string_view token,
                      InstrumentOpcode opcode) {
    if (count.fraction != 0) {
        return fail_with(ctx, msg::count_fraction, token, {token});
    }
    return fail_with(ctx, msg::operand_out_of_range, token,
                     {token, command_name(opcode), msg::kRangeByte});
}

void emit_opcode(Instrument& instrument, InstrumentOpcode opcode) {
    emit_instrument_byte(instrument, static_cast<uint8_t>(opcode));
}

// The six bytes of A and B, indexed by OperandByte.
std::array<uint8_t, 6> operand_bytes(const Operand& a, const Operand& b) {
    return {a.low, a.high, a.fraction, b.low, b.high, b.fraction};
}

uint8_t byte_of(const std::array<uint8_t, 6>& bytes, OperandByte which) {
    return bytes[static_cast<std::size_t>(which)];
}

// Whether the command's layout puts byte `which` of its operands into the script.
bool keeps(const HeaderValueLayout& layout, OperandByte which) {
    for (std::size_t i = 0; i < layout.size; ++i) {
        if (layout.bytes[i] == which) {
            return true;
        }
    }
    return false;
}

// waveform, volume and frequency: A and an optional B, range-tested, then placed in
// the header slot or after the opcode in the body, as the command's layout says.
bool place_header_value(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument,
                        const HeaderValueLayout& layout) {
    std::string_view a_token;
    const std::optional<Operand> a = required_operand(ctx, a_token);
    if (!a) {
        return false;
    }
    std::string_view b_token;
    const std::optional<Operand> b = optional_operand(ctx, b_token);
    if (!b) {
        return false;
    }
    const std::array<uint8_t, 6> bytes = operand_bytes(*a, *b);
    for (std::size_t i = 0; i < layout.zero_count; ++i) {
        const OperandByte which = layout.must_be_zero[i];
        if (byte_of(bytes, which) != 0) {
            const bool of_a = which <= OperandByte::a_fraction;
            const std::string_view token = of_a ? a_token : b_token;
            // Of A, volume keeps the low byte alone; every other byte tested is a fraction.
            if (which == OperandByte::a_high) {
                return fail_with(ctx, msg::volume_out_of_range, token, {token});
            }
            return fail_with(ctx, msg::value_fraction, token, {command_name(layout.opcode), token});
        }
    }
    if (ctx.reporter.warns(Warning::fraction)) {
        if (keeps(layout, OperandByte::a_fraction)) {
            warn_if_tenths(ctx.reporter, ctx.place, a_token, *a);
        }
        if (keeps(layout, OperandByte::b_fraction)) {
            warn_if_tenths(ctx.reporter, ctx.place, b_token, *b);
        }
    }
    // B keeps its low byte only, which holds -128 to 255 whole.
    if (layout.opcode == InstrumentOpcode::volume && b->high != 0) {
        warn_cut_to_byte(ctx.reporter, ctx.place, msg::volume_b_cut, b_token,
                         static_cast<int16_t>(b->word()), -128);
    }
    if (state == ReaderState::header) {
        for (std::size_t i = 0; i < layout.size; ++i) {
            instrument.script[layout.header_offset + i] = byte_of(bytes, layout.bytes[i]);
        }
        return true;
    }
    emit_opcode(instrument, layout.opcode);
    for (std::size_t i = 0; i < layout.size; ++i) {
        emit_instrument_byte(instrument, byte_of(bytes, layout.bytes[i]));
    }
    return true;
}

template <InstrumentOpcode kOpcode>
bool do_header_value(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    return place_header_value(ctx, state, instrument, *header_value_layout(kOpcode));
}

bool do_end(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_command(ctx, msg::end_in_header, {instrument.name});
    }
    emit_opcode(instrument, InstrumentOpcode::end);
    return true;
}

bool do_rest(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_command(ctx, msg::rest_in_header, {instrument.name});
    }
    std::string_view token;
    const std::optional<Operand> count = required_operand(ctx, token);
    if (!count) {
        return false;
    }
    if (count->high != 0 || count->fraction != 0) {
        return fail_small_count(ctx, *count, token, InstrumentOpcode::rest);
    }
    emit_opcode(instrument, InstrumentOpcode::rest);
    emit_instrument_byte(instrument, count->low);
    return true;
}

bool do_loop(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    // The count is read before the state is tested, so a bad count fails quietly in the header.
    std::string_view token;
    const std::optional<Operand> count = required_operand(ctx, token);
    if (!count) {
        return false;
    }
    if (count->fraction != 0) {
        return fail_with(ctx, msg::count_fraction, token, {token});
    }
    if (state == ReaderState::header) {
        return fail_command(ctx, msg::loop_in_header,
                            {command_name(InstrumentOpcode::loop), instrument.name});
    }
    if (count->high != 0) {
        warn_cut_to_byte(ctx.reporter, ctx.place, msg::loop_count_cut, token, count->word());
    }
    if (ctx.reporter.warns(Warning::loop)) {
        ctx.loops.places.push_back(ctx.place.line_start());
    }
    emit_opcode(instrument, InstrumentOpcode::loop);
    emit_instrument_byte(instrument, count->low);
    return true;
}

bool do_endloop(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_command(ctx, msg::loop_in_header,
                            {command_name(InstrumentOpcode::endloop), instrument.name});
    }
    if (ctx.reporter.warns(Warning::loop)) {
        if (ctx.loops.places.empty()) {
            ctx.reporter.report(ctx.place.here(), msg::endloop_without_loop, {instrument.name});
        } else {
            ctx.loops.places.pop_back();
        }
    }
    emit_opcode(instrument, InstrumentOpcode::endloop);
    return true;
}

bool do_noteoff(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_command(ctx, msg::note_end_in_header, {instrument.name});
    }
    instrument.note_off = instrument.length();
    return true;
}

// A real number from the start of the token, as "%lf" reads one; none without a number.
// What follows the number is reported as passed over.
std::optional<double> read_real(std::string_view token, const InstrumentCommandContext& ctx) {
    const std::string text(token);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return std::nullopt;
    }
    warn_ignored_characters(ctx.reporter, ctx.place, token,
                            static_cast<std::size_t>(end - text.c_str()));
    return value;
}

bool do_tuning(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    const std::optional<std::string_view> token = ctx.cursor.next_token();
    const std::optional<double> value = token ? read_real(*token, ctx) : std::nullopt;
    if (!value) {
        return false;
    }
    // NaN and the infinities would make every note's timer setting meaningless.
    if (!std::isfinite(*value) || *value < 0) {
        return fail_with(ctx, msg::operand_out_of_range, *token,
                         {*token, command_name(InstrumentOpcode::tuning), msg::kRangeTuning});
    }
    if (state == ReaderState::body) {
        return fail_command(ctx, msg::tuning_in_body, {instrument.name});
    }
    instrument.tuning = *value;
    return true;
}

}  // namespace

const CommandTable<InstrumentHandler> instrument_commands{
    std::to_array<Command<InstrumentHandler>>({
        {"end", "e", do_end},
        {"rest", "r", do_rest, msg::kTakesSmallCount},
        {"waveform", "w", do_header_value<InstrumentOpcode::waveform>, msg::kTakesTwoNumbers},
        {"volume", "v", do_header_value<InstrumentOpcode::volume>, msg::kTakesTwoNumbers},
        {"frequency", "f", do_header_value<InstrumentOpcode::frequency>, msg::kTakesTwoNumbers},
        {"loop", "l", do_loop, msg::kTakesCount},
        {"endloop", "el", do_endloop},
        {"noteoff", "n", do_noteoff},
        {"tuning", "t", do_tuning, msg::kTakesReal},
    })};
