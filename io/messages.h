// Every text bvxc prints, one named message each: first the errors in the order
// of the manual's error table, then the progress lines in the order a run prints them.
#pragma once

#include <array>

#include "io/message.h"

namespace msg {

// message_text fills this as a pattern, so it must stay free of {}: otherwise it would take the
// value that help needs for its ending.
inline constexpr std::string_view kUsageText =
    "Usage:\nbvxc $dest_addr sfx_file.txt\nbvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]";

// The usage text on one line, as the one-line message forms show it.
inline constexpr std::string_view kUsageRecord =
    "Usage: bvxc $dest_addr sfx_file.txt | bvxc $dest_addr outfile.mus inst_file.txt trk_1.txt "
    "[trk_2.txt] [trk_3.txt] [trk_4.txt]";

// The command line.
inline constexpr Message usage{Stream::err, "", kUsageText, "\n", kUsageRecord};
// The fields are, in order, the stream, the prefix, the text and what follows the text. Text and
// ending draw on one list of values: with "-x" this gives "ERROR- Unknown option: -x" and a line
// feed.
inline constexpr Message unknown_option{Stream::err, "ERROR- ", "Unknown option: {}", "\n"};
inline constexpr Message option_needs_value{Stream::err, "ERROR- ", "Option needs a value: {}",
                                            "\n"};
// With no prefix, the line starts with the text itself, unlike the other errors of this group.
inline constexpr Message invalid_base_address{Stream::err, "", "Invalid Base Address", "\n"};
// Both blanks after the colon are part of the text and are printed.
inline constexpr Message cant_open_source{Stream::err, "ERROR- ", "Can't Open Source File:  {}",
                                          "\n"};
inline constexpr Message output_overwrites_source{
    Stream::err, "ERROR- ", "Output file would overwrite a source file: {}", "\n"};
inline constexpr Message outputs_name_one_file{Stream::err, "ERROR- ",
                                               "Two outputs name the same file: {}", "\n"};
// Takes two values, printed in the order given with a colon between them. With only one, the
// second {} would show in the output.
inline constexpr Message output_unresolvable{Stream::err, "ERROR- ",
                                             "Output file can't be resolved: {}: {}", "\n"};
inline constexpr Message output_holds_source{Stream::err, "ERROR- ",
                                             "Output file holds a source, not replaced: {}", "\n"};

// Instrument sources.
inline constexpr Message header_unparsable{
    Stream::err, "Error- ", "Unable to parse instrument/sfx header", " in :  {file},{line}\n"};
inline constexpr Message garbage_on_line{Stream::err, "Error- ", "Garbage on line",
                                         " in : {file},{line}\n"};
// The ending has no "in", unlike those of its neighbours: "Instrument 'lead' already exists :
// a.txt,12".
inline constexpr Message instrument_exists{Stream::err, "Error- ", "Instrument '{}' already exists",
                                           " : {file},{line}\n"};
// The quotes belong to the text, so the value is the bare token: foo gives "Invalid command
// 'foo'".
inline constexpr Message invalid_command{Stream::err, "Error- ", "Invalid command '{}'",
                                         " in : {file},{line}\n"};
inline constexpr Message invalid_syntax{Stream::err, "Error- ", "Invalid command syntax",
                                        " in : {file},{line}\n"};
inline constexpr Message unexpected_end_of_instrument{
    Stream::err, "Error- ", "Unexpected end of instrument", " in : {file},{line}\n"};
// The ending has no {file} or {line}, so message_text gives no place for this error or for the
// five after it in this group.
inline constexpr Message operand_out_of_range{Stream::err, "Error- ", "Operand out of range.",
                                              "\n"};
inline constexpr Message end_in_header{Stream::err, "Error- ", "Can't END in instrument header.",
                                       "\n"};
inline constexpr Message rest_in_header{Stream::err, "Error- ", "Can't REST in instrument header.",
                                        "\n"};
inline constexpr Message loop_in_header{Stream::err, "Error- ", "Can't LOOP in instrument header.",
                                        "\n"};
inline constexpr Message note_end_in_header{Stream::err, "Error- ",
                                            "Can't set NOTE END in instrument header.", "\n"};
// The reverse of the four errors above, which refuse a command in the header. A definition that
// sets no tuning keeps kDefaultTuning, a factor of 2.0.
inline constexpr Message tuning_in_body{Stream::err, "Error- ",
                                        "Can only set TUNING in instrument header.", "\n"};

// Instrument table block and equates file.
inline constexpr Message no_instruments{Stream::err, "Error- ",
                                        "No instruments/sfx found in source.", "\n"};
// The fifth field is the text for the one-line forms. Only it has a {}, for the excess: a table of
// 65540 bytes is too large by 4. message_text reads the third field, where a value for the excess
// finds no {} and is left unused.
inline constexpr Message instrument_table_too_large{
    Stream::err, "Error- ", "Instrument/sfx table is larger than 65536 bytes.", "\n",
    "Instrument/sfx table is larger than 65536 bytes, by {} bytes."};
// This is the build stage's own error, with the prefix "Error- ". The command's line for the same
// output is couldnt_make_equates, with "ERROR- ".
inline constexpr Message cant_create_equates{Stream::err, "Error- ",
                                             "Couldn't create equate file for sfx.", "\n"};

// Track sources.
inline constexpr Message expecting_brace{Stream::err, "Error- ", "Expecting '{'", "\n"};
// Unlike expecting_brace, whose '{' is no placeholder because no closing brace follows it, this
// one has {file} and {line} to fill.
inline constexpr Message unexpected_end_of_block{
    Stream::err, "Error- ", "Unexpected end of music block", " in : {file},{line}\n"};
inline constexpr Message second_main_block{Stream::err, "Error- ", "Second main block defined",
                                           " in : {file},{line}\n"};
// The label stands last and without quotes, so nothing marks where it begins or ends but the blank
// before it and the line feed.
inline constexpr Message block_already_defined{Stream::err, "Error- ",
                                               "Block already defined with label : {}", "\n"};
inline constexpr Message instrument_not_defined{Stream::err, "Error- ",
                                                "Instrument not defined : {}", "\n"};
// Numbers begin at 0, the table's size at the first commit, so the 257th definition is the first
// one above 255, the largest number a byte holds.
inline constexpr Message instrument_number_too_large{Stream::err, "Error- ",
                                                     "Instrument number above 255 : {}", "\n"};
inline constexpr Message instrument_not_set{Stream::err, "Error- ", "Instrument not set", "\n"};
inline constexpr Message note_parse_failure{Stream::err, "Error- ", "note parse failure.", "\n"};

// Music image.
inline constexpr Message unresolved_label{Stream::err, "Error- ", "Unable to resolve label '{}'",
                                          " in : {line}\n"};
// Built like instrument_table_too_large, with the excess only in the one-line text: an image of
// 65600 bytes is too large by 64, while one of exactly 65536 is within the limit.
inline constexpr Message music_image_too_large{
    Stream::err, "Error- ", "Music image is larger than 65536 bytes.", "\n",
    "Music image is larger than 65536 bytes, by {} bytes."};

// Any stage.
inline constexpr Message cant_read_source{Stream::err, "Error- ",
                                          "Couldn't read source file: {}: {}", "\n"};
// LineRecord counts on this limit. A run has at most five sources, one instrument file and four
// tracks, and at 64 MiB each their text fits the 16 bits it has for a chunk number.
inline constexpr Message source_too_large{Stream::err, "Error- ",
                                          "Source file larger than 64 MiB: {}", "\n"};
inline constexpr Message cannot_close_instrument_source{Stream::err, "Error- ",
                                                        "Cannot close instrument/sfx file.", "\n"};
inline constexpr Message cannot_close_track_source{Stream::err, "Error- ",
                                                   "Cannot close music file.", "\n"};
inline constexpr Message out_of_memory{Stream::err, "Error- ", "Out of Memory.", "\n"};

// The command's line after a failed build stage, saying which output was not made.
inline constexpr Message cant_make_beside_output{
    Stream::err, "ERROR- ", "Can't make a file beside the output: {}: {}", "\n"};
inline constexpr Message couldnt_make_equates{Stream::err, "ERROR- ",
                                              "Couldn't make sfx equates file.", "\n"};
inline constexpr Message couldnt_generate_instrument_block{
    Stream::err, "ERROR- ", "Couldn't generate instrument/sfx binary block.", "\n"};
// None of the couldnt_write messages takes a value, so none names its file. The saving_ messages
// on standard output do.
inline constexpr Message couldnt_write_sfx{Stream::err, "ERROR- ",
                                           "Couldn't write instrument/sfx output file.", "\n"};
inline constexpr Message couldnt_generate_music{Stream::err, "ERROR- ",
                                                "Couldn't generate music binary block.", "\n"};
inline constexpr Message couldnt_write_music{Stream::err, "ERROR- ",
                                             "Couldn't write music output file.", "\n"};
inline constexpr Message couldnt_write_listing{Stream::err, "ERROR- ",
                                               "Couldn't write listing file.", "\n"};
inline constexpr Message couldnt_write_symbols{Stream::err, "ERROR- ",
                                               "Couldn't write symbols file.", "\n"};
// The line for -Werror, which, as option_warning says, makes any warning fail the run.
inline constexpr Message warnings_as_errors{Stream::err, "ERROR- ", "Warnings treated as errors.",
                                            "\n"};
inline constexpr Message couldnt_write_standard_output{Stream::err, "ERROR- ",
                                                       "Couldn't write to standard output.", "\n"};

// Warnings, each shown only when its name is turned on, with its place and name.
inline constexpr std::string_view kWarningPlace = " in : {file},{line} [-W{warning}]\n";
// The one warning that belongs to no source line.
inline constexpr std::string_view kWarningNoPlace = " [-W{warning}]\n";
// The first value is the number as written, the second what is kept of it. The fifth field has to
// be given here because the Warning that groups the message comes sixth. message_text replaces
// only {}, {file} and {line}, and leaves {warning} as it stands.
inline constexpr Message priority_cut{
    Stream::err,   "Warning- ", "Priority '{}' does not fit in a byte: {} is kept",
    kWarningPlace, "",          Warning::truncation};
// Shares Warning::truncation with four other messages, so the one name turns all five on or off.
inline constexpr Message loop_count_cut{
    Stream::err,   "Warning- ", "Loop count '{}' does not fit in a byte: {} is kept",
    kWarningPlace, "",          Warning::truncation};
inline constexpr Message volume_b_cut{
    Stream::err,   "Warning- ", "Volume B '{}' does not fit in a byte: {} is kept",
    kWarningPlace, "",          Warning::truncation};
// The range covers both readings of 16 bits: -32768 is the lowest signed number and 65535 the
// highest unsigned one. So -5 and 40000 are inside it, and 70000 is not.
inline constexpr Message operand_clamped{
    Stream::err,   "Warning- ", "Number '{}' is outside -32768 to 65535: {} is kept",
    kWarningPlace, "",          Warning::truncation};
// Takes one value only, as the 255 that is kept is written into the text. A fraction of 256 is
// above the limit, one of 255 is not.
inline constexpr Message fraction_capped{
    Stream::err,   "Warning- ", "Fraction of '{}' is above 255: 255 is kept",
    kWarningPlace, "",          Warning::truncation};
// The ignored rest comes first, then the whole token: for 12ab the values are "ab" and "12ab".
inline constexpr Message characters_ignored{
    Stream::err,   "Warning- ", "Characters '{}' after the number in '{}' are ignored",
    kWarningPlace, "",          Warning::trailing};
// The token comes first and the label second. Both are plain strings, so the compiler would not
// notice them swapped.
inline constexpr Message label_token_passed_over{
    Stream::err,
    "Warning- ",
    "'{}' after label '{}' is passed over: only a decimal priority may follow a label",
    kWarningPlace,
    "",
    Warning::trailing};
// Takes the note, then its frequency after the tuning factor: at the default of 2.0, a note of 440
// Hz counts as 880. Setting 0 is the timer's highest pitch.
inline constexpr Message pitch_too_high{
    Stream::err,
    "Warning- ",
    "Note '{}' is {} Hz after tuning, above what the timer can play: it sounds as setting 0",
    kWarningPlace,
    "",
    Warning::pitch};
// The other end of the timer's range: 1023, the largest number 10 bits hold, is its lowest pitch.
// The values come in the same order as for pitch_too_high.
inline constexpr Message pitch_too_low{
    Stream::err,
    "Warning- ",
    "Note '{}' is {} Hz after tuning, below what the timer can play: it sounds as setting 1023",
    kWarningPlace,
    "",
    Warning::pitch};
// 254 characters and the line feed make the 255 of LineReader::kMaxPiece. A line of 255 characters
// and a line feed is therefore cut after the 255th, and cut() turns true.
inline constexpr Message line_too_long{
    Stream::err,
    "Warning- ",
    "Line is longer than 254 characters: the rest is read as the next line",
    kWarningPlace,
    "",
    Warning::long_line};
// The words in quotes are fixed text; the one value names what ended with its loop still open.
inline constexpr Message loop_without_endloop{
    Stream::err,   "Warning- ", "'loop' has no 'endloop' before the end of '{}'",
    kWarningPlace, "",          Warning::loop};
inline constexpr Message endloop_without_loop{
    Stream::err,   "Warning- ", "'endloop' has no 'loop' before it in '{}'",
    kWarningPlace, "",          Warning::loop};
// A called block needs a 'return' where a main block needs an 'end'. This message,
// main_without_end and calls_itself share Warning::flow, so they are turned on and off together.
inline constexpr Message called_without_return{
    Stream::err,   "Warning- ", "Block '{}' is called but has no 'return'",
    kWarningPlace, "",          Warning::flow};
inline constexpr Message main_without_end{
    Stream::err, "Warning- ", "Main block '{}' has no 'end'", kWarningPlace, "", Warning::flow};
inline constexpr Message calls_itself{Stream::err,   "Warning- ", "Block '{}' calls itself",
                                      kWarningPlace, "",          Warning::flow};
// Both parts must hold: a main block that nothing calls does not count as unused.
inline constexpr Message block_never_called{
    Stream::err,   "Warning- ", "Block '{}' is no main block and is never called",
    kWarningPlace, "",          Warning::unused};
// One track that uses the instrument is enough to keep this warning away.
inline constexpr Message instrument_unused{
    Stream::err,   "Warning- ", "Instrument '{}' is used by no track",
    kWarningPlace, "",          Warning::unused};
// The name comes first, then the start address. Addresses have 16 bits: a block of 32 bytes at
// $FFF0 would end at $1000F, which wraps to $000F.
inline constexpr Message block_wraps{
    Stream::err,   "Warning- ", "Block '{}' at {} runs past $FFFF and wraps to $0000",
    kWarningPlace, "",          Warning::wrap};
// Names the one definition that crosses the end of memory, where output_wraps speaks of the output
// as a whole.
inline constexpr Message instrument_wraps{
    Stream::err,   "Warning- ", "Instrument/sfx '{}' at {} runs past $FFFF and wraps to $0000",
    kWarningPlace, "",          Warning::wrap};
// The size comes first here, then the address. 256 bytes at $FF00 end exactly at $FFFF and do not
// wrap; one more byte would land at $0000.
inline constexpr Message output_wraps{
    Stream::err,     "Warning- ", "Output of {} bytes at {} runs past $FFFF and wraps to $0000",
    kWarningNoPlace, "",          Warning::wrap};

// Standard output: help, version and progress.
inline constexpr Message help{Stream::out, "", kUsageText, "\n{}"};
// The version is a value, so this text need not change with it.
inline constexpr Message version{Stream::out, "", "bvxc {}", "\n"};
// What --help says each option does, after its names.
inline constexpr Message option_help{Stream::out, "", "print this help and exit", ""};
// No option_ text ends in a line feed, so the code that puts the help together has to add one.
inline constexpr Message option_version{Stream::out, "", "print the version and exit", ""};
inline constexpr Message option_listing{Stream::out, "",
                                        "write a listing of the output, line by line, to FILE", ""};
inline constexpr Message option_symbols{
    Stream::out, "", "write assembler equates of every address and size to FILE", ""};
// Help lines go on, indented under the first, where one would be too long.
inline constexpr Message option_warning{
    Stream::out, "",
    "turn on warning NAME; -Wall turns on all, -Wno-NAME one off,\n"
    "                        -Werror makes any warning fail the run. NAME is one of\n"
    "                        truncation, trailing, pitch, long-line, loop, flow, unused, wrap",
    ""};
// The blanks after the line feed are part of the text and indent the second row. If the column of
// the descriptions moves, they must change here and in option_warning.
inline constexpr Message option_messages{
    Stream::out, "",
    "write errors and warnings as FORM: standard (the default),\n"
    "                        gnu (FILE:LINE: error: text) or json (an object per line)",
    ""};
// The usage text tells the two modes apart by their arguments: two for sound effects, four to
// seven for music.
inline constexpr Message sfx_mode{Stream::out, "", "Sound Effects Mode...", "\n"};
inline constexpr Message music_mode{Stream::out, "", "Music Mode...", "\n"};
inline constexpr Message saving_equates{Stream::out, "", "Saving sfx equates to : {}", "\n"};
// Values are string views, so the count must be turned into text first. The wording is fixed: a
// count of 1 gives "1 instruments/sfx were found".
inline constexpr Message instruments_found{Stream::out, "", "{} instruments/sfx were found", "\n"};
inline constexpr Message instrument_table_size{
    Stream::out, "", "The current instrument/sfx table is: {} bytes", "\n"};
// The value is the file's name, printed without quotes, so blanks in it show as they are.
inline constexpr Message saving_sfx{Stream::out, "", "Saving sfx binary to : {}", "\n"};
inline constexpr Message music_size{Stream::out, "", "The current music binary size is : {} bytes",
                                    "\n"};
inline constexpr Message saving_music{Stream::out, "", "Saving music binary to : {}", "\n"};
// Like the other progress lines this goes to Stream::out, while errors and warnings go to
// Stream::err, so redirecting one leaves the other alone.
inline constexpr Message saving_listing{Stream::out, "", "Saving listing to : {}", "\n"};
// A message added to this header also needs its entry in kCatalogue, at the matching position; the
// compiler does not ask for it.
inline constexpr Message saving_symbols{Stream::out, "", "Saving symbols to : {}", "\n"};

// Hints, shown after an error's text by the one-line message forms.
inline constexpr std::string_view kHintNearest = "did you mean '{}'?";
// The character after the letter is not left out for a plain note: C in octave 4 is c.4, not c4.
inline constexpr std::string_view kHintNoteForm =
    "a note is a letter a-g, then '.', 's' (sharp) or 'b' (flat), then the octave: c.4, cs4, db3";

// Every message above, in the same order, for the checks of the catalogue against the manual.
inline constexpr std::array kCatalogue = {
    &usage,
    &unknown_option,
    &option_needs_value,
    &invalid_base_address,
    &cant_open_source,
    &output_overwrites_source,
    &outputs_name_one_file,
    &output_unresolvable,
    &output_holds_source,
    &header_unparsable,
    &garbage_on_line,
    &instrument_exists,
    &invalid_command,
    &invalid_syntax,
    &unexpected_end_of_instrument,
    &operand_out_of_range,
    &end_in_header,
    &rest_in_header,
    &loop_in_header,
    &note_end_in_header,
    &tuning_in_body,
    &no_instruments,
    &instrument_table_too_large,
    &cant_create_equates,
    &expecting_brace,
    &unexpected_end_of_block,
    &second_main_block,
    &block_already_defined,
    &instrument_not_defined,
    &instrument_number_too_large,
    &instrument_not_set,
    &note_parse_failure,
    &unresolved_label,
    &music_image_too_large,
    &cant_read_source,
    &source_too_large,
    &cannot_close_instrument_source,
    &cannot_close_track_source,
    &out_of_memory,
    &cant_make_beside_output,
    &couldnt_make_equates,
    &couldnt_generate_instrument_block,
    &couldnt_write_sfx,
    &couldnt_generate_music,
    &couldnt_write_music,
    &couldnt_write_listing,
    &couldnt_write_symbols,
    &warnings_as_errors,
    &couldnt_write_standard_output,
    &priority_cut,
    &loop_count_cut,
    &volume_b_cut,
    &operand_clamped,
    &fraction_capped,
    &characters_ignored,
    &label_token_passed_over,
    &pitch_too_high,
    &pitch_too_low,
    &line_too_long,
    &loop_without_endloop,
    &endloop_without_loop,
    &called_without_return,
    &main_without_end,
    &calls_itself,
    &block_never_called,
    &instrument_unused,
    &block_wraps,
    &instrument_wraps,
    &output_wraps,
    &help,
    &version,
    &option_help,
    &option_version,
    &option_listing,
    &option_symbols,
    &option_warning,
    &option_messages,
    &sfx_mode,
    &music_mode,
    &saving_equates,
    &instruments_found,
    &instrument_table_size,
    &saving_sfx,
    &music_size,
    &saving_music,
    &saving_listing,
    &saving_symbols,
};

}  // namespace msg
