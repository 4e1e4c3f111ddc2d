/*
 * Words the reason a MIDI file was refused and reports it with its place. The reason is built
 * first, as plain text from the fault's own message, and then passed as an argument into one of
 * two outer messages, which add the file, the byte offset and, where known, the track. The number
 * carried by a problem has no fixed meaning: the fault decides whether it is shown in decimal, as
 * a hex byte, as a hex word or not at all.
 */
#include <cstdio>

#include "bvxmidi/bvxmidi.h"
#include "bvxmidi/messages.h"

namespace bvxmidi {

namespace {

// Keeps the low 8 bits, so 200 gives "$C8" and 5 gives "$05". The mask bounds the text at three
// characters and its terminator, well within the buffer.
std::string hex_byte(uint64_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "$%02X", static_cast<unsigned>(value & 0xFF));
    return text.data();
}

// The same for 16 bits, padded to four digits: 0 gives "$0000".
std::string hex_word(uint64_t value) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "$%04X", static_cast<unsigned>(value & 0xFFFF));
    return text.data();
}

}  // namespace

// Returns the reason alone, without prefix, place or line end, so that it can stand inside another
// message. The arguments given in each case must match the {} of that fault's text in number.
std::string problem_reason(const midi::Problem& problem) {
    using midi::Fault;
    const std::string value = std::to_string(problem.value);
    // There is no default case, so a compiler that checks switches over enumerations can point out
    // a new fault that has no text here.
    switch (problem.fault) {
        case Fault::too_large:
            return message_text(bvxmidi_msg::fault_too_large, {value});
        case Fault::not_midi:
            return message_text(bvxmidi_msg::fault_not_midi, {});
        case Fault::truncated_header:
            return message_text(bvxmidi_msg::fault_truncated_header, {});
        case Fault::bad_header_length:
            return message_text(bvxmidi_msg::fault_bad_header_length, {value});
        case Fault::format_2:
            return message_text(bvxmidi_msg::fault_format_2, {});
        case Fault::bad_format:
            return message_text(bvxmidi_msg::fault_bad_format, {value});
        case Fault::no_tracks:
            return message_text(bvxmidi_msg::fault_no_tracks, {});
        case Fault::bad_track_count:
            return message_text(bvxmidi_msg::fault_bad_track_count, {value});
        case Fault::bad_division:
            // Shown as a hex word, since the division is a 16-bit field of the header whose bits
            // matter more than its decimal value.
            return message_text(bvxmidi_msg::fault_bad_division, {hex_word(problem.value)});
        case Fault::track_count_mismatch:
            return message_text(bvxmidi_msg::fault_track_count_mismatch, {value});
        case Fault::not_a_track_chunk:
            return message_text(bvxmidi_msg::fault_not_a_track_chunk, {});
        case Fault::truncated_chunk:
            return message_text(bvxmidi_msg::fault_truncated_chunk, {});
        case Fault::chunk_past_end:
            return message_text(bvxmidi_msg::fault_chunk_past_end, {value});
        case Fault::bad_delta:
            return message_text(bvxmidi_msg::fault_bad_delta, {});
        case Fault::running_status_without_status:
            // Status and data bytes are shown in hex, the usual notation for MIDI bytes, while
            // lengths and counts stay decimal.
            return message_text(bvxmidi_msg::fault_running_status_without_status,
                                {hex_byte(problem.value)});
        case Fault::bad_status:
            return message_text(bvxmidi_msg::fault_bad_status, {hex_byte(problem.value)});
        case Fault::bad_data_byte:
            return message_text(bvxmidi_msg::fault_bad_data_byte, {hex_byte(problem.value)});
        case Fault::truncated_event:
            return message_text(bvxmidi_msg::fault_truncated_event, {});
        case Fault::bad_meta_length:
            return message_text(bvxmidi_msg::fault_bad_meta_length, {value});
        case Fault::bad_tempo:
            return message_text(bvxmidi_msg::fault_bad_tempo, {});
        case Fault::bad_time_signature:
            return message_text(bvxmidi_msg::fault_bad_time_signature, {value});
        case Fault::missing_end_of_track:
            return message_text(bvxmidi_msg::fault_missing_end_of_track, {});
    }
    // Reached just for a value that matches none of the cases; it also gives the function a return
    // on every path.
    return {};
}

// Chooses the message by whether the problem lies in a track. A `bad_data_byte` of 200 in track
// index 2 at offset 57 reads "Data byte $C8 of 128 or more in a channel event in song.mid, track
// 3, at byte offset 57".
void report_problem(const midi::Problem& problem, std::string_view file, Reporter& reporter) {
    const std::string reason = problem_reason(problem);
    const std::string offset = std::to_string(problem.offset);
    // The file travels as the place, not among the arguments, which fill the plain {} in order.
    // The 0 stands where a line number would go; a MIDI file has none, and the byte offset locates
    // the fault instead.
    const SourcePlace place{std::string(file), 0};
    if (problem.track) {
        // Tracks are counted from 0 in the problem and from 1 in the text.
        reporter.report(place, bvxmidi_msg::bad_midi_track,
                        {reason, std::to_string(*problem.track + 1), offset});
    } else {
        reporter.report(place, bvxmidi_msg::bad_midi, {reason, offset});
    }
}

}  // namespace bvxmidi
