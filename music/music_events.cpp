/*
 * Turns the bytes at one offset into an event by looking up the opcode's operand kind in
 * track_opcodes and reading what that kind calls for. The event's size starts at 1 for the opcode
 * and grows with its operands, so adding it to the offset gives the next event. Each operand is
 * checked against the end of the bytes before it is read, and a failed check gives up the whole
 * event.
 */
#include "music/music_events.h"

#include "instruments/block_layout.h"

namespace {

bool has(std::span<const uint8_t> bytes, std::size_t at, std::size_t count) {
    return at + count <= bytes.size();
}

// The duration bytes at `at`: one byte, or 255, the wait opcode and two bytes.
void read_duration(std::span<const uint8_t> bytes, std::size_t at, MusicEvent& event) {
    // Needs a byte at `at`, which callers check. With fewer than three bytes after it, or another
    // opcode next, 255 is a plain duration. Followed by a wait of 45, it becomes 300 and takes
    // four bytes.
    if (bytes[at] == 255 && has(bytes, at, 4) &&
        bytes[at + 1] == static_cast<uint8_t>(TrackOpcode::wait)) {
        event.duration = 255 + word_of(bytes[at + 2], bytes[at + 3]);
        event.long_duration = true;
        event.size += 4;
        return;
    }
    event.duration = bytes[at];
    event.size += 1;
}

// The pitch word and the duration of a note or sfx event, from `at`.
bool read_event(std::span<const uint8_t> bytes, std::size_t at, MusicEvent& event) {
    // Two pitch bytes and at least the first duration byte.
    if (!has(bytes, at, 3)) {
        return false;
    }
    event.word = static_cast<uint16_t>(word_of(bytes[at], bytes[at + 1]));
    event.size += 2;
    read_duration(bytes, at + 2, event);
    return true;
}

}  // namespace

Expected<MusicEvent, EventFault> decode_music_event(std::span<const uint8_t> bytes,
                                                    std::size_t at) {
    const uint8_t opcode = bytes[at];
    // Keeps the cast and the table lookup below in range.
    if (opcode >= track_opcodes.size()) {
        return Unexpected{EventFault::unknown_opcode};
    }
    MusicEvent event;
    event.opcode = static_cast<TrackOpcode>(opcode);
    const Unexpected<EventFault> cut_off{EventFault::cut_off};
    switch (track_opcodes[opcode].operands) {
        case TrackOperands::none:
            break;
        case TrackOperands::byte:
            if (!has(bytes, at + 1, 1)) {
                return cut_off;
            }
            event.value = bytes[at + 1];
            event.size = 2;
            break;
        case TrackOperands::word:
            if (!has(bytes, at + 1, 2)) {
                return cut_off;
            }
            event.word = static_cast<uint16_t>(word_of(bytes[at + 1], bytes[at + 2]));
            event.size = 3;
            break;
        case TrackOperands::pitch:
            if (!has(bytes, at + 1, 3)) {
                return cut_off;
            }
            event.word = static_cast<uint16_t>(word_of(bytes[at + 1], bytes[at + 2]));
            event.fraction = bytes[at + 3];
            event.size = 4;
            break;
        case TrackOperands::duration:
            if (!has(bytes, at + 1, 1)) {
                return cut_off;
            }
            read_duration(bytes, at + 1, event);
            break;
        case TrackOperands::instrument_event:
            if (!has(bytes, at + 1, 1)) {
                return cut_off;
            }
            event.value = bytes[at + 1];
            // Set before read_event, which adds to it: 2 + 2 + 1 makes 5 bytes, or 8 with a long
            // duration.
            event.size = 2;
            if (!read_event(bytes, at + 2, event)) {
                return cut_off;
            }
            break;
        case TrackOperands::event:
            if (!read_event(bytes, at + 1, event)) {
                return cut_off;
            }
            break;
    }
    return event;
}
