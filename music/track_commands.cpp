/*
 * Compiles the commands of a track block into bytes, and holds the opcode table by which those
 * bytes are sized and walked. A handler from the command table takes its operands from the cursor,
 * checks them and only then appends to the block, so a command that fails leaves no bytes behind.
 * Handlers work together through the track state: `using` merely notes the instrument, the next
 * sounding event sends it, and whether the last event was a note decides how a rest is written.
 * Facts about returns and ends are noted along the way for the song's warnings.
 */
#include "music/track_commands.h"

#include <initializer_list>
#include <optional>

#include "report/messages.h"
#include "text/nearest_name.h"
#include "text/operand.h"
#include "text/reading_warnings.h"

namespace {

void emit_all(MusicBlock& block, std::initializer_list<uint8_t> bytes) {
    for (const uint8_t byte : bytes) {
        emit_music_byte(block, byte);
    }
}

// The same number is the row in track_opcodes, so the enumerators and the table's rows must keep
// one order.
uint8_t op(TrackOpcode opcode) {
    return static_cast<uint8_t>(opcode);
}

// The next token read as an operand; none when it is missing or does not parse.
// `token` becomes the token read, for the warnings about its value.
std::optional<Operand> take_operand(MusicContext& context, std::string_view& token) {
    const std::optional<std::string_view> next = context.cursor.next_token();
    if (!next) {
        return std::nullopt;
    }
    // Set before the operand is read, so that the caller has the token even when it does not
    // parse.
    token = *next;
    return read_operand(token, context.reporter, context.place);
}

// The defined instrument nearest to a name none has, as a hint.
std::string nearest_instrument_hint(const MusicContext& context, std::string_view name) {
    NearestName nearest(name);
    for (const Instrument& instrument : context.instruments.instruments()) {
        nearest.consider(instrument.name);
    }
    return nearest.hint();
}

// Fails with `message` about the value `token`.
bool fail_with(MusicContext& context, const Message& message, std::string_view token,
               std::initializer_list<std::string_view> values) {
    // The result is false in every case, so a handler can report and fail in one return statement.
    context.reporter.report(context.place.at(token), message, values);
    return false;
}

// priority, pan and sample: one opcode and an 8-bit value.
bool emit_byte_value(MusicContext& context, MusicBlock& block, TrackOpcode opcode) {
    std::string_view token;
    const std::optional<Operand> value = take_operand(context, token);
    if (!value) {
        return false;
    }
    const std::string_view name = track_opcodes[static_cast<std::size_t>(opcode)].keyword;
    // A value above 255 is refused, not cut: 300 has a high byte of 1 and a low byte of 44, and
    // writing the low byte alone would change its meaning.
    if (value->high != 0) {
        return fail_with(context, msg::operand_out_of_range, token, {token, name, msg::kRangeByte});
    }
    if (value->fraction != 0) {
        return fail_with(context, msg::value_fraction, token, {name, token});
    }
    // `priority 0` gives the same two bytes as `end`, so the block counts as having an end.
    if (opcode == TrackOpcode::priority && value->low == 0) {
        context.state.open_facts.has_end = true;
    }
    emit_all(block, {op(opcode), value->low});
    return true;
}

// A count or duration: any 16-bit integer without a fraction, which `fraction` reports.
std::optional<Operand> take_whole(MusicContext& context, std::string_view& token,
                                  const Message& fraction) {
    std::optional<Operand> value = take_operand(context, token);
    if (value && value->fraction != 0) {
        fail_with(context, fraction, token, {token});
        return std::nullopt;
    }
    return value;
}

// For callers that give no further warning about the value and so don't need its token.
std::optional<Operand> take_duration(MusicContext& context) {
    std::string_view token;
    return take_whole(context, token, msg::duration_fraction);
}

// Writes no bytes. The choice takes effect with the next event that goes through
// emit_instrument_select, so a `using` replaced by another before any event costs nothing in the
// block.
bool do_using(MusicContext& context, MusicBlock&) {
    const std::optional<std::string_view> name = context.cursor.next_token();
    if (!name) {
        return false;
    }
    std::optional<std::size_t> index = context.instruments.find_instrument(*name);
    if (!index && context.instruments.names_unknown()) {
        // Nothing is built: the name stands for an instrument, so that the notes
        // after it are read as they would be.
        index = 0;
    }
    if (!index) {
        context.reporter.report(
            context.place.here(), msg::instrument_not_defined, {*name},
            context.reporter.wants_hints() ? nearest_instrument_hint(context, *name) : "");
        return false;
    }
    // The instrument-select prefix holds the number in one byte.
    if (*index > 255) {
        context.reporter.report(context.place.here(), msg::instrument_number_too_large,
                                {*name, std::to_string(*index)});
        return false;
    }
    TrackState& state = context.state;
    const auto chosen = static_cast<int32_t>(*index);
    // Choosing the current instrument again keeps instrument_sent, so the next event can still use
    // the shorter form. The second condition lets a first `using` through even when it names the
    // instrument already current, since the choice itself must be recorded.
    if (chosen == state.current_instrument_index && state.instrument_chosen) {
        return true;
    }
    state.current_instrument_index = chosen;
    state.instrument_chosen = true;
    // The number last sent no longer matches, so the next event has to carry the new one.
    state.instrument_sent = false;
    return true;
}

bool do_priority(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::priority);
}

bool do_pan(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::pan);
}

bool do_sample(MusicContext& context, MusicBlock& block) {
    return emit_byte_value(context, block, TrackOpcode::sample);
}

bool do_pitch(MusicContext& context, MusicBlock& block) {
    std::string_view token;
    const std::optional<Operand> value = take_operand(context, token);
    if (!value) {
        return false;
    }
    warn_if_tenths(context.reporter, context.place, token, *value);
    // Pitch keeps its fraction, where the byte commands refuse one. Opcode, low, high and fraction
    // make the 4 bytes track_event_size counts.
    emit_all(block, {op(TrackOpcode::pitch), value->low, value->high, value->fraction});
    return true;
}

bool do_loop(MusicContext& context, MusicBlock& block) {
    std::string_view token;
    const std::optional<Operand> count = take_whole(context, token, msg::count_fraction);
    if (!count) {
        return false;
    }
    // A large count is warned about, not refused, and its low byte is written: 300 plays 44
    // passes, while 256 leaves 0, which plays 256.
    if (count->high != 0) {
        warn_cut_to_byte(context.reporter, context.place, msg::loop_count_cut, token,
                         count->word());
    }
    // Open loops are recorded only while this warning is on. do_endloop tests the same warning
    // before it takes one off, so the two stay in step.
    if (context.reporter.warns(Warning::loop)) {
        context.state.open_loops.push_back(context.place.line_start());
    }
    // Later passes enter the body with whatever instrument its end left. Making the first event of
    // the body send its own keeps each pass sounding alike.
    context.state.instrument_sent = false;
    emit_all(block, {op(TrackOpcode::loop), count->low});
    return true;
}

bool do_endloop(MusicContext& context, MusicBlock& block) {
    if (context.reporter.warns(Warning::loop)) {
        if (context.state.open_loops.empty()) {
            // Only a report: the endloop byte is written all the same.
            context.reporter.report(context.place.here(), msg::endloop_without_loop, {block.label});
        } else {
            context.state.open_loops.pop_back();
        }
    }
    emit_all(block, {op(TrackOpcode::endloop)});
    return true;
}

// The source gives the duration first and the value after it, while the bytes hold the value
// first. Both are read before anything is written.
bool do_sfx(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_duration(context);
    if (!duration) {
        return false;
    }
    Operand value;
    // The value may be left out; `value` then stays as a default Operand.
    if (const std::optional<std::string_view> token = context.cursor.next_token()) {
        const std::optional<Operand> given = read_operand(*token, context.reporter, context.place);
        if (!given) {
            return false;
        }
        if (given->fraction != 0) {
            return fail_with(context, msg::value_fraction, *token, {msg::kSfxValueSubject, *token});
        }
        value = *given;
    }
    TrackState& state = context.state;
    // Once a source: every later sfx of it plays the same instrument.
    if (!state.instrument_chosen && !state.sfx_without_using_told &&
        context.reporter.warns(Warning::instrument)) {
        state.sfx_without_using_told = true;
        const auto index = static_cast<std::size_t>(state.current_instrument_index);
        const std::vector<Instrument>& all = context.instruments.instruments();
        // Names the instrument that will sound, or "0" when the table has none at that index.
        context.reporter.report(
            context.place.line_start(), msg::sfx_without_using,
            {index < all.size() ? std::string_view(all[index].name) : std::string_view("0")});
    }
    // A rest after an sfx is therefore written as a plain wait, not as a note-off.
    state.last_was_note = false;
    // Writes the opcode that begins the event, so it must come before the value and duration
    // bytes.
    emit_instrument_select(context, block);
    emit_all(block, {value.low, value.high});
    emit_duration(block, duration->word());
    return true;
}

bool do_call(MusicContext& context, MusicBlock& block) {
    const std::optional<std::string_view> label = context.cursor.next_token();
    if (!label) {
        return false;
    }
    // The call is reported but still compiled.
    if (*label == block.label) {
        context.reporter.report(context.place.here(), msg::calls_itself, {block.label});
    }
    emit_all(block, {op(TrackOpcode::call)});
    // The order counts: the offset is taken once the opcode is in the block and before the two
    // zero bytes, so that it points at the room they keep for the address.
    context.lists.add_call(*label, context.lists.offset_after(block), context.place.line(),
                           context.place.column_of(*label), context.state.track_index);
    emit_all(block, {0, 0});
    // The called block may select another instrument, so the next event after the call sends its
    // own again.
    context.state.instrument_sent = false;
    return true;
}

bool do_return(MusicContext& context, MusicBlock& block) {
    // warn_about_song reads this fact for blocks that are called.
    context.state.open_facts.has_return = true;
    emit_all(block, {op(TrackOpcode::return_)});
    return true;
}

bool do_break(MusicContext&, MusicBlock& block) {
    emit_all(block, {op(TrackOpcode::break_)});
    return true;
}

bool do_rest(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_duration(context);
    if (!duration) {
        return false;
    }
    // Only the first rest after a note has to end the sound. For a note followed by two rests of
    // 20, the first becomes a note_off_rest and the second a wait.
    if (context.state.last_was_note) {
        context.state.last_was_note = false;
        emit_all(block, {op(TrackOpcode::note_off_rest)});
        emit_duration(block, duration->word());
        return true;
    }
    // A wait holds a full 16-bit duration, so nothing has to be split as emit_duration does.
    emit_all(block, {op(TrackOpcode::wait), duration->low, duration->high});
    return true;
}

// Unlike a rest, this lets the note sound on and leaves last_was_note alone: note, wait, rest
// still ends the note at the rest.
bool do_wait(MusicContext& context, MusicBlock& block) {
    const std::optional<Operand> duration = take_duration(context);
    if (!duration) {
        return false;
    }
    emit_all(block, {op(TrackOpcode::wait), duration->low, duration->high});
    return true;
}

// There is no opcode for the end of a track; a priority of 0 stands for it.
bool do_end(MusicContext& context, MusicBlock& block) {
    context.state.open_facts.has_end = true;
    emit_all(block, {op(TrackOpcode::priority), 0});
    return true;
}

}  // namespace

// Each row gives a command's name, its short form and its handler. The last entry tells what the
// command takes and is left out for those that read no operand.
const CommandTable<TrackHandler> track_commands{std::to_array<Command<TrackHandler>>({
    {"using", "u", do_using, msg::kTakesInstrument},
    {"priority", "pr", do_priority, msg::kTakesByte},
    {"pan", "p", do_pan, msg::kTakesByte},
    {"pitch", "pt", do_pitch, msg::kTakesNumber},
    {"loop", "l", do_loop, msg::kTakesCount},
    {"endloop", "el", do_endloop},
    {"sample", "smp", do_sample, msg::kTakesByte},
    {"sfx", "s", do_sfx, msg::kTakesSfx},
    {"call", "c", do_call, msg::kTakesLabel},
    {"return", "rt", do_return},
    {"break", "b", do_break},
    {"rest", "r", do_rest, msg::kTakesDuration},
    {"wait", "w", do_wait, msg::kTakesDuration},
    {"end", "e", do_end},
})};

// One row an opcode: a table of another length is no array of kTrackOpcodeCount.
const std::array<TrackOpcodeInfo, kTrackOpcodeCount> track_opcodes =
    std::to_array<TrackOpcodeInfo>({
        {"priority", TrackOperands::byte, TrackFlow::setting},  // "end" when the value is 0
        {"pan", TrackOperands::byte, TrackFlow::setting},
        {"", TrackOperands::instrument_event, TrackFlow::event},  // a note or sfx event
        {"rest", TrackOperands::duration, TrackFlow::rest},
        {"pitch", TrackOperands::pitch, TrackFlow::setting},
        {"loop", TrackOperands::byte, TrackFlow::loop},
        {"endloop", TrackOperands::none, TrackFlow::endloop},
        {"wait", TrackOperands::word, TrackFlow::wait},
        {"sample", TrackOperands::byte, TrackFlow::setting},
        {"call", TrackOperands::word, TrackFlow::call},
        {"return", TrackOperands::none, TrackFlow::return_},
        // a note or sfx event for the instrument already sent
        {"", TrackOperands::event, TrackFlow::event},
        {"break", TrackOperands::none, TrackFlow::break_},
    });

// Writes just the start of a sounding event: one byte when the instrument is already in force, two
// when it must be sent. The caller has to add the pitch word and the duration.
void emit_instrument_select(MusicContext& context, MusicBlock& block) {
    TrackState& state = context.state;
    if (state.instrument_sent) {
        emit_all(block, {op(TrackOpcode::same_instrument)});
        return;
    }
    state.instrument_sent = true;
    // Marking on a send is enough, since the shorter form can only repeat an instrument that was
    // sent, and so marked, before.
    if (context.reporter.warns(Warning::unused)) {
        context.lists.mark_instrument_used(
            static_cast<std::size_t>(state.current_instrument_index));
    }
    // do_using accepts no index above 255, so the mask takes nothing from an instrument it chose.
    emit_all(block, {op(TrackOpcode::select_instrument),
                     static_cast<uint8_t>(state.current_instrument_index & 0xFF)});
}

void emit_duration(MusicBlock& block, uint16_t duration) {
    if (duration_size(duration) == 1) {
        emit_all(block, {static_cast<uint8_t>(duration)});
        return;
    }
    // An event has one byte for its duration, so a longer one is split: the event takes 255 and a
    // wait of its own takes the rest. A duration of 1000 leaves 745, written as 255, the wait
    // opcode, 233 and 2.
    const unsigned remainder = duration - 255U;
    emit_all(block, {255, op(TrackOpcode::wait), low_byte(remainder), high_byte(remainder)});
}

// Sizes must match what the emitters above write. `duration` matters only to the kinds that end in
// one: with a duration of 20, an event is opcode, two pitch bytes and one duration byte, 4 in all,
// and the instrument's number makes it 5.
std::size_t track_event_size(TrackOpcode opcode, uint32_t duration) {
    switch (track_opcodes[static_cast<std::size_t>(opcode)].operands) {
        case TrackOperands::none:
            return 1;
        case TrackOperands::byte:
            return 2;
        case TrackOperands::word:
            return 3;
        case TrackOperands::pitch:
            return 4;
        case TrackOperands::duration:
            return 1 + duration_size(duration);
        case TrackOperands::event:
            return 3 + duration_size(duration);
        case TrackOperands::instrument_event:
            return 4 + duration_size(duration);
    }
    return 1;
}
