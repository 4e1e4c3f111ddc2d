// Every text bvxmidi prints, one named message each, defined by one list.
#pragma once

#include <array>

#include "report/message.h"

namespace bvxmidi_msg {

inline constexpr std::string_view kUsageText = "Usage:\nbvxmidi [options] SONG.mid";
inline constexpr std::string_view kUsageRecord = "Usage: bvxmidi [options] SONG.mid";

// Every message, one row each: the errors, the reasons a MIDI file is refused, then
// standard output's help, version and summary lines. A row is
// X(name, {stream, prefix, text, place[, record]}); the list defines each message under
// its name and makes the catalogue, in the same order.
// clang-format off
#define BVXMIDI_MESSAGES(X) \
    /* The command line. */ \
    X(usage, {Stream::err, "", kUsageText, "\n", kUsageRecord}) \
    X(unknown_option, {Stream::err, "ERROR- ", "Unknown option: {}", "\n"}) \
    X(option_needs_value, {Stream::err, "ERROR- ", "Option needs a value: {}", "\n"}) \
    X(option_out_of_range, {Stream::err, "ERROR- ", "Option value out of range: {} ({})", "\n"}) \
    X(option_value_no_label, {Stream::err, "ERROR- ", "Option value is no label: {}", "\n"}) \
    X(invalid_base_address, {Stream::err, "ERROR- ", "Invalid Base Address: {}", "\n"}) \
    X(timing_options_together, \
      {Stream::err, "ERROR- ", "Options --ticks-per-beat and --tick-rate given together", "\n"}) \
    X(too_many_voices, {Stream::err, "ERROR- ", "More than 4 voices: {}", "\n"}) \
    /* The MIDI file and what it holds. */ \
    X(cant_open_midi, {Stream::err, "ERROR- ", "Can't open MIDI file: {}: {}", "\n"}) \
    /* A refused MIDI file: the reason, then where; the file is the message's place. */ \
    X(bad_midi, \
      {Stream::err, "ERROR- ", "{}", " in {file}, at byte offset {}\n", "{}, at byte offset {}"}) \
    X(bad_midi_track, \
      {Stream::err, "ERROR- ", "{}", " in {file}, track {}, at byte offset {}\n", \
       "{}, in track {}, at byte offset {}"}) \
    X(smpte_needs_tick_rate, \
      {Stream::err, "ERROR- ", \
       "{} counts time in SMPTE frames: give --tick-rate, not --ticks-per-beat", "\n"}) \
    X(no_such_track, {Stream::err, "ERROR- ", "No track {} in {}: it has {} track chunks", "\n"}) \
    X(no_track_named, {Stream::err, "ERROR- ", "No track named {} in {}", "\n"}) \
    X(several_tracks_named, \
      {Stream::err, "ERROR- ", "Several tracks named {} in {}: tracks {}; name one with track:N", \
       "\n"}) \
    X(no_notes, {Stream::err, "ERROR- ", "No notes to convert in {}", "\n"}) \
    X(only_percussion, \
      {Stream::err, "ERROR- ", \
       "No notes to convert in {}: it holds only percussion (channel 10); take it with " \
       "--voice channel:10", "\n"}) \
    X(all_notes_dropped, \
      {Stream::err, "ERROR- ", "No notes to convert in {}: every note rounds to no driver tick", \
       "\n"}) \
    X(voice_without_notes, {Stream::err, "ERROR- ", "Voice {} has no notes: {}", "\n"}) \
    X(song_too_long, \
      {Stream::err, "ERROR- ", "Song of {} driver ticks, longer than bvxmidi writes ({})", "\n"}) \
    /* Instruments. */ \
    X(cant_open_instruments, {Stream::err, "ERROR- ", "Can't open instrument source: {}: {}", "\n"}) \
    X(instrument_not_defined, \
      {Stream::err, "ERROR- ", "Instrument {} of {} is not defined in {}", "\n"}) \
    X(no_instruments, {Stream::err, "ERROR- ", "No instruments defined in {}", "\n"}) \
    /* The outputs. */ \
    X(output_exists, \
      {Stream::err, "ERROR- ", "Output file exists, not replaced without --force: {}", "\n"}) \
    X(output_overwrites_input, \
      {Stream::err, "ERROR- ", "Output file would overwrite an input file: {}", "\n"}) \
    X(output_unresolvable, \
      {Stream::err, "ERROR- ", "Output file can't be resolved: {}: {}", "\n"}) \
    X(cant_make_beside_output, \
      {Stream::err, "ERROR- ", "Can't make a file beside the output: {}: {}", "\n"}) \
    X(couldnt_write_output, {Stream::err, "ERROR- ", "Couldn't write {}: {}", "\n"}) \
    X(couldnt_write_sources, \
      {Stream::err, "ERROR- ", "Couldn't write the sources: no file was written or changed", \
       "\n"}) \
    X(not_built, \
      {Stream::err, "ERROR- ", "The source written for {} does not build: please report this", \
       "\n"}) \
    X(couldnt_write_standard_output, \
      {Stream::err, "ERROR- ", "Couldn't write to standard output", "\n"}) \
    X(out_of_memory, {Stream::err, "ERROR- ", "Out of Memory.", "\n"}) \
    /* Why a MIDI file is refused, each followed by where. */ \
    X(fault_too_large, {Stream::err, "", "File larger than a MIDI file may be ({} bytes)", ""}) \
    X(fault_not_midi, {Stream::err, "", "Not a MIDI file: no MThd header", ""}) \
    X(fault_truncated_header, {Stream::err, "", "File ends inside the header chunk", ""}) \
    X(fault_bad_header_length, {Stream::err, "", "Header chunk length {} is below 6", ""}) \
    X(fault_format_2, \
      {Stream::err, "", "MIDI format 2 (independent sequences) is not read, only 0 and 1", ""}) \
    X(fault_bad_format, {Stream::err, "", "Unknown MIDI format {}", ""}) \
    X(fault_no_tracks, {Stream::err, "", "The header declares no track chunk", ""}) \
    X(fault_bad_track_count, \
      {Stream::err, "", "Format 0 with {} track chunks declared, not 1", ""}) \
    X(fault_bad_division, {Stream::err, "", "Division {} gives no time", ""}) \
    X(fault_track_count_mismatch, \
      {Stream::err, "", "File ends after {} track chunks, fewer than its header declares", ""}) \
    X(fault_not_a_track_chunk, {Stream::err, "", "No chunk where one begins", ""}) \
    X(fault_truncated_chunk, {Stream::err, "", "File ends inside a chunk's type and length", ""}) \
    X(fault_chunk_past_end, \
      {Stream::err, "", "Chunk length {} runs past the end of the file", ""}) \
    X(fault_bad_delta, {Stream::err, "", "Number longer than 4 bytes", ""}) \
    X(fault_running_status_without_status, \
      {Stream::err, "", "Data byte {} where an event begins, with no status before it", ""}) \
    X(fault_bad_status, {Stream::err, "", "Status byte {} can't begin an event", ""}) \
    X(fault_bad_data_byte, {Stream::err, "", "Data byte {} of 128 or more in a channel event", ""}) \
    X(fault_truncated_event, {Stream::err, "", "Track chunk ends inside an event", ""}) \
    X(fault_bad_meta_length, \
      {Stream::err, "", "Tempo or time signature event of {} bytes", ""}) \
    X(fault_bad_tempo, {Stream::err, "", "Tempo of 0 microseconds per quarter note", ""}) \
    X(fault_bad_time_signature, {Stream::err, "", "Time signature out of range ({})", ""}) \
    X(fault_missing_end_of_track, \
      {Stream::err, "", "Track chunk ends without an end-of-track event", ""}) \
    /* Standard output: help, version and the summary. */ \
    X(help, {Stream::out, "", kUsageText, "\n{}"}) \
    X(version, {Stream::out, "", "bvxmidi {}", "\n"}) \
    X(option_output_dir, \
      {Stream::out, "", "write the sources into DIR (default: the current directory)", ""}) \
    X(option_name, \
      {Stream::out, "", "name the sources NAME_inst.txt, NAME_1.txt, ... (default: the\n" \
       "                        MIDI file's name without its extension, other characters\n" \
       "                        than letters, digits and _ made _, song_ before a digit)", ""}) \
    X(option_ticks_per_beat, \
      {Stream::out, "", "N driver ticks per quarter note; tempo changes ignored", ""}) \
    X(option_tick_rate, \
      {Stream::out, "", "HZ driver ticks per second, the tempo map followed (the default:\n" \
       "                        --tick-rate 60)", ""}) \
    X(option_voice, \
      {Stream::out, "", "convert WHICH: track:N, channel:N (1-16) or a track's name; up to\n" \
       "                        four, in order, the voices left planned (default: the tune\n" \
       "                        first, then what the voices can hold)", ""}) \
    X(option_chords, \
      {Stream::out, "", "keep the highest (the default) or lowest note of a chord where the\n" \
       "                        voices can't hold them all", ""}) \
    X(option_grid, \
      {Stream::out, "", "snap starts and ends to a grid of TICKS driver ticks", ""}) \
    X(option_transpose, {Stream::out, "", "move every note by N semitones", ""}) \
    X(option_instruments, \
      {Stream::out, "", "use the instruments of FILE instead of writing stubs", ""}) \
    X(option_map, \
      {Stream::out, "", "play MIDI program PROGRAM (1-128) with instrument NAME", ""}) \
    X(option_no_calls, \
      {Stream::out, "", "write every note in the main block: no called blocks for repeats", \
       ""}) \
    X(option_base, \
      {Stream::out, "", "the base address of the printed bvxc command (default: $4000)", ""}) \
    X(option_force, {Stream::out, "", "replace existing sources of the same names", ""}) \
    X(option_messages, \
      {Stream::out, "", \
       "write errors as FORM: standard (the default), gnu (bvxmidi: error:\n" \
       "                        text, or FILE: error: text for the MIDI file) or json (an\n" \
       "                        object per line)", \
       ""}) \
    X(option_help, {Stream::out, "", "print this help and exit", ""}) \
    X(option_version, {Stream::out, "", "print the version and exit", ""}) \
    X(summary_voice, \
      {Stream::out, "", \
       "Voice {} in {}, {}: {} notes, timing error at most {} MIDI ticks, {} driver ticks, {} " \
       "bytes", "\n"}) \
    X(summary_tune, \
      {Stream::out, "", "  the tune: {} of its {} notes in this voice, {} in the others", "\n"}) \
    X(summary_calls, {Stream::out, "", "  repeated bars: calls {}, blocks {}", "\n"}) \
    X(summary_out_of_range, \
      {Stream::out, "", "  notes out of the timer's range at their instrument's tuning: {} ({})", \
       "\n"}) \
    X(summary_transpose, {Stream::out, "", "  --transpose {} brings the voice into range", "\n"}) \
    X(summary_no_transpose, {Stream::out, "", "  no --transpose brings the voice into range", \
                             "\n"}) \
    X(summary_written, \
      {Stream::out, "", "{} of the file's {} notes written; four voices can hold at most {}", \
       "\n"}) \
    X(summary_track_left_out, \
      {Stream::out, "", "Left out: track {}, {} notes, no voice free for them", "\n"}) \
    X(summary_tracks_left_out, \
      {Stream::out, "", "Left out: {} more tracks, {} notes, no voice free for them", "\n"}) \
    X(summary_chords_left_out, \
      {Stream::out, "", "Left out: {} notes of chords, more at once than the voices hold", \
       "\n"}) \
    X(summary_percussion_left_out, \
      {Stream::out, "", \
       "Left out: {} notes of the percussion channel 10 (--voice channel:10 takes them)", \
       "\n"}) \
    X(summary_short_left_out, \
      {Stream::out, "", "Left out: {} notes too short for the driver's ticks ({} keeps them all)", \
       "\n"}) \
    X(summary_short_no_rate, \
      {Stream::out, "", "Left out: {} notes too short for the driver's ticks", "\n"}) \
    X(summary_pitch_bends_left_out, {Stream::out, "", "Left out: {} pitch bends", "\n"}) \
    X(summary_tempo_drift, \
      {Stream::out, "", \
       "Tempo: {} changes in the file, which --ticks-per-beat leaves out: the timing drifts up " \
       "to {} seconds from the file's; --tick-rate follows them", "\n"}) \
    X(summary_fits, \
      {Stream::out, "", "Music image: {} bytes at {}, {} bytes left below $FFFF", "\n"}) \
    X(summary_too_long, \
      {Stream::out, "", "Music image: {} bytes at {}: does not fit below $FFFF by {} bytes", \
       "\n"}) \
    X(summary_command, {Stream::out, "", "{}", "\n"}) \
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
