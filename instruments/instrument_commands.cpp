#include "instruments/instrument_commands.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "driver/driver.h"

namespace {

constexpr std::string_view kOutOfRange = "Error- Operand out of range.\n";

// Header offsets of the values that waveform, volume and frequency set.
constexpr std::size_t kWaveformOffset = 2;
constexpr std::size_t kVolumeOffset = 6;
constexpr std::size_t kFrequencyOffset = 9;

// The next token read as an operand; none when it is missing or does not parse.
std::optional<Operand> required_operand(TokenCursor& cursor) {
    const std::optional<std::string_view> token = cursor.next_token();
    Operand operand;
    if (!token || parse_operand(*token, operand) != 0) {
        return std::nullopt;
    }
    return operand;
}

// The next token, whatever it is, read as an operand; all zero without a token.
std::optional<Operand> optional_operand(TokenCursor& cursor) {
    const std::optional<std::string_view> token = cursor.next_token();
    Operand operand;
    if (token && parse_operand(*token, operand) != 0) {
        return std::nullopt;
    }
    return operand;
}

int fail_with(Console& console, std::string_view message) {
    console.error(message);
    return -1;
}

// In the body the bytes follow the opcode; in the header they overwrite the command's slot.
template <std::size_t N>
int place_bytes(ReaderState state, Instrument& instrument, InstrumentOpcode opcode,
                std::size_t header_offset, const std::array<uint8_t, N>& bytes) {
    if (state == ReaderState::header) {
        for (std::size_t i = 0; i < N; ++i) {
            instrument.script[header_offset + i] = bytes[i];
        }
        return 0;
    }
    if (emit_instrument_byte(instrument, static_cast<uint8_t>(opcode)) != 0) {
        return -1;
    }
    for (const uint8_t byte : bytes) {
        if (emit_instrument_byte(instrument, byte) != 0) {
            return -1;
        }
    }
    return 0;
}

int do_end(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_with(ctx.console, "Error- Can't END in instrument header.\n");
    }
    return emit_instrument_byte(instrument, static_cast<uint8_t>(InstrumentOpcode::end));
}

int do_rest(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_with(ctx.console, "Error- Can't REST in instrument header.\n");
    }
    const std::optional<Operand> count = required_operand(ctx.cursor);
    if (!count) {
        return -1;
    }
    if (count->high != 0 || count->fraction != 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    return place_bytes(state, instrument, InstrumentOpcode::rest, 0,
                       std::array<uint8_t, 1>{count->low});
}

int do_waveform(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    const std::optional<Operand> a = required_operand(ctx.cursor);
    if (!a) {
        return -1;
    }
    const std::optional<Operand> b = optional_operand(ctx.cursor);
    if (!b) {
        return -1;
    }
    if (a->fraction != 0 || b->fraction != 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    return place_bytes(state, instrument, InstrumentOpcode::waveform, kWaveformOffset,
                       std::array<uint8_t, 4>{b->low, b->high, a->low, a->high});
}

int do_volume(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    const std::optional<Operand> a = required_operand(ctx.cursor);
    if (!a) {
        return -1;
    }
    const std::optional<Operand> b = optional_operand(ctx.cursor);
    if (!b) {
        return -1;
    }
    if (a->high != 0 || a->fraction != 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    return place_bytes(state, instrument, InstrumentOpcode::volume, kVolumeOffset,
                       std::array<uint8_t, 3>{a->low, b->low, b->fraction});
}

int do_frequency(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    const std::optional<Operand> a = required_operand(ctx.cursor);
    if (!a) {
        return -1;
    }
    const std::optional<Operand> b = optional_operand(ctx.cursor);
    if (!b) {
        return -1;
    }
    if (a->fraction != 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    return place_bytes(state, instrument, InstrumentOpcode::frequency, kFrequencyOffset,
                       std::array<uint8_t, 5>{a->low, a->high, b->low, b->high, b->fraction});
}

int do_loop(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    // The count is read before the state is tested, so a bad count fails quietly in the header.
    const std::optional<Operand> count = required_operand(ctx.cursor);
    if (!count) {
        return -1;
    }
    if (count->fraction != 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    if (state == ReaderState::header) {
        return fail_with(ctx.console, "Error- Can't LOOP in instrument header.\n");
    }
    return place_bytes(state, instrument, InstrumentOpcode::loop, 0,
                       std::array<uint8_t, 1>{count->low});
}

int do_endloop(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_with(ctx.console, "Error- Can't LOOP in instrument header.\n");
    }
    return emit_instrument_byte(instrument, static_cast<uint8_t>(InstrumentOpcode::endloop));
}

int do_noteoff(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    if (state == ReaderState::header) {
        return fail_with(ctx.console, "Error- Can't set NOTE END in instrument header.\n");
    }
    instrument.note_off = instrument.length();
    return 0;
}

// A real number from the start of the token, as "%lf" reads one; none without a number.
std::optional<double> read_real(std::string_view token) {
    const std::string text(token);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) {
        return std::nullopt;
    }
    return value;
}

int do_tuning(InstrumentCommandContext& ctx, ReaderState state, Instrument& instrument) {
    const std::optional<std::string_view> token = ctx.cursor.next_token();
    if (!token) {
        return -1;
    }
    const std::optional<double> value = read_real(*token);
    if (!value) {
        return -1;
    }
    if (*value < 0) {
        return fail_with(ctx.console, kOutOfRange);
    }
    if (state == ReaderState::body) {
        return fail_with(ctx.console, "Error- Can only set TUNING in instrument header.\n");
    }
    instrument.tuning = *value;
    return 0;
}

}  // namespace

const std::array<InstrumentCommand, 9> instrument_commands = {{
    {"end", "e", do_end, 0},
    {"rest", "r", do_rest, 1},
    {"waveform", "w", do_waveform, 4},
    {"volume", "v", do_volume, 3},
    {"frequency", "f", do_frequency, 5},
    {"loop", "l", do_loop, 1},
    {"endloop", "el", do_endloop, 0},
    {"noteoff", "n", do_noteoff, -1},
    {"tuning", "t", do_tuning, -1},
}};

const InstrumentCommand* find_instrument_command(std::string_view token) {
    for (auto entry = instrument_commands.rbegin(); entry != instrument_commands.rend(); ++entry) {
        // A long name and its short form begin with the same letter: test that first.
        if (!token.empty() && token.front() == entry->long_name.front() &&
            (token == entry->short_name || token == entry->long_name)) {
            return &*entry;
        }
    }
    return nullptr;
}
