// Every text bvxc prints, one named message each, defined by one list.
#pragma once

#include <array>

#include "report/message.h"

namespace msg {

inline constexpr std::string_view kUsageText =
    "Usage:\nbvxc $dest_addr sfx_file.txt\nbvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]";

// The usage text on one line, as the one-line message forms show it.
inline constexpr std::string_view kUsageRecord =
    "Usage: bvxc $dest_addr sfx_file.txt | bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]";

// What the one-line forms say of a command line of the wrong length, before the usage
// record, which is the second value.
inline constexpr std::string_view kArgumentCountRecord =
    "Wrong number of arguments: {} given, 2 (effects) or 4 to 7 (music) wanted. {}";
inline constexpr std::string_view kOptionAfterBaseRecord =
    "Option after the base address: {}: options go before it. {}";

// What a command takes, as the one-line records name it: "rest needs a duration".
inline constexpr std::string_view kTakesDuration = "a duration";
inline constexpr std::string_view kTakesCount = "a count";
inline constexpr std::string_view kTakesSmallCount = "a count, 0 to 255";
inline constexpr std::string_view kTakesByte = "a value, 0 to 255";
inline constexpr std::string_view kTakesNumber = "a number";
inline constexpr std::string_view kTakesTwoNumbers = "a number, then an optional second";
inline constexpr std::string_view kTakesReal = "a real number, 0 or more";
inline constexpr std::string_view kTakesInstrument = "an instrument name";
inline constexpr std::string_view kTakesLabel = "a label";
inline constexpr std::string_view kTakesSfx = "a duration, then an optional value";
// What takes a value, where the record names no command.
inline constexpr std::string_view kNoteSubject = "a note";
inline constexpr std::string_view kLabelPrioritySubject = "a label's priority";
inline constexpr std::string_view kSfxValueSubject = "the value of sfx";
// The ranges out-of-range records name.
inline constexpr std::string_view kRangeByte = "0 to 255";
inline constexpr std::string_view kRangeTuning = "a finite number, 0 or more";

// Where a warning names its source line, and where it has none.
inline constexpr std::string_view kWarningPlace = " in : {file},{line} [-W{warning}]\n";
inline constexpr std::string_view kWarningNoPlace = " [-W{warning}]\n";

// Every message, one row each: the errors in the order of the manual's error table,
// the warnings, then the standard output's help, version and progress lines. A row is
// X(name, {stream, prefix, text, place[, record[, warning]]}); the list defines each
// message under its name and makes the catalogue, in the same order.
// clang-format off
#define BVXC_MESSAGES(X) \
    /* The command line. */ \
    X(usage, {Stream::err, "", kUsageText, "\n", kUsageRecord}) \
    /* The usage text too, in the standard form; the one-line forms say why. */ \
    X(wrong_argument_count, {Stream::err, "", kUsageText, "\n", kArgumentCountRecord}) \
    X(option_after_base, {Stream::err, "", kUsageText, "\n", kOptionAfterBaseRecord}) \
    X(unknown_option, {Stream::err, "ERROR- ", "Unknown option: {}", "\n"}) \
    X(option_needs_value, {Stream::err, "ERROR- ", "Option needs a value: {}", "\n"}) \
    X(output_option_twice, {Stream::err, "ERROR- ", "Output option given twice: {}", "\n"}) \
    X(option_value_no_name, \
      {Stream::err, "ERROR- ", "Option value is no assembler name: {}", "\n"}) \
    X(option_needs_symbols, {Stream::err, "ERROR- ", "Option needs --symbols: {}", "\n"}) \
    X(option_value_no_number, \
      {Stream::err, "ERROR- ", "Option value is no whole number: {}", "\n"}) \
    X(invalid_base_address, \
      {Stream::err, "", "Invalid Base Address", "\n", \
       "Invalid Base Address: '{}' (an address is a number from 0 to $FFFF, such as $C000)"}) \
    X(cant_open_source, \
      {Stream::err, "ERROR- ", "Can't Open Source File:  {file}", "\n", \
       "can't open the source file: {}"}) \
    X(output_overwrites_source, \
      {Stream::err, "ERROR- ", "Output file would overwrite a source file: {}", "\n"}) \
    X(outputs_name_one_file, {Stream::err, "ERROR- ", "Two outputs name the same file: {}", "\n"}) \
    X(output_unresolvable, \
      {Stream::err, "ERROR- ", "Output file can't be resolved: {}: {}", "\n"}) \
    X(output_not_music_image, \
      {Stream::err, "ERROR- ", "Output file is no music image, not replaced: {}", "\n"}) \
    X(output_of_another_user, \
      {Stream::err, "ERROR- ", \
       "Output file belongs to another user in a sticky directory, not replaced: {}", "\n"}) \
    /* Instrument sources. */ \
    /* Each row whose standard text is another's says what else went wrong. */ \
    X(header_unparsable, \
      {Stream::err, "Error- ", "Unable to parse instrument/sfx header", " in :  {file},{line}\n", \
       "Unable to parse instrument/sfx header: '{}' needs a decimal priority after it"}) \
    X(header_priority_unparsable, \
      {Stream::err, "Error- ", "Unable to parse instrument/sfx header", " in :  {file},{line}\n", \
       "Unable to parse instrument/sfx header: '{}' is no decimal priority"}) \
    X(garbage_on_line, \
      {Stream::err, "Error- ", "Garbage on line", " in : {file},{line}\n", \
       "Garbage on line: '{}'"}) \
    X(nul_on_line, \
      {Stream::err, "Error- ", "Garbage on line", " in : {file},{line}\n", \
       "Garbage on line: a NUL byte"}) \
    X(instrument_exists, \
      {Stream::err, "Error- ", "Instrument '{}' already exists", " : {file},{line}\n", \
       "Instrument '{}' already exists: it is defined on line {}"}) \
    X(invalid_command, {Stream::err, "Error- ", "Invalid command '{}'", " in : {file},{line}\n"}) \
    X(invalid_syntax, \
      {Stream::err, "Error- ", "Invalid command syntax", " in : {file},{line}\n", \
       "{} needs {}"}) \
    X(operand_no_number, \
      {Stream::err, "Error- ", "Invalid command syntax", " in : {file},{line}\n", \
       "'{}' is no number ({} takes {})"}) \
    X(unexpected_end_of_instrument, \
      {Stream::err, "Error- ", "Unexpected end of instrument", " in : {file},{line}\n", \
       "Unexpected end of instrument: the file ends before the '}' of '{}'"}) \
    X(operand_out_of_range, \
      {Stream::err, "Error- ", "Operand out of range.", "\n", \
       "Operand out of range: {} ({} takes {})"}) \
    X(volume_out_of_range, \
      {Stream::err, "Error- ", "Operand out of range.", "\n", \
       "Operand out of range: {} (volume's first value takes 0 to 255)"}) \
    X(duration_fraction, \
      {Stream::err, "Error- ", "Operand out of range.", "\n", "durations take no fraction: {}"}) \
    X(count_fraction, \
      {Stream::err, "Error- ", "Operand out of range.", "\n", "counts take no fraction: {}"}) \
    X(value_fraction, \
      {Stream::err, "Error- ", "Operand out of range.", "\n", "{} takes no fraction: {}"}) \
    X(end_in_header, \
      {Stream::err, "Error- ", "Can't END in instrument header.", "\n", \
       "Can't END in instrument header: 'end' goes after the '{' of '{}'"}) \
    X(rest_in_header, \
      {Stream::err, "Error- ", "Can't REST in instrument header.", "\n", \
       "Can't REST in instrument header: 'rest' goes after the '{' of '{}'"}) \
    X(loop_in_header, \
      {Stream::err, "Error- ", "Can't LOOP in instrument header.", "\n", \
       "Can't LOOP in instrument header: '{}' goes after the '{' of '{}'"}) \
    X(note_end_in_header, \
      {Stream::err, "Error- ", "Can't set NOTE END in instrument header.", "\n", \
       "Can't set NOTE END in instrument header: 'noteoff' goes after the '{' of '{}'"}) \
    X(tuning_in_body, \
      {Stream::err, "Error- ", "Can only set TUNING in instrument header.", "\n", \
       "Can only set TUNING in instrument header: 'tuning' goes before the '{' of '{}'"}) \
    /* Instrument table block and equates file. */ \
    X(no_instruments, \
      {Stream::err, "Error- ", "No instruments/sfx found in source.", "\n", \
       "No instruments/sfx found in source: a definition is a name line, then '{' and '}'"}) \
    X(instrument_table_too_large, \
      {Stream::err, "Error- ", \
       "Instrument/sfx table is larger than 65536 bytes.", \
       "\n", "Instrument/sfx table is larger than 65536 bytes, by {} bytes."}) \
    X(cant_create_equates, \
      {Stream::err, "Error- ", "Couldn't create equate file for sfx.", "\n", \
       "can't write the equates file: {}"}) \
    /* Track sources. */ \
    X(expecting_brace, \
      {Stream::err, "Error- ", "Expecting '{'", "\n", \
       "Expecting '{' on the line after label '{}', not '{}'"}) \
    X(unexpected_end_of_block, \
      {Stream::err, "Error- ", "Unexpected end of music block", " in : {file},{line}\n", \
       "Unexpected end of music block: the file ends before the '}' of '{}'"}) \
    X(second_main_block, \
      {Stream::err, "Error- ", "Second main block defined", " in : {file},{line}\n", \
       "Second main block defined: '{}' has a priority, and so has an earlier label of this " \
       "track source"}) \
    X(block_already_defined, \
      {Stream::err, "Error- ", "Block already defined with label : {}", "\n", \
       "Block already defined with label : {} (on line {} of track source {})"}) \
    X(instrument_not_defined, {Stream::err, "Error- ", "Instrument not defined : {}", "\n"}) \
    X(instrument_number_too_large, \
      {Stream::err, "Error- ", "Instrument number above 255 : {}", "\n", \
       "Instrument number above 255 : {} is instrument {}, and a track can use 0 to 255"}) \
    X(instrument_not_set, \
      {Stream::err, "Error- ", "Instrument not set", "\n", \
       "Instrument not set: '{}' comes before any 'using' in this track source"}) \
    X(note_parse_failure, \
      {Stream::err, "Error- ", "note parse failure.", "\n", \
       "'{}' is neither a note nor a track command"}) \
    /* Music image. */ \
    X(unresolved_label, \
      {Stream::err, "Error- ", "Unable to resolve label '{}'", " in : {line}\n"}) \
    X(music_image_too_large, \
      {Stream::err, "Error- ", \
       "Music image is larger than 65536 bytes.", \
       "\n", "Music image is larger than 65536 bytes, by {} bytes."}) \
    /* Any stage. */ \
    X(cant_read_source, {Stream::err, "Error- ", "Couldn't read source file: {}: {}", "\n"}) \
    X(source_too_large, {Stream::err, "Error- ", "Source file larger than 64 MiB: {}", "\n"}) \
    X(cannot_close_instrument_source, \
      {Stream::err, "Error- ", "Cannot close instrument/sfx file.", "\n"}) \
    X(cannot_close_track_source, {Stream::err, "Error- ", "Cannot close music file.", "\n"}) \
    X(out_of_memory, {Stream::err, "Error- ", "Out of Memory.", "\n"}) \
    /* The command's line after a failed build stage, saying which output was not made. */ \
    X(cant_make_beside_output, \
      {Stream::err, "ERROR- ", "Can't make a file beside the output: {}: {}", "\n"}) \
    X(cant_keep_earlier_output, \
      {Stream::err, "ERROR- ", "Can't keep the earlier output under a second name: {}: {}", \
       "\n"}) \
    X(output_no_longer_file, \
      {Stream::err, "ERROR- ", "Output file is no longer a regular file, not replaced: {}", \
       "\n"}) \
    X(cant_put_output_in_place, \
      {Stream::err, "ERROR- ", "Can't put the output in place: {}: {}", "\n"}) \
    X(couldnt_make_equates, {Stream::err, "ERROR- ", "Couldn't make sfx equates file.", "\n"}) \
    X(couldnt_generate_instrument_block, \
      {Stream::err, "ERROR- ", "Couldn't generate instrument/sfx binary block.", "\n"}) \
    X(couldnt_write_sfx, \
      {Stream::err, "ERROR- ", "Couldn't write instrument/sfx output file.", "\n", \
       "can't write the sfx file: {}"}) \
    X(couldnt_generate_music, \
      {Stream::err, "ERROR- ", "Couldn't generate music binary block.", "\n"}) \
    X(couldnt_write_music, \
      {Stream::err, "ERROR- ", "Couldn't write music output file.", "\n", \
       "can't write the music file: {}"}) \
    X(couldnt_write_listing, \
      {Stream::err, "ERROR- ", "Couldn't write listing file.", "\n", \
       "can't write the listing file: {}"}) \
    X(couldnt_write_symbols, \
      {Stream::err, "ERROR- ", "Couldn't write symbols file.", "\n", \
       "can't write the symbols file: {}"}) \
    X(warnings_as_errors, {Stream::err, "ERROR- ", "Warnings treated as errors.", "\n"}) \
    X(couldnt_write_standard_output, \
      {Stream::err, "ERROR- ", "Couldn't write to standard output.", "\n"}) \
    /* Errors the one-line forms alone report, where the standard form has stopped at */ \
    /* the first or reads the line as something else. */ \
    X(stray_brace, {Stream::err, "", "'}' closes nothing: no definition or block is open", ""}) \
    X(missing_brace, \
      {Stream::err, "", "'{}' begins a new {}: a '}' is probably missing before it", ""}) \
    /* Notes: the one-line forms' context records after an error. */ \
    X(definition_opened_here, {Stream::err, "", "definition '{}' opened here", ""}) \
    X(block_opened_here, {Stream::err, "", "block '{}' opened here", ""}) \
    X(reads_like_track_source, \
      {Stream::err, "", \
       "this reads like a track source: track sources follow the instrument source " \
       "(bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt ...)", ""}) \
    X(reads_like_instrument_source, \
      {Stream::err, "", \
       "this reads like an instrument source of music mode: it follows the output name " \
       "(bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt ...)", ""}) \
    X(reads_like_sfx_source, \
      {Stream::err, "", \
       "this reads like an sfx source, whose definitions have priorities: it takes the " \
       "two-argument form (bvxc $dest_addr sfx_file.txt)", ""}) \
    X(wide_text, \
      {Stream::err, "", "the file is {} text: bvxc reads UTF-8: save it as UTF-8", ""}) \
    X(cr_line_ends, \
      {Stream::err, "", \
       "the lines end in CR alone: save the file with LF or CR LF line ends", ""}) \
    X(stopped_after_errors, {Stream::err, "", "stopped after {} errors (--max-errors)", ""}) \
    /* Warnings, each shown only when its name is turned on, with its place and name. */ \
    X(priority_cut, \
      {Stream::err, "Warning- ", \
       "Priority '{}' does not fit in a byte: {} is kept", \
       kWarningPlace, "", Warning::truncation}) \
    X(loop_count_cut, \
      {Stream::err, "Warning- ", \
       "Loop count '{}' does not fit in a byte: {} is kept", \
       kWarningPlace, "", Warning::truncation}) \
    X(volume_b_cut, \
      {Stream::err, "Warning- ", \
       "Volume B '{}' does not fit in a byte: {} is kept", \
       kWarningPlace, "", Warning::truncation}) \
    X(operand_clamped, \
      {Stream::err, "Warning- ", \
       "Number '{}' is outside -32768 to 65535: {} is kept", \
       kWarningPlace, "", Warning::truncation}) \
    X(fraction_capped, \
      {Stream::err, "Warning- ", \
       "Fraction of '{}' is above 255: 255 is kept", \
       kWarningPlace, "", Warning::truncation}) \
    X(characters_ignored, \
      {Stream::err, "Warning- ", \
       "Characters '{}' after the number in '{}' are ignored", \
       kWarningPlace, "", Warning::trailing}) \
    X(label_token_passed_over, \
      {Stream::err, "Warning- ", \
       "'{}' after label '{}' is passed over: only a decimal priority may follow a label", \
       kWarningPlace, "", Warning::trailing}) \
    X(fraction_counts_256ths, \
      {Stream::err, "Warning- ", \
       "Fraction of '{}' is {}/256, not {}/10: fractions count 256ths; '{}' is nearest to {}/10", \
       kWarningPlace, "", Warning::fraction}) \
    X(number_without_digit, \
      {Stream::err, "Warning- ", \
       "Number '{}' has no digit after its '{}': it reads 0", \
       kWarningPlace, "", Warning::digits}) \
    X(pitch_too_high, \
      {Stream::err, "Warning- ", \
       "Note '{}' is {} Hz after tuning, above what the timer can play: it sounds as setting 0", \
       kWarningPlace, "", Warning::pitch}) \
    X(pitch_too_low, \
      {Stream::err, "Warning- ", \
       "Note '{}' is {} Hz after tuning, below what the timer can play: it sounds as setting 1023", \
       kWarningPlace, "", Warning::pitch}) \
    X(line_too_long, \
      {Stream::err, "Warning- ", \
       "Line is longer than 254 characters: the rest is read as the next line", \
       kWarningPlace, "", Warning::long_line}) \
    X(loop_without_endloop, \
      {Stream::err, "Warning- ", \
       "'loop' has no 'endloop' before the end of '{}'", \
       kWarningPlace, "", Warning::loop}) \
    X(endloop_without_loop, \
      {Stream::err, "Warning- ", \
       "'endloop' has no 'loop' before it in '{}'", \
       kWarningPlace, "", Warning::loop}) \
    X(called_without_return, \
      {Stream::err, "Warning- ", \
       "Block '{}' is called but has no 'return'", \
       kWarningPlace, "", Warning::flow}) \
    X(main_without_end, \
      {Stream::err, "Warning- ", \
       "Main block '{}' has no 'end'", \
       kWarningPlace, "", Warning::flow}) \
    X(calls_itself, \
      {Stream::err, "Warning- ", "Block '{}' calls itself", kWarningPlace, "", Warning::flow}) \
    X(block_never_called, \
      {Stream::err, "Warning- ", \
       "Block '{}' is no main block and is never called", \
       kWarningPlace, "", Warning::unused}) \
    X(instrument_unused, \
      {Stream::err, "Warning- ", \
       "Instrument '{}' is used by no track", \
       kWarningPlace, "", Warning::unused}) \
    X(track_without_block, \
      {Stream::err, "Warning- ", "Track source has no block", kWarningPlace, "", Warning::empty}) \
    X(block_without_statement, \
      {Stream::err, "Warning- ", \
       "Block '{}' has no statement", \
       kWarningPlace, "", Warning::empty}) \
    X(block_wraps, \
      {Stream::err, "Warning- ", \
       "Block '{}' at {} runs past $FFFF and wraps to $0000", \
       kWarningPlace, "", Warning::wrap}) \
    X(instrument_wraps, \
      {Stream::err, "Warning- ", \
       "Instrument/sfx '{}' at {} runs past $FFFF and wraps to $0000", \
       kWarningPlace, "", Warning::wrap}) \
    X(output_wraps, \
      {Stream::err, "Warning- ", \
       "Output of {} bytes at {} runs past $FFFF and wraps to $0000", \
       kWarningNoPlace, "", Warning::wrap}) \
    X(equate_not_assembler_name, \
      {Stream::err, "Warning- ", \
       "Equate '{}' is no assembler name: an assembly source can't refer to it", \
       kWarningPlace, "", Warning::symbol_name}) \
    X(symbol_not_assembler_name, \
      {Stream::err, "Warning- ", \
       "Symbol '{}' is no assembler name: the symbols file has it as a comment", \
       kWarningPlace, "", Warning::symbol_name}) \
    X(symbol_not_c_name, \
      {Stream::err, "Warning- ", \
       "Symbol '{}' is no C name: the symbols file leaves it out", \
       kWarningPlace, "", Warning::symbol_name}) \
    /* Standard output: help, version and progress. */ \
    X(help, {Stream::out, "", kUsageText, "\n{}"}) \
    X(version, {Stream::out, "", "bvxc {}", "\n"}) \
    /* What --help says each option does, after its names. */ \
    X(option_help, {Stream::out, "", "print this help and exit", ""}) \
    X(option_version, {Stream::out, "", "print the version and exit", ""}) \
    X(option_listing, \
      {Stream::out, "", "write a listing of the output, line by line, to FILE", ""}) \
    X(option_symbols, \
      {Stream::out, "", "write the symbols of every address and size to FILE", ""}) \
    X(option_symbols_format, \
      {Stream::out, "", \
       "write the symbols file as FORM: equ (the default), assign,\n" \
       "                        c (a C header) or json (a map of the output)", ""}) \
    X(option_prefix, \
      {Stream::out, "", "begin every name of the equates and symbols files with NAME", ""}) \
    /* Help lines go on, indented under the first, where one would be too long. */ \
    X(option_warning, \
      {Stream::out, "", \
       "turn on warning NAME; -Wall turns on all, -Wno-NAME one off,\n" \
       "                        -Werror makes any warning fail the run, -Wno-error undoes it.\n" \
       "                        NAME is one of truncation, trailing, fraction, digits, pitch,\n" \
       "                        long-line, loop, flow, unused, empty, wrap, symbol-name", \
       ""}) \
    X(option_messages, \
      {Stream::out, "", \
       "write errors and warnings as FORM: standard (the default),\n" \
       "                        gnu (FILE:LINE:COLUMN: error: text) or json (an object per line)", \
       ""}) \
    X(option_max_errors, \
      {Stream::out, "", \
       "in the gnu and json forms, stop after N errors\n" \
       "                        (20 unless given; 0 for no limit)", ""}) \
    X(sfx_mode, {Stream::out, "", "Sound Effects Mode...", "\n"}) \
    X(music_mode, {Stream::out, "", "Music Mode...", "\n"}) \
    X(saving_equates, {Stream::out, "", "Saving sfx equates to : {}", "\n"}) \
    X(instruments_found, {Stream::out, "", "{} instruments/sfx were found", "\n"}) \
    X(instrument_table_size, \
      {Stream::out, "", "The current instrument/sfx table is: {} bytes", "\n"}) \
    X(saving_sfx, {Stream::out, "", "Saving sfx binary to : {}", "\n"}) \
    X(music_size, {Stream::out, "", "The current music binary size is : {} bytes", "\n"}) \
    X(saving_music, {Stream::out, "", "Saving music binary to : {}", "\n"}) \
    X(saving_listing, {Stream::out, "", "Saving listing to : {}", "\n"}) \
    X(saving_symbols, {Stream::out, "", "Saving symbols to : {}", "\n"}) \
    /* end of the list */
// clang-format on

#define BVXC_DEFINE_MESSAGE(name, ...) inline constexpr Message name __VA_ARGS__;
BVXC_MESSAGES(BVXC_DEFINE_MESSAGE)
#undef BVXC_DEFINE_MESSAGE

// Every message of the list, for the checks of the catalogue against the manual.
#define BVXC_MESSAGE_ADDRESS(name, ...) &name,
inline constexpr std::array kCatalogue = {BVXC_MESSAGES(BVXC_MESSAGE_ADDRESS)};
#undef BVXC_MESSAGE_ADDRESS

// Hints, shown after an error's text by the one-line message forms.
inline constexpr std::string_view kHintNearest = "did you mean '{}'?";
inline constexpr std::string_view kHintNoteForm =
    "a note is a letter a-g, then '.', 's' (sharp) or 'b' (flat), then the octave: c.4, cs4, db3";

}  // namespace msg
