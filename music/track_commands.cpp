#include "music/track_commands.h"

#include <initializer_list>
#include <optional>

#include "driver/driver.h"

namespace {

constexpr std::string_view kOutOfRange = "Error- Operand out of range.\n";

int emit_all(MusicContext& context, MusicBlock& block, std::initializer_list<uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        if (emit_music_byte(context, block, byte) != 0) {
            return -1;
        }
    }
    return 0;
}

uint8_t op(TrackOpcode opcode) {
    return static_cast<uint8_t>(opcode);
}

std::optional<Operand> take_operand(MusicContext& context) {
    const std::optional<std::string_view> token = context.cursor.next_token();
    Operand operand;
    if (!token || parse_operand(*token, operand) != 0) {
        return std::nullopt;
    }
    return operand;
}

int out_of_range(MusicContext& context) {
    context.console.error(kOutOfRange);
    return -1;
}

// priority, pan and sample: one opcode and an 8-bit value.
int emit_byte_value(MusicContext& context, MusicBlock& block, TrackOpcode opcode) {
    const std::optional<Operand> value = take_operand(context);
    if (!value) {
        return -1;
    }
    if (value->high != 0 || value->fraction != 0) {
        return out_of_range(context);
    }
    return emit_all(context, block, {op(opcode), value->low});
}

// A count or duration: any 16-bit integer without a fraction.
std::optional<Operand> take_whole(MusicContext& context) {
    std::optional<Operand> value = take_operand(context);
    if (value && value->fraction != 0) {
        out_of_range(context);
        return std::nullopt;
    }
    return value;
}

int do_using(MusicContext& context, MusicBlock&) {
    const std::optional<std::string_view> name = context.cursor.next_token();
    if (!name) {
        return -1;
    }
    const int index = context.instruments.find_instrument(*name);
    if (index < 0) {
        context.console.error("Error- Instrument not defined : " + std::string(*name) + "\n");
        return -1;
    }
    TrackState& state = context.state;
    if (index == state.current_instrument_index && state.instrument_chosen) {
        return 0;
    }
    state.current_instrument_index = index;
    state.instrument_chosen = true;
    state.instrument_sent = false;
    state.current_instrument_name = std::string(*name);
    return 0;
}

int do_priority(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::priority);
}

int do_pan(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::pan);
}

int do_sample(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::sample);
}

int do_pitch(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> value = take_operand(context);
    if (!value) {
        return -1;
    }
    return emit_all(context, block,
                    {op(TrackOpcode::pitch), value->low, value->high, value->fraction});
}

int do_loop(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> count = take_whole(context);
    if (!count) {
        return -1;
    }
    context.state.instrument_sent = false;
    return emit_all(context, block, {op(TrackOpcode::loop), count->low});
}

int do_endloop(MusicContext& context, MusicBlock& block) {
    return emit_all(context, block, {op(TrackOpcode::endloop)});
}

int do_sfx(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_whole(context);
    if (!duration) {
        return -1;
    }
    Operand value;
    if (const std::optional<std::string_view> token = context.cursor.next_token()) {
        if (parse_operand(*token, value) != 0) {
            return -1;
        }
        if (value.fraction != 0) {
            return out_of_range(context);
        }
    }
    context.state.last_was_note = false;
    if (emit_instrument_select(context, block) != 0 ||
        emit_all(context, block, {value.low, value.high}) != 0) {
        return -1;
    }
    return emit_duration(context, block, duration->word());
}

int do_call(MusicContext& context, MusicBlock& block) {
    const std::optional<std::string_view> label = context.cursor.next_token();
    if (!label) {
        return -1;
    }
    if (emit_all(context, block, {op(TrackOpcode::call)}) != 0 ||
        add_fixup(context.lists, *label, context.lists.music_offset, context.state.line_number) !=
            0 ||
        emit_all(context, block, {0, 0}) != 0) {
        return -1;
    }
    context.state.instrument_sent = false;
    return 0;
}

int do_return(MusicContext& context, MusicBlock& block) {
    return emit_all(context, block, {op(TrackOpcode::return_)});
}

int do_break(MusicContext& context, MusicBlock& block) {
    return emit_all(context, block, {op(TrackOpcode::break_)});
}

int do_rest(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_whole(context);
    if (!duration) {
        return -1;
    }
    if (context.state.last_was_note) {
        context.state.last_was_note = false;
        if (emit_all(context, block, {op(TrackOpcode::note_off_rest)}) != 0) {
            return -1;
        }
        return emit_duration(context, block, duration->word());
    }
    return emit_all(context, block, {op(TrackOpcode::wait), duration->low, duration->high});
}

int do_wait(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_whole(context);
    if (!duration) {
        return -1;
    }
    return emit_all(context, block, {op(TrackOpcode::wait), duration->low, duration->high});
}

int do_end(MusicContext& context, MusicBlock& block) {
    return emit_all(context, block, {op(TrackOpcode::priority), 0});
}

}  // namespace

const std::array<TrackCommand, 14> track_commands = {{
    {"using", "u", do_using},
    {"priority", "pr", do_priority},
    {"pan", "p", do_pan},
    {"pitch", "pt", do_pitch},
    {"loop", "l", do_loop},
    {"endloop", "el", do_endloop},
    {"sample", "smp", do_sample},
    {"sfx", "s", do_sfx},
    {"call", "c", do_call},
    {"return", "rt", do_return},
    {"break", "b", do_break},
    {"rest", "r", do_rest},
    {"wait", "w", do_wait},
    {"end", "e", do_end},
}};

const std::array<TrackOpcodeInfo, 13> track_opcodes = {{
    {"priority", TrackOperands::byte},  // "end" when the value is 0
    {"pan", TrackOperands::byte},
    {"", TrackOperands::instrument_event},  // a note or sfx event
    {"rest", TrackOperands::duration},
    {"pitch", TrackOperands::pitch},
    {"loop", TrackOperands::byte},
    {"endloop", TrackOperands::none},
    {"wait", TrackOperands::word},
    {"sample", TrackOperands::byte},
    {"call", TrackOperands::word},
    {"return", TrackOperands::none},
    {"", TrackOperands::event},  // a note or sfx event for the instrument already sent
    {"break", TrackOperands::none},
}};

const TrackCommand* find_track_command(std::string_view token) {
    for (auto entry = track_commands.rbegin(); entry != track_commands.rend(); ++entry) {
        // A long name and its short form begin with the same letter: test that first.
        if (!token.empty() && token.front() == entry->long_name.front() &&
            (token == entry->long_name || token == entry->alias)) {
            return &*entry;
        }
    }
    return nullptr;
}

int emit_instrument_select(MusicContext& context, MusicBlock& block) {
    TrackState& state = context.state;
    if (state.instrument_sent) {
        return emit_all(context, block, {op(TrackOpcode::same_instrument)});
    }
    state.instrument_sent = true;
    return emit_all(context, block,
                    {op(TrackOpcode::select_instrument),
                     static_cast<uint8_t>(state.current_instrument_index & 0xFF)});
}

int emit_duration(MusicContext& context, MusicBlock& block, uint16_t duration) {
    if (duration <= 255) {
        return emit_all(context, block, {static_cast<uint8_t>(duration)});
    }
    const unsigned remainder = duration - 255U;
    return emit_all(context, block,
                    {255, op(TrackOpcode::wait), static_cast<uint8_t>(remainder & 0xFF),
                     static_cast<uint8_t>(remainder >> 8)});
}
