// Every text bvxc prints, one named message each, defined by one list.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "report/message.h"
#include "report/warning.h"

// bvxc's warnings, one row each: W(enumerator, the name -WNAME and the messages spell).
// A warning's texts are its rows in BVXC_MESSAGES below, which name the enumerator.
// clang-format off
#define BVXC_WARNINGS(W) \
    W(truncation, "truncation")   /* a number reduced to what its field holds */ \
    W(trailing, "trailing")       /* characters after a number, or a label line's second */ \
                                  /* token, passed over */ \
    W(fraction, "fraction")       /* a fraction of one decimal digit, which counts 256ths */ \
    W(digits, "digits")           /* a '$' or '%' without a digit, which reads 0 */ \
    W(pitch, "pitch")             /* a note outside what the timer can play */ \
    W(long_line, "long-line")     /* a source line read as two */ \
    W(loop, "loop")               /* a loop without its endloop, or an endloop without loop */ \
    W(flow, "flow")               /* a called block without return, a main block without */ \
                                  /* end, a self call */ \
    W(unused, "unused")           /* a block nothing calls, an instrument no track uses */ \
    W(empty, "empty")             /* a track source without a block, a block without a */ \
                                  /* statement */ \
    W(wrap, "wrap")               /* addresses that run past $FFFF to the bottom */ \
    W(symbol_name, "symbol-name") /* an equate or symbol that an assembler or C can't read */ \
    W(base_address, "base-address") /* a decimal base address the shell may have cut short */ \
    W(instrument, "instrument")   /* an sfx in a track source that chose no instrument */ \
    W(length, "length")           /* the tracks of a song end at different ticks */ \
    /* end of the list */
// clang-format on

#define BVXC_WARNING_ENUMERATOR(name, spelling) name,
enum class Warning : uint8_t { none, BVXC_WARNINGS(BVXC_WARNING_ENUMERATOR) };
#undef BVXC_WARNING_ENUMERATOR

// Every warning by its name, as -WNAME and the messages spell it.
#define BVXC_WARNING_NAME(name, spelling) std::pair{Warning::name, std::string_view(spelling)},
inline constexpr std::array kWarningNames = {BVXC_WARNINGS(BVXC_WARNING_NAME)};
#undef BVXC_WARNING_NAME
static_assert(kWarningNames.size() < WarningSet::kMaxWarnings);

constexpr std::string_view warning_name(Warning warning) {
    for (const auto& [which, name] : kWarningNames) {
        if (which == warning) {
            return name;
        }
    }
    return {};
}

constexpr std::optional<Warning> find_warning(std::string_view name) {
    for (const auto& [which, known] : kWarningNames) {
        if (known == name) {
            return which;
        }
    }
    return std::nullopt;
}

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
// X(name, {.stream, .prefix, .text, .place, .record, .warning}), naming only the parts
// the message has; the list defines each message under its name and makes the
// catalogue, in the same order.
// clang-format off
#define BVXC_MESSAGES(X) \
    /* The command line. */ \
    X(usage, {.text = kUsageText, .place = "\n", .record = kUsageRecord}) \
    /* The usage text too, in the standard form; the one-line forms say why. */ \
    X(wrong_argument_count, {.text = kUsageText, .place = "\n", .record = kArgumentCountRecord}) \
    X(option_after_base, {.text = kUsageText, .place = "\n", .record = kOptionAfterBaseRecord}) \
    X(unknown_option, {.prefix = "ERROR- ", .text = "Unknown option: {}", .place = "\n"}) \
    X(option_needs_value, \
      {.prefix = "ERROR- ", .text = "Option needs a value: {}", .place = "\n"}) \
    X(output_option_twice, \
      {.prefix = "ERROR- ", .text = "Output option given twice: {}", .place = "\n"}) \
    X(option_twice, {.prefix = "ERROR- ", .text = "Option given twice: {}", .place = "\n"}) \
    X(option_value_no_name, \
      {.prefix = "ERROR- ", .text = "Option value is no assembler name: {}", .place = "\n"}) \
    X(option_needs_symbols, \
      {.prefix = "ERROR- ", .text = "Option needs --symbols: {}", .place = "\n"}) \
    X(option_value_no_number, \
      {.prefix = "ERROR- ", .text = "Option value is no whole number: {}", .place = "\n"}) \
    X(invalid_base_address, \
      {.text = "Invalid Base Address", .place = "\n", .record = \
       "Invalid Base Address: '{}' (an address is a number from 0 to $FFFF, such as $C000)"}) \
    X(cant_open_source, \
      {.prefix = "ERROR- ", .text = "Can't Open Source File:  {file}", .place = "\n", \
       .record = "can't open the source file: {}"}) \
    X(output_overwrites_source, \
      {.prefix = "ERROR- ", .text = "Output file would overwrite a source file: {}", \
       .place = "\n"}) \
    X(outputs_name_one_file, \
      {.prefix = "ERROR- ", .text = "Two outputs name the same file: {}", .place = "\n"}) \
    X(output_unresolvable, \
      {.prefix = "ERROR- ", .text = "Output file can't be resolved: {}: {}", .place = "\n"}) \
    X(output_not_music_image, \
      {.prefix = "ERROR- ", .text = "Output file is no music image, not replaced: {}", .place = "\n"}) \
    X(output_of_another_user, \
      {.prefix = "ERROR- ", .text = "Output file belongs to another user in a sticky directory, not replaced: {}", .place = "\n"}) \
    /* Instrument sources. */ \
    /* Each row whose standard text is another's says what else went wrong. */ \
    X(header_unparsable, \
      {.prefix = "Error- ", .text = "Unable to parse instrument/sfx header", \
       .place = " in :  {file},{line}\n", \
       .record = "Unable to parse instrument/sfx header: '{}' needs a decimal priority after it"}) \
    X(header_priority_unparsable, \
      {.prefix = "Error- ", .text = "Unable to parse instrument/sfx header", \
       .place = " in :  {file},{line}\n", \
       .record = "Unable to parse instrument/sfx header: '{}' is no decimal priority"}) \
    X(garbage_on_line, \
      {.prefix = "Error- ", .text = "Garbage on line", .place = " in : {file},{line}\n", \
       .record = "Garbage on line: '{}'"}) \
    X(nul_on_line, \
      {.prefix = "Error- ", .text = "Garbage on line", .place = " in : {file},{line}\n", \
       .record = "Garbage on line: a NUL byte"}) \
    X(instrument_exists, \
      {.prefix = "Error- ", .text = "Instrument '{}' already exists", \
       .place = " : {file},{line}\n", \
       .record = "Instrument '{}' already exists: it is defined on line {}"}) \
    X(invalid_command, \
      {.prefix = "Error- ", .text = "Invalid command '{}'", .place = " in : {file},{line}\n"}) \
    X(invalid_syntax, \
      {.prefix = "Error- ", .text = "Invalid command syntax", .place = " in : {file},{line}\n", \
       .record = "{} needs {}"}) \
    X(operand_no_number, \
      {.prefix = "Error- ", .text = "Invalid command syntax", .place = " in : {file},{line}\n", \
       .record = "'{}' is no number ({} takes {})"}) \
    X(unexpected_end_of_instrument, \
      {.prefix = "Error- ", .text = "Unexpected end of instrument", \
       .place = " in : {file},{line}\n", \
       .record = "Unexpected end of instrument: the file ends before the '}' of '{}'"}) \
    X(operand_out_of_range, \
      {.prefix = "Error- ", .text = "Operand out of range.", .place = "\n", \
       .record = "Operand out of range: {} ({} takes {})"}) \
    X(volume_out_of_range, \
      {.prefix = "Error- ", .text = "Operand out of range.", .place = "\n", \
       .record = "Operand out of range: {} (volume's first value takes 0 to 255)"}) \
    X(duration_fraction, \
      {.prefix = "Error- ", .text = "Operand out of range.", .place = "\n", \
       .record = "durations take no fraction: {}"}) \
    X(count_fraction, \
      {.prefix = "Error- ", .text = "Operand out of range.", .place = "\n", \
       .record = "counts take no fraction: {}"}) \
    X(value_fraction, \
      {.prefix = "Error- ", .text = "Operand out of range.", .place = "\n", \
       .record = "{} takes no fraction: {}"}) \
    X(end_in_header, \
      {.prefix = "Error- ", .text = "Can't END in instrument header.", .place = "\n", \
       .record = "Can't END in instrument header: 'end' goes after the '{' of '{}'"}) \
    X(rest_in_header, \
      {.prefix = "Error- ", .text = "Can't REST in instrument header.", .place = "\n", \
       .record = "Can't REST in instrument header: 'rest' goes after the '{' of '{}'"}) \
    X(loop_in_header, \
      {.prefix = "Error- ", .text = "Can't LOOP in instrument header.", .place = "\n", \
       .record = "Can't LOOP in instrument header: '{}' goes after the '{' of '{}'"}) \
    X(note_end_in_header, \
      {.prefix = "Error- ", .text = "Can't set NOTE END in instrument header.", .place = "\n", \
       .record = "Can't set NOTE END in instrument header: 'noteoff' goes after the '{' of '{}'"}) \
    X(tuning_in_body, \
      {.prefix = "Error- ", .text = "Can only set TUNING in instrument header.", .place = "\n", \
       .record = \
       "Can only set TUNING in instrument header: 'tuning' goes before the '{' of '{}'"}) \
    /* Instrument table block and equates file. */ \
    X(no_instruments, \
      {.prefix = "Error- ", .text = "No instruments/sfx found in source.", .place = "\n", \
       .record = \
       "No instruments/sfx found in source: a definition is a name line, then '{' and '}'"}) \
    X(instrument_table_too_large, \
      {.prefix = "Error- ", .text = "Instrument/sfx table is larger than 65536 bytes.", \
       .place = "\n", .record = "Instrument/sfx table is larger than 65536 bytes, by {} bytes."}) \
    X(cant_create_equates, \
      {.prefix = "Error- ", .text = "Couldn't create equate file for sfx.", .place = "\n", \
       .record = "can't write the equates file: {}"}) \
    /* Track sources. */ \
    X(expecting_brace, \
      {.prefix = "Error- ", .text = "Expecting '{'", .place = "\n", \
       .record = "Expecting '{' on the line after label '{}', not '{}'"}) \
    X(unexpected_end_of_block, \
      {.prefix = "Error- ", .text = "Unexpected end of music block", \
       .place = " in : {file},{line}\n", \
       .record = "Unexpected end of music block: the file ends before the '}' of '{}'"}) \
    X(second_main_block, \
      {.prefix = "Error- ", .text = "Second main block defined", .place = " in : {file},{line}\n", \
       .record = \
       "Second main block defined: '{}' has a priority, and so has an earlier label of this " \
       "track source"}) \
    X(block_already_defined, \
      {.prefix = "Error- ", .text = "Block already defined with label : {}", .place = "\n", \
       .record = "Block already defined with label : {} (on line {} of track source {})"}) \
    X(instrument_not_defined, \
      {.prefix = "Error- ", .text = "Instrument not defined : {}", .place = "\n"}) \
    X(instrument_number_too_large, \
      {.prefix = "Error- ", .text = "Instrument number above 255 : {}", .place = "\n", .record = \
       "Instrument number above 255 : {} is instrument {}, and a track can use 0 to 255"}) \
    X(instrument_not_set, \
      {.prefix = "Error- ", .text = "Instrument not set", .place = "\n", \
       .record = "Instrument not set: '{}' comes before any 'using' in this track source"}) \
    X(note_parse_failure, \
      {.prefix = "Error- ", .text = "note parse failure.", .place = "\n", \
       .record = "'{}' is neither a note nor a track command"}) \
    /* Music image. */ \
    X(unresolved_label, \
      {.prefix = "Error- ", .text = "Unable to resolve label '{}'", .place = " in : {line}\n"}) \
    X(music_image_too_large, \
      {.prefix = "Error- ", .text = "Music image is larger than 65536 bytes.", .place = "\n", \
       .record = "Music image is larger than 65536 bytes, by {} bytes."}) \
    /* Any stage. */ \
    X(cant_read_source, \
      {.prefix = "Error- ", .text = "Couldn't read source file: {}: {}", .place = "\n"}) \
    X(source_too_large, \
      {.prefix = "Error- ", .text = "Source file larger than 64 MiB: {}", .place = "\n"}) \
    X(cannot_close_instrument_source, \
      {.prefix = "Error- ", .text = "Cannot close instrument/sfx file.", .place = "\n"}) \
    X(cannot_close_track_source, \
      {.prefix = "Error- ", .text = "Cannot close music file.", .place = "\n"}) \
    X(out_of_memory, {.prefix = "Error- ", .text = "Out of Memory.", .place = "\n"}) \
    /* The command's line after a failed build stage, saying which output was not made. */ \
    X(cant_make_beside_output, \
      {.prefix = "ERROR- ", .text = "Can't make a file beside the output: {}: {}", .place = "\n"}) \
    X(cant_keep_earlier_output, \
      {.prefix = "ERROR- ", .text = "Can't keep the earlier output under a second name: {}: {}", .place = "\n"}) \
    X(output_no_longer_file, \
      {.prefix = "ERROR- ", .text = "Output file is no longer a regular file, not replaced: {}", .place = "\n"}) \
    X(cant_put_output_in_place, \
      {.prefix = "ERROR- ", .text = "Can't put the output in place: {}: {}", .place = "\n"}) \
    X(couldnt_make_equates, \
      {.prefix = "ERROR- ", .text = "Couldn't make sfx equates file.", .place = "\n"}) \
    X(couldnt_generate_instrument_block, \
      {.prefix = "ERROR- ", .text = "Couldn't generate instrument/sfx binary block.", \
       .place = "\n"}) \
    X(couldnt_write_sfx, \
      {.prefix = "ERROR- ", .text = "Couldn't write instrument/sfx output file.", .place = "\n", \
       .record = "can't write the sfx file: {}"}) \
    X(couldnt_generate_music, \
      {.prefix = "ERROR- ", .text = "Couldn't generate music binary block.", .place = "\n"}) \
    X(couldnt_write_music, \
      {.prefix = "ERROR- ", .text = "Couldn't write music output file.", .place = "\n", \
       .record = "can't write the music file: {}"}) \
    X(couldnt_write_listing, \
      {.prefix = "ERROR- ", .text = "Couldn't write listing file.", .place = "\n", \
       .record = "can't write the listing file: {}"}) \
    X(couldnt_write_symbols, \
      {.prefix = "ERROR- ", .text = "Couldn't write symbols file.", .place = "\n", \
       .record = "can't write the symbols file: {}"}) \
    X(warnings_as_errors, \
      {.prefix = "ERROR- ", .text = "Warnings treated as errors.", .place = "\n"}) \
    X(couldnt_write_standard_output, \
      {.prefix = "ERROR- ", .text = "Couldn't write to standard output.", .place = "\n"}) \
    /* Errors the one-line forms alone report, where the standard form has stopped at */ \
    /* the first or reads the line as something else. */ \
    X(stray_brace, {.text = "'}' closes nothing: no definition or block is open"}) \
    X(missing_brace, {.text = "'{}' begins a new {}: a '}' is probably missing before it"}) \
    /* Notes: the one-line forms' context records after an error. */ \
    X(definition_opened_here, {.text = "definition '{}' opened here"}) \
    X(block_opened_here, {.text = "block '{}' opened here"}) \
    X(reads_like_track_source, \
      {.text = \
       "this reads like a track source: track sources follow the instrument source " \
       "(bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt ...)"}) \
    X(reads_like_instrument_source, \
      {.text = \
       "this reads like an instrument source of music mode: it follows the output name " \
       "(bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt ...)"}) \
    X(reads_like_sfx_source, \
      {.text = \
       "this reads like an sfx source, whose definitions have priorities: it takes the " \
       "two-argument form (bvxc $dest_addr sfx_file.txt)"}) \
    X(wide_text, {.text = "the file is {} text: bvxc reads UTF-8: save it as UTF-8"}) \
    X(cr_line_ends, \
      {.text = "the lines end in CR alone: save the file with LF or CR LF line ends"}) \
    X(stopped_after_errors, {.text = "stopped after {} errors (--max-errors)"}) \
    /* Warnings, each shown only when its name is turned on, with its place and name. */ \
    X(priority_cut, \
      {.prefix = "Warning- ", .text = "Priority '{}' does not fit in a byte: {} is kept", \
       .place = kWarningPlace, .warning = Warning::truncation}) \
    X(loop_count_cut, \
      {.prefix = "Warning- ", .text = "Loop count '{}' does not fit in a byte: {} is kept", \
       .place = kWarningPlace, .warning = Warning::truncation}) \
    X(volume_b_cut, \
      {.prefix = "Warning- ", .text = "Volume B '{}' does not fit in a byte: {} is kept", \
       .place = kWarningPlace, .warning = Warning::truncation}) \
    X(operand_clamped, \
      {.prefix = "Warning- ", .text = "Number '{}' is outside -32768 to 65535: {} is kept", \
       .place = kWarningPlace, .warning = Warning::truncation}) \
    X(fraction_capped, \
      {.prefix = "Warning- ", .text = "Fraction of '{}' is above 255: 255 is kept", \
       .place = kWarningPlace, .warning = Warning::truncation}) \
    X(characters_ignored, \
      {.prefix = "Warning- ", .text = "Characters '{}' after the number in '{}' are ignored", \
       .place = kWarningPlace, .warning = Warning::trailing}) \
    X(label_token_passed_over, \
      {.prefix = "Warning- ", \
       .text = "'{}' after label '{}' is passed over: only a decimal priority may follow a label", \
       .place = kWarningPlace, .warning = Warning::trailing}) \
    X(fraction_counts_256ths, \
      {.prefix = "Warning- ", .text = \
       "Fraction of '{}' is {}/256, not {}/10: fractions count 256ths; '{}' is nearest to " \
       "{}/10", \
       .place = kWarningPlace, .warning = Warning::fraction}) \
    X(number_without_digit, \
      {.prefix = "Warning- ", .text = "Number '{}' has no digit after its '{}': it reads 0", \
       .place = kWarningPlace, .warning = Warning::digits}) \
    X(pitch_too_high, \
      {.prefix = "Warning- ", .text = \
       "Note '{}' is {} Hz after tuning, above what the timer can play: it sounds as setting 0", \
       .place = kWarningPlace, .warning = Warning::pitch}) \
    X(pitch_too_low, \
      {.prefix = "Warning- ", .text = \
       "Note '{}' is {} Hz after tuning, below what the timer can play: it sounds as setting " \
       "1023", \
       .place = kWarningPlace, .warning = Warning::pitch}) \
    X(line_too_long, \
      {.prefix = "Warning- ", \
       .text = "Line is longer than 254 characters: the rest is read as the next line", \
       .place = kWarningPlace, .warning = Warning::long_line}) \
    X(loop_without_endloop, \
      {.prefix = "Warning- ", .text = "'loop' has no 'endloop' before the end of '{}'", \
       .place = kWarningPlace, .warning = Warning::loop}) \
    X(endloop_without_loop, \
      {.prefix = "Warning- ", .text = "'endloop' has no 'loop' before it in '{}'", \
       .place = kWarningPlace, .warning = Warning::loop}) \
    X(called_without_return, \
      {.prefix = "Warning- ", .text = "Block '{}' is called but has no 'return'", \
       .place = kWarningPlace, .warning = Warning::flow}) \
    X(main_without_end, \
      {.prefix = "Warning- ", .text = "Main block '{}' has no 'end'", .place = kWarningPlace, \
       .warning = Warning::flow}) \
    X(calls_itself, \
      {.prefix = "Warning- ", .text = "Block '{}' calls itself", .place = kWarningPlace, \
       .warning = Warning::flow}) \
    X(block_never_called, \
      {.prefix = "Warning- ", .text = "Block '{}' is no main block and is never called", \
       .place = kWarningPlace, .warning = Warning::unused}) \
    X(instrument_unused, \
      {.prefix = "Warning- ", .text = "Instrument '{}' is used by no track", \
       .place = kWarningPlace, .warning = Warning::unused}) \
    X(track_without_block, \
      {.prefix = "Warning- ", .text = "Track source has no block", .place = kWarningPlace, \
       .warning = Warning::empty}) \
    X(block_without_statement, \
      {.prefix = "Warning- ", .text = "Block '{}' has no statement", .place = kWarningPlace, \
       .warning = Warning::empty}) \
    X(block_wraps, \
      {.prefix = "Warning- ", .text = "Block '{}' at {} runs past $FFFF and wraps to $0000", \
       .place = kWarningPlace, .warning = Warning::wrap}) \
    X(instrument_wraps, \
      {.prefix = "Warning- ", \
       .text = "Instrument/sfx '{}' at {} runs past $FFFF and wraps to $0000", \
       .place = kWarningPlace, .warning = Warning::wrap}) \
    X(output_wraps, \
      {.prefix = "Warning- ", \
       .text = "Output of {} bytes at {} runs past $FFFF and wraps to $0000", \
       .place = kWarningNoPlace, .warning = Warning::wrap}) \
    X(tracks_end_apart, \
      {.prefix = "Warning- ", .text = "Tracks end at different ticks: {}", \
       .place = kWarningNoPlace, .warning = Warning::length}) \
    X(track_length, {.text = "track {} at {}", .warning = Warning::length}) \
    X(equate_not_assembler_name, \
      {.prefix = "Warning- ", \
       .text = "Equate '{}' is no assembler name: an assembly source can't refer to it", \
       .place = kWarningPlace, .warning = Warning::symbol_name}) \
    X(symbol_not_assembler_name, \
      {.prefix = "Warning- ", \
       .text = "Symbol '{}' is no assembler name: the symbols file has it as a comment", \
       .place = kWarningPlace, .warning = Warning::symbol_name}) \
    X(symbol_not_c_name, \
      {.prefix = "Warning- ", .text = "Symbol '{}' is no C name: the symbols file leaves it out", \
       .place = kWarningPlace, .warning = Warning::symbol_name}) \
    X(base_address_unquoted, \
      {.prefix = "Warning- ", .text = \
       "Base address '{}' is decimal: unquoted, '$4000' reaches bvxc as '000', since the " \
       "shell takes '$4' for a variable; write a hexadecimal address in quotes ('$4000')", \
       .place = kWarningNoPlace, .warning = Warning::base_address}) \
    X(sfx_without_using, \
      {.prefix = "Warning- ", .text = \
       "'sfx' in a track source with no 'using' before it: it plays the instrument chosen " \
       "last in the run (instrument 0 if none was), here '{}'", \
       .place = kWarningPlace, .warning = Warning::instrument}) \
    /* Standard output: help, version and progress. */ \
    X(help, {.stream = Stream::out, .text = kUsageText, .place = "\n{}"}) \
    X(version, {.stream = Stream::out, .text = "bvxc {}", .place = "\n"}) \
    /* What --help says each option does, after its names. */ \
    X(option_help, {.stream = Stream::out, .text = "print this help and exit"}) \
    X(option_version, {.stream = Stream::out, .text = "print the version and exit"}) \
    X(option_listing, \
      {.stream = Stream::out, .text = "write a listing of the output, line by line, to FILE"}) \
    X(option_symbols, \
      {.stream = Stream::out, .text = "write the symbols of every address and size to FILE"}) \
    /* The forms take the place of the {}. */ \
    X(option_symbols_format, {.stream = Stream::out, .text = "write the symbols file as FORM: {}"}) \
    X(option_prefix, \
      {.stream = Stream::out, \
       .text = "begin every name of the equates and symbols files with NAME"}) \
    /* Help lines go on, indented under the first, where one would be too long. */ \
    /* The names of the warnings take the place of the -W help's {}. */ \
    X(option_warning, \
      {.stream = Stream::out, .text = \
       "turn on warning NAME; -Wall turns on all, -Wno-NAME one off,\n" \
       "                        -Werror makes any warning fail the run, -Wno-error undoes it.\n" \
       "                        NAME is one of {}"}) \
    X(option_messages, \
      {.stream = Stream::out, .text = \
       "write errors and warnings as FORM: standard (the default),\n" \
       "                        gnu (FILE:LINE:COLUMN: error: text) " \
       "or json (an object per line)"}) \
    X(option_max_errors, \
      {.stream = Stream::out, .text = \
       "in the gnu and json forms, stop after N errors\n" \
       "                        (20 unless given; 0 for no limit)"}) \
    X(sfx_mode, {.stream = Stream::out, .text = "Sound Effects Mode...", .place = "\n"}) \
    X(music_mode, {.stream = Stream::out, .text = "Music Mode...", .place = "\n"}) \
    X(saving_equates, \
      {.stream = Stream::out, .text = "Saving sfx equates to : {}", .place = "\n"}) \
    X(instruments_found, \
      {.stream = Stream::out, .text = "{} instruments/sfx were found", .place = "\n"}) \
    X(instrument_table_size, \
      {.stream = Stream::out, .text = "The current instrument/sfx table is: {} bytes", \
       .place = "\n"}) \
    X(saving_sfx, {.stream = Stream::out, .text = "Saving sfx binary to : {}", .place = "\n"}) \
    X(music_size, \
      {.stream = Stream::out, .text = "The current music binary size is : {} bytes", \
       .place = "\n"}) \
    X(saving_music, {.stream = Stream::out, .text = "Saving music binary to : {}", .place = "\n"}) \
    X(saving_listing, {.stream = Stream::out, .text = "Saving listing to : {}", .place = "\n"}) \
    X(saving_symbols, {.stream = Stream::out, .text = "Saving symbols to : {}", .place = "\n"}) \
    /* end of the list */
// clang-format on

// A row's message, with the name of its warning.
constexpr Message named(Message message) {
    message.warning_name = warning_name(message.warning);
    return message;
}

#define BVXC_DEFINE_MESSAGE(name, ...) inline constexpr Message name = named(Message __VA_ARGS__);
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
