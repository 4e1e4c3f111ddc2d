// Every text bvxplay prints, one named message each, defined by one list.
#pragma once

#include <array>

#include "report/message.h"

namespace play_msg {

// Holds the wording of the program's messages as compile-time constants, kept in one macro list
// that is expanded twice: first into a named Message object for each row, then into an array of
// pointers to those objects, so a new row reaches both without a second edit. Rows that print to
// standard output say so with Stream::out, and the error rows leave the stream at its default.
// Some rows are whole lines, with a line break in their place field; others are fragments with
// text alone, worded to fill a {} of a whole line, as "an endloop with no loop open" fits the
// reason in track_fault.
inline constexpr std::string_view kUsageText = "Usage:\nbvxplay [options] SONG.mus";
// The same usage on a single line: a space stands where kUsageText breaks after "Usage:". Only the
// usage row carries it, in its record field beside the two-line text; help has no record. Nothing
// ties the two strings together, so a change to the synopsis, such as a second operand after
// SONG.mus, has to be made in both or the two forms of the message will disagree.
inline constexpr std::string_view kUsageRecord = "Usage: bvxplay [options] SONG.mus";

// Every message, one row each: the errors, the reasons a track can't be played, then
// standard output's help, version, timeline and summary lines. A row is
// X(name, {fields}); the list defines each message under its name and makes the
// catalogue, in the same order.
// clang-format off
#define BVXPLAY_MESSAGES(X) \
    /* The command line. */ \
    X(usage, {.text = kUsageText, .place = "\n", .record = kUsageRecord}) \
    X(unknown_option, {.prefix = "ERROR- ", .text = "Unknown option: {}", .place = "\n"}) \
    X(option_needs_value, {.prefix = "ERROR- ", .text = "Option needs a value: {}", .place = "\n"}) \
    X(option_out_of_range, \
      {.prefix = "ERROR- ", .text = "Option value out of range: {} ({})", .place = "\n"}) \
    /* The image and the symbols. */ \
    X(cant_open_image, {.prefix = "ERROR- ", .text = "Can't open music image: {}: {}", .place = "\n"}) \
    X(image_too_large, \
      {.prefix = "ERROR- ", .text = "Music image larger than bvxc writes ({} bytes): {}", \
       .place = "\n"}) \
    X(image_too_short, \
      {.prefix = "ERROR- ", .text = "Music image of {} bytes, shorter than its header: {}", \
       .place = "\n"}) \
    X(instrument_tables_outside, \
      {.prefix = "ERROR- ", \
       .text = "Not a music image of bvxc: its header puts the instrument tables past its " \
               "end: {}", \
       .place = "\n"}) \
    X(main_block_outside, \
      {.prefix = "ERROR- ", .text = "Track {} starts outside the music data, at {}: {}", \
       .place = "\n"}) \
    X(cant_open_symbols, \
      {.prefix = "ERROR- ", .text = "Can't open symbols file: {}: {}", .place = "\n"}) \
    X(not_symbols, \
      {.prefix = "ERROR- ", .text = "Not a symbols file of bvxc (equ form): {}, line {}", \
       .place = "\n"}) \
    X(symbols_of_another_image, \
      {.prefix = "ERROR- ", \
       .text = "Symbols file {} is of another image: {} bytes at {}, not {} bytes at {}", \
       .place = "\n"}) \
    /* A track the preview can't follow: the reason, where, and the block it was in. */ \
    X(track_fault, \
      {.prefix = "ERROR- ", .text = "Track {} can't be played: {}, at {} in block {}", \
       .place = "\n"}) \
    X(fault_unknown_opcode, {.text = "byte {} is no track opcode"}) \
    X(fault_cut_off, {.text = "the image ends inside an event"}) \
    X(fault_call_outside, {.text = "a call to {}, outside the music data"}) \
    X(fault_calls_too_deep, {.text = "calls nest deeper than {}"}) \
    X(fault_loops_too_deep, {.text = "more than {} loops open at once"}) \
    X(fault_stray_endloop, {.text = "an endloop with no loop open"}) \
    X(fault_stray_return, {.text = "a return with no call to return to"}) \
    X(fault_event_budget, \
      {.text = "more than {} events before its end or the --length cut (loops of no ticks?)"}) \
    /* The outputs. */ \
    X(output_overwrites_input, \
      {.prefix = "ERROR- ", .text = "Output file would overwrite an input file: {}", \
       .place = "\n"}) \
    X(outputs_same_file, \
      {.prefix = "ERROR- ", .text = "Two outputs name the same file: {}", .place = "\n"}) \
    X(output_unresolvable, \
      {.prefix = "ERROR- ", .text = "Output file can't be resolved: {}: {}", .place = "\n"}) \
    X(output_of_another_user, \
      {.prefix = "ERROR- ", \
       .text = "Output file belongs to another user in a sticky directory, not replaced: {}", \
       .place = "\n"}) \
    X(cant_make_beside_output, \
      {.prefix = "ERROR- ", .text = "Can't make a file beside the output: {}: {}", \
       .place = "\n"}) \
    X(couldnt_write_output, {.prefix = "ERROR- ", .text = "Couldn't write {}: {}", .place = "\n"}) \
    X(cant_keep_earlier_output, \
      {.prefix = "ERROR- ", \
       .text = "Can't keep the earlier output under a second name: {}: {}", .place = "\n"}) \
    X(output_no_longer_file, \
      {.prefix = "ERROR- ", \
       .text = "Output file is no longer a regular file, not replaced: {}", .place = "\n"}) \
    X(cant_put_output_in_place, \
      {.prefix = "ERROR- ", .text = "Can't put the output in place: {}: {}", .place = "\n"}) \
    X(couldnt_write_outputs, \
      {.prefix = "ERROR- ", .text = "Couldn't write the outputs: no file was written or changed", \
       .place = "\n"}) \
    X(couldnt_write_standard_output, \
      {.prefix = "ERROR- ", .text = "Couldn't write to standard output", .place = "\n"}) \
    X(out_of_memory, {.prefix = "ERROR- ", .text = "Out of Memory.", .place = "\n"}) \
    /* Standard output: help and version. */ \
    X(help, \
      {.stream = Stream::out, .text = kUsageText, \
       .place = "\nPlays a music image of bvxc as a WAV file: its pitch and rhythm only, not\n" \
                "the driver's sound (the instruments' bytes are not modelled).\n{}"}) \
    X(version, {.stream = Stream::out, .text = "bvxplay {}", .place = "\n"}) \
    X(option_output, \
      {.stream = Stream::out, .text = "write the WAV file FILE (default: SONG.wav)"}) \
    X(option_midi, {.stream = Stream::out, .text = "also write a Standard MIDI File FILE"}) \
    X(option_no_wav, {.stream = Stream::out, .text = "write no WAV file"}) \
    X(option_events, \
      {.stream = Stream::out, .text = "print the timeline, one event a line"}) \
    X(option_symbols, \
      {.stream = Stream::out, .text = "name the blocks by FILE, the symbols bvxc --symbols wrote"}) \
    X(option_tick_rate, \
      {.stream = Stream::out, .text = "HZ driver ticks per second, 1 to 1000 (default: 60)"}) \
    X(option_sample_rate, \
      {.stream = Stream::out, .text = "HZ samples per second, 8000 to 192000 (default: 44100)"}) \
    X(option_tracks, \
      {.stream = Stream::out, \
       .text = "sound only the tracks of LIST, such as 0,2; the others keep\n" \
               "                        their time"}) \
    X(option_length, \
      {.stream = Stream::out, \
       .text = "stop the preview after SECONDS, at most 3600 (default: 600)"}) \
    X(option_messages, \
      {.stream = Stream::out, \
       .text = "write errors as FORM: standard (the default),\n" \
               "                        gnu (bvxplay: error: text) or json (an object per line)"}) \
    X(option_help, {.stream = Stream::out, .text = "print this help and exit"}) \
    X(option_version, {.stream = Stream::out, .text = "print the version and exit"}) \
    /* Standard output: the timeline of --events. */ \
    X(event_line, {.stream = Stream::out, .text = "{} {} track {} {} {}", .place = "\n"}) \
    X(event_note, {.stream = Stream::out, .text = "note {} ({} Hz), instrument {}, {} ticks"}) \
    X(event_noise, \
      {.stream = Stream::out, .text = "noise (value {}), instrument {}, {} ticks"}) \
    X(event_rest, {.stream = Stream::out, .text = "rest {}"}) \
    X(event_wait, {.stream = Stream::out, .text = "wait {}"}) \
    X(event_loop_pass, {.stream = Stream::out, .text = "loop pass {} of {}"}) \
    X(event_call, {.stream = Stream::out, .text = "call {}"}) \
    X(event_return, {.stream = Stream::out, .text = "return"}) \
    X(event_end, {.stream = Stream::out, .text = "end"}) \
    X(event_unsounded, {.stream = Stream::out, .text = "{} {}, not sounded"}) \
    /* Standard output: the summary. */ \
    X(summary_preview, \
      {.stream = Stream::out, \
       .text = "Preview of {}: pitch and rhythm only, not the driver's sound", .place = "\n"}) \
    X(summary_track, \
      {.stream = Stream::out, \
       .text = "Track {}: {} ticks, {} s: {} notes, {} noises, {} rests, {} loop passes, " \
               "{} calls; {}", \
       .place = "\n"}) \
    X(summary_track_silent, \
      {.stream = Stream::out, \
       .text = "Track {}: the main block of track {} again, taken for a track without a " \
               "source: silent", \
       .place = "\n"}) \
    X(ended_by_end, {.stream = Stream::out, .text = "ends at its end"}) \
    X(ended_past_image, {.stream = Stream::out, .text = "runs past the image's last byte"}) \
    X(ended_past_image_from, \
      {.stream = Stream::out, \
       .text = "runs past the image's last byte: block {} runs on without end or return"}) \
    X(ended_by_cut, {.stream = Stream::out, .text = "cut at --length"}) \
    X(summary_muted, {.stream = Stream::out, .text = "  not sounded: not in --tracks", .place = "\n"}) \
    X(summary_song, {.stream = Stream::out, .text = "Song: {} ticks, {} s", .place = "\n"}) \
    X(summary_drift, \
      {.stream = Stream::out, .text = "Tracks end at different ticks: {}", .place = "\n"}) \
    X(drift_track, {.stream = Stream::out, .text = "track {} at {}"}) \
    X(summary_unsounded, \
      {.stream = Stream::out, \
       .text = "Not sounded: {} pan, {} pitch, {} sample, {} priority", .place = "\n"}) \
    X(summary_wrote, {.stream = Stream::out, .text = "Wrote {}", .place = "\n"}) \
    /* end of the list */
// clang-format on

#define BVXPLAY_DEFINE_MESSAGE(name, ...) inline constexpr Message name __VA_ARGS__;
BVXPLAY_MESSAGES(BVXPLAY_DEFINE_MESSAGE)
#undef BVXPLAY_DEFINE_MESSAGE

// Every message of the list, for the checks of the catalogue against the manual.
#define BVXPLAY_MESSAGE_ADDRESS(name, ...) &name,
inline constexpr std::array kCatalogue = {BVXPLAY_MESSAGES(BVXPLAY_MESSAGE_ADDRESS)};
#undef BVXPLAY_MESSAGE_ADDRESS

}  // namespace play_msg
