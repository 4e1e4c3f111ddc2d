// Every text bvxmidi prints, one named message each, defined by one list.
#pragma once

#include <array>

#include "report/message.h"

namespace bvxmidi_msg {

// Shared by `usage` and `help`, so the error and the help text can't drift apart. `help` ends its
// place with a further "{}", which lets the caller append the option list below this line.
inline constexpr std::string_view kUsageText = "Usage:\nbvxmidi [options] SONG.mid";
// The same usage without the line break after "Usage:", for the record form, where a message has
// to stay on one line. Change it together with `kUsageText`, as nothing ties the two together.
inline constexpr std::string_view kUsageRecord = "Usage: bvxmidi [options] SONG.mid";

// Every message, one row each: the errors, the reasons a MIDI file is refused, then
// standard output's help, version and summary lines. A row is
// X(name, {.stream, .prefix, .text, .place, .record}), naming only the parts the message
// has; the list defines each message under its name and makes the catalogue, in the same
// order.
// clang-format off
#define BVXMIDI_MESSAGES(X) \
    /* The command line. */ \
    X(usage, {.text = kUsageText, .place = "\n", .record = kUsageRecord}) \
    X(unknown_option, {.prefix = "ERROR- ", .text = "Unknown option: {}", .place = "\n"}) \
    X(option_needs_value, \
      {.prefix = "ERROR- ", .text = "Option needs a value: {}", .place = "\n"}) \
    X(option_out_of_range, \
      {.prefix = "ERROR- ", .text = "Option value out of range: {} ({})", .place = "\n"}) \
    X(option_value_no_label, \
      {.prefix = "ERROR- ", .text = "Option value is no label: {}", .place = "\n"}) \
    X(invalid_base_address, \
      {.prefix = "ERROR- ", .text = "Invalid Base Address: {}", .place = "\n"}) \
    X(timing_options_together, \
      {.prefix = "ERROR- ", .text = "Options --ticks-per-beat and --tick-rate given together", \
       .place = "\n"}) \
    X(too_many_voices, {.prefix = "ERROR- ", .text = "More than 4 voices: {}", .place = "\n"}) \
    /* The MIDI file and what it holds. */ \
    X(cant_open_midi, \
      {.prefix = "ERROR- ", .text = "Can't open MIDI file: {file}: {}", .place = "\n", \
       .record = "can't open the MIDI file: {}"}) \
    /* A refused MIDI file: the reason, then where; the file is the message's place. */ \
    X(bad_midi, \
      {.prefix = "ERROR- ", .text = "{}", .place = " in {file}, at byte offset {}\n", \
       .record = "{}, at byte offset {}"}) \
    X(bad_midi_track, \
      {.prefix = "ERROR- ", .text = "{}", .place = " in {file}, track {}, at byte offset {}\n", \
       .record = "{}, in track {}, at byte offset {}"}) \
    X(smpte_needs_tick_rate, \
      {.prefix = "ERROR- ", \
       .text = "{file} counts time in SMPTE frames: give --tick-rate, not --ticks-per-beat", \
       .place = "\n", \
       .record = "counts time in SMPTE frames: give --tick-rate, not --ticks-per-beat"}) \
    X(no_such_track, \
      {.prefix = "ERROR- ", .text = "No track {} in {file}: it has {} track chunks", \
       .place = "\n", .record = "no track {}: it has {} track chunks"}) \
    X(no_track_named, \
      {.prefix = "ERROR- ", .text = "No track named {} in {file}", .place = "\n", \
       .record = "no track named {}"}) \
    X(several_tracks_named, \
      {.prefix = "ERROR- ", \
       .text = "Several tracks named {} in {file}: tracks {}; name one with track:N", \
       .place = "\n", .record = "several tracks named {}: tracks {}; name one with track:N"}) \
    X(no_notes, \
      {.prefix = "ERROR- ", .text = "No notes to convert in {file}", .place = "\n", \
       .record = "no notes to convert"}) \
    X(only_percussion, \
      {.prefix = "ERROR- ", \
       .text = "No notes to convert in {file}: it holds only percussion (channel 10); take " \
               "it with --voice channel:10", \
       .place = "\n", \
       .record = "no notes to convert: it holds only percussion (channel 10); take it with " \
                 "--voice channel:10"}) \
    X(all_notes_dropped, \
      {.prefix = "ERROR- ", \
       .text = "No notes to convert in {file}: every note rounds to no driver tick", \
       .place = "\n", .record = "no notes to convert: every note rounds to no driver tick"}) \
    X(voice_without_notes, \
      {.prefix = "ERROR- ", .text = "Voice {} has no notes: {}", .place = "\n"}) \
    X(song_too_long, \
      {.prefix = "ERROR- ", .text = "Song of {} driver ticks, longer than bvxmidi writes ({})", \
       .place = "\n"}) \
    /* Instruments. */ \
    X(cant_open_instruments, \
      {.prefix = "ERROR- ", .text = "Can't open instrument source: {}: {}", .place = "\n"}) \
    X(instrument_not_defined, \
      {.prefix = "ERROR- ", .text = "Instrument {} of {} is not defined in {}", .place = "\n"}) \
    X(no_instruments, \
      {.prefix = "ERROR- ", .text = "No instruments defined in {}", .place = "\n"}) \
    /* The outputs. */ \
    X(output_exists, \
      {.prefix = "ERROR- ", .text = "Output file exists, not replaced without --force: {}", \
       .place = "\n"}) \
    X(output_overwrites_input, \
      {.prefix = "ERROR- ", .text = "Output file would overwrite an input file: {}", \
       .place = "\n"}) \
    X(output_unresolvable, \
      {.prefix = "ERROR- ", .text = "Output file can't be resolved: {}: {}", .place = "\n"}) \
    X(outputs_name_one_file, \
      {.prefix = "ERROR- ", .text = "Two outputs name the same file: {}", .place = "\n"}) \
    X(output_of_another_user, \
      {.prefix = "ERROR- ", .text = "Output file belongs to another user in a sticky directory, not replaced: {}", .place = "\n"}) \
    X(output_dir_not_directory, \
      {.prefix = "ERROR- ", .text = "Output directory is no directory: {}", .place = "\n"}) \
    X(cant_make_output_dir, \
      {.prefix = "ERROR- ", .text = "Can't make the output directory: {}: {}", .place = "\n"}) \
    X(cant_make_beside_output, \
      {.prefix = "ERROR- ", .text = "Can't make a file beside the output: {}: {}", .place = "\n"}) \
    X(cant_keep_earlier_output, \
      {.prefix = "ERROR- ", .text = "Can't keep the earlier output under a second name: {}: {}", .place = "\n"}) \
    X(output_no_longer_file, \
      {.prefix = "ERROR- ", .text = "Output file is no longer a regular file, not replaced: {}", .place = "\n"}) \
    X(cant_put_output_in_place, \
      {.prefix = "ERROR- ", .text = "Can't put the output in place: {}: {}", .place = "\n"}) \
    X(couldnt_write_output, {.prefix = "ERROR- ", .text = "Couldn't write {}: {}", .place = "\n"}) \
    X(couldnt_write_sources, \
      {.prefix = "ERROR- ", .text = "Couldn't write the sources: no file was written or changed", \
       .place = "\n"}) \
    X(not_built, \
      {.prefix = "ERROR- ", \
       .text = "The source written for {} does not build: please report this", .place = "\n"}) \
    X(couldnt_write_standard_output, \
      {.prefix = "ERROR- ", .text = "Couldn't write to standard output", .place = "\n"}) \
    X(out_of_memory, {.prefix = "ERROR- ", .text = "Out of Memory.", .place = "\n"}) \
    /* The note that ends a run in the one-line forms after 20 errors of the instruments. */ \
    X(stopped_after_errors, {.text = "stopped after {} errors"}) \
    /* Why a MIDI file is refused, each followed by where. */ \
    X(fault_too_large, {.text = "File larger than a MIDI file may be ({} bytes)"}) \
    X(fault_not_midi, {.text = "Not a MIDI file: no MThd header"}) \
    X(fault_truncated_header, {.text = "File ends inside the header chunk"}) \
    X(fault_bad_header_length, {.text = "Header chunk length {} is below 6"}) \
    X(fault_format_2, {.text = "MIDI format 2 (independent sequences) is not read, only 0 and 1"}) \
    X(fault_bad_format, {.text = "Unknown MIDI format {}"}) \
    X(fault_no_tracks, {.text = "The header declares no track chunk"}) \
    X(fault_bad_track_count, {.text = "Format 0 with {} track chunks declared, not 1"}) \
    X(fault_bad_division, {.text = "Division {} gives no time"}) \
    X(fault_track_count_mismatch, \
      {.text = "File ends after {} track chunks, fewer than its header declares"}) \
    X(fault_not_a_track_chunk, {.text = "No chunk where one begins"}) \
    X(fault_truncated_chunk, {.text = "File ends inside a chunk's type and length"}) \
    X(fault_chunk_past_end, {.text = "Chunk length {} runs past the end of the file"}) \
    X(fault_bad_delta, {.text = "Number longer than 4 bytes"}) \
    X(fault_running_status_without_status, \
      {.text = "Data byte {} where an event begins, with no status before it"}) \
    X(fault_bad_status, {.text = "Status byte {} can't begin an event"}) \
    X(fault_bad_data_byte, {.text = "Data byte {} of 128 or more in a channel event"}) \
    X(fault_truncated_event, {.text = "Track chunk ends inside an event"}) \
    X(fault_bad_meta_length, {.text = "Tempo or time signature event of {} bytes"}) \
    X(fault_bad_tempo, {.text = "Tempo of 0 microseconds per quarter note"}) \
    X(fault_bad_time_signature, {.text = "Time signature out of range ({})"}) \
    X(fault_missing_end_of_track, {.text = "Track chunk ends without an end-of-track event"}) \
    /* Standard output: help, version and the summary. */ \
    X(help, {.stream = Stream::out, .text = kUsageText, .place = "\n{}"}) \
    X(version, {.stream = Stream::out, .text = "bvxmidi {}", .place = "\n"}) \
    X(option_output_dir, \
      {.stream = Stream::out, \
       .text = "write the sources into DIR (default: the current directory)"}) \
    X(option_name, \
      {.stream = Stream::out, .text = \
       "name the sources NAME_inst.txt, NAME_1.txt, ... (default: the\n" \
       "                        MIDI file's name without its extension, other characters\n" \
       "                        than letters, digits and _ made _, song_ before a digit)"}) \
    X(option_ticks_per_beat, \
      {.stream = Stream::out, .text = "N driver ticks per quarter note; tempo changes ignored"}) \
    X(option_tick_rate, \
      {.stream = Stream::out, .text = \
       "HZ driver ticks per second, the tempo map followed (the default:\n" \
       "                        --tick-rate 60)"}) \
    X(option_voice, \
      {.stream = Stream::out, .text = \
       "convert WHICH: track:N, channel:N (1-16) or a track's name; up to\n" \
       "                        four, in order, the voices left planned (default: the tune\n" \
       "                        first, then what the voices can hold)"}) \
    X(option_chords, \
      {.stream = Stream::out, .text = \
       "keep the highest (the default) or lowest note of a chord where the\n" \
       "                        voices can't hold them all"}) \
    X(option_grid, \
      {.stream = Stream::out, .text = "snap starts and ends to a grid of TICKS driver ticks"}) \
    X(option_transpose, {.stream = Stream::out, .text = "move every note by N semitones"}) \
    X(option_instruments, \
      {.stream = Stream::out, .text = "use the instruments of FILE instead of writing stubs"}) \
    X(option_map, \
      {.stream = Stream::out, .text = "play MIDI program PROGRAM (1-128) with instrument NAME"}) \
    X(option_no_calls, \
      {.stream = Stream::out, \
       .text = "write every note in the main block: no called blocks or loops"}) \
    X(option_base, \
      {.stream = Stream::out, \
       .text = "the base address of the printed bvxc command (default: $4000)"}) \
    X(option_force, {.stream = Stream::out, .text = "replace existing sources of the same names"}) \
    X(option_messages, \
      {.stream = Stream::out, .text = \
       "write errors as FORM: standard (the default), gnu (bvxmidi: error:\n" \
       "                        text, or FILE: error: text for the MIDI file) or json (an\n" \
       "                        object per line)"}) \
    X(option_help, {.stream = Stream::out, .text = "print this help and exit"}) \
    X(option_version, {.stream = Stream::out, .text = "print the version and exit"}) \
    X(summary_voice, \
      {.stream = Stream::out, .text = \
       "Voice {} in {}, {}: {} notes, timing error at most {} MIDI ticks, {} driver ticks, {} " \
       "bytes", \
       .place = "\n"}) \
    X(summary_tune, \
      {.stream = Stream::out, .text = "  the tune: {} of its {} notes in this voice, {} in the others", \
       .place = "\n"}) \
    X(summary_loops, \
      {.stream = Stream::out, .text = "  bars repeated back to back: loops {}", .place = "\n"}) \
    X(summary_calls, \
      {.stream = Stream::out, .text = "  repeated bars: calls {}, blocks {}", .place = "\n"}) \
    X(summary_out_of_range, \
      {.stream = Stream::out, \
       .text = "  notes out of the timer's range at their instrument's tuning: {} ({})", \
       .place = "\n"}) \
    X(summary_transpose, \
      {.stream = Stream::out, .text = "  --transpose {} brings the voice into range", \
       .place = "\n"}) \
    X(summary_no_transpose, \
      {.stream = Stream::out, .text = "  no --transpose brings the voice into range", \
       .place = "\n"}) \
    X(summary_written, \
      {.stream = Stream::out, \
       .text = "{} of the file's {} notes written; four voices can hold at most {}", \
       .place = "\n"}) \
    X(summary_track_left_out, \
      {.stream = Stream::out, .text = "Left out: track {}, {} notes, no voice free for them", \
       .place = "\n"}) \
    X(summary_tracks_left_out, \
      {.stream = Stream::out, \
       .text = "Left out: {} more tracks, {} notes, no voice free for them", \
       .place = "\n"}) \
    X(summary_chords_left_out, \
      {.stream = Stream::out, \
       .text = "Left out: {} notes of chords, more at once than the voices hold", \
       .place = "\n"}) \
    X(summary_percussion_left_out, \
      {.stream = Stream::out, \
       .text = "Left out: {} notes of the percussion channel 10 (--voice channel:10 takes them)", \
       .place = "\n"}) \
    X(summary_short_left_out, \
      {.stream = Stream::out, \
       .text = "Left out: {} notes too short for the driver's ticks ({} keeps them all)", \
       .place = "\n"}) \
    X(summary_short_no_rate, \
      {.stream = Stream::out, .text = "Left out: {} notes too short for the driver's ticks", \
       .place = "\n"}) \
    X(summary_pitch_bends_left_out, \
      {.stream = Stream::out, .text = "Left out: {} pitch bends", .place = "\n"}) \
    X(summary_tempo_drift, \
      {.stream = Stream::out, \
       .text = "Tempo: {} changes in the file, which --ticks-per-beat leaves out: the timing " \
               "drifts up to {} seconds from the file's; --tick-rate follows them", \
       .place = "\n"}) \
    X(summary_fits, \
      {.stream = Stream::out, .text = "Music image: {} bytes at {}, {} bytes left below $FFFF", \
       .place = "\n"}) \
    X(summary_too_long, \
      {.stream = Stream::out, \
       .text = "Music image: {} bytes at {}: does not fit below $FFFF by {} bytes", \
       .place = "\n"}) \
    X(summary_command, {.stream = Stream::out, .text = "{}", .place = "\n"}) \
    /* end of the list */
// clang-format on

#define BVXMIDI_DEFINE_MESSAGE(name, ...) inline constexpr Message name __VA_ARGS__;
BVXMIDI_MESSAGES(BVXMIDI_DEFINE_MESSAGE)
#undef BVXMIDI_DEFINE_MESSAGE

// Every message of the list, for the checks of the catalogue against the manual.
#define BVXMIDI_MESSAGE_ADDRESS(name, ...) &name,
inline constexpr std::array kCatalogue = {BVXMIDI_MESSAGES(BVXMIDI_MESSAGE_ADDRESS)};
#undef BVXMIDI_MESSAGE_ADDRESS

}  // namespace bvxmidi_msg
