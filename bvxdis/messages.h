// Every message bvxdis prints: the usage, the error lines, and the reasons an
// error line gives for a file that is no output of bvxc.
#pragma once

#include "report/message.h"

namespace dis_msg {

// Shared by usage and help, so the text after a wrong command line and the text of --help stay the
// same. It ends without a line break: the place of each message adds it.
inline constexpr std::string_view kUsageText =
    "Usage:\nbvxdis [--sfx] FILE.sfx [FILE.equ]\nbvxdis --source [--sfx] FILE.sfx [FILE.equ]\n"
    "bvxdis [--music] [--symbols FILE.sym] FILE.mus";

inline constexpr Message usage{.text = kUsageText, .place = "\n"};
// The slot stands after the line break in place, so whatever fills it starts on a line of its own
// below the usage. Unlike usage, this message names standard output as its stream.
inline constexpr Message help{.stream = Stream::out, .text = kUsageText, .place = "\n{}"};
inline constexpr Message unknown_option{
    .prefix = "Error- ", .text = "Unknown option: {}", .place = "\n"};
inline constexpr Message option_needs_value{
    .prefix = "Error- ", .text = "Option needs a value: {}", .place = "\n"};
// What --help says each option does, after its names.
inline constexpr Message option_source{
    .stream = Stream::out, .text = "write a source that compiles back to the .sfx file"};
inline constexpr Message option_symbols{
    .stream = Stream::out, .text = "name blocks and instruments from the symbols file bvxc wrote"};
inline constexpr Message option_music{
    .stream = Stream::out, .text = "read the file as a .mus file, whatever its name ends with"};
inline constexpr Message option_sfx{
    .stream = Stream::out, .text = "read the file as a .sfx file, whatever its name ends with"};
// The line breaks and leading spaces are part of the text: they set the second and third lines in
// under the first. A change to the column where these descriptions start has to be made here too.
inline constexpr Message option_messages{
    .stream = Stream::out,
    .text =
        "write errors as FORM: standard (the default),\n"
        "                        gnu (FILE: error: text) or json (an object per line)"};
inline constexpr Message option_help{.stream = Stream::out, .text = "print this help and exit"};
inline constexpr Message option_version{.stream = Stream::out,
                                        .text = "print the version and exit"};
inline constexpr Message kinds_together{
    .prefix = "Error- ", .text = "Options --music and --sfx given together", .place = "\n"};
inline constexpr Message version{.stream = Stream::out, .text = "bvxdis {}", .place = "\n"};
// What bvxdis shows: the listing, or the rebuilt source, on standard output.
inline constexpr Message listing{.stream = Stream::out, .text = "{}"};
// About a file, which is the message's place: the one-line forms name it as the file
// of their record (FILE: error: text), and leave it out of the text.
inline constexpr Message cant_open{.prefix = "Error- ",
                                   .text = "Can't open {file}",
                                   .place = "\n",
                                   .record = "can't open the file"};
// The limit is a slot, so the caller supplies the number and a changed limit needs no new wording.
// Text and record each hold one plain slot, so the same value serves both forms.
inline constexpr Message too_large{.prefix = "Error- ",
                                   .text = "{file} is larger than any output of bvxc ({} bytes)",
                                   .place = "\n",
                                   .record = "larger than any output of bvxc ({} bytes)"};
inline constexpr Message text_too_large{
    .prefix = "Error- ",
    .text = "{file} is larger than bvxdis reads of an equates or symbols file ({} bytes)",
    .place = "\n",
    .record = "larger than bvxdis reads of an equates or symbols file ({} bytes)"};
inline constexpr Message text_input{
    .prefix = "Error- ",
    .text =
        "{file} reads as text, not as an output of bvxc: give bvxdis the .sfx or .mus file bvxc "
        "wrote",
    .place = "\n",
    .record =
        "reads as text, not as an output of bvxc: give bvxdis the .sfx or .mus file bvxc "
        "wrote"};
inline constexpr Message other_image{.prefix = "Error- ",
                                     .text = "{file} is not the symbols file of {}: {}",
                                     .place = "\n",
                                     .record = "not the symbols file of {}: {}"};
// Kept apart from cant_write_output so that the user learns it was the listing itself that may be
// incomplete.
inline constexpr Message cant_write_listing{
    .prefix = "Error- ", .text = "Couldn't write the listing to standard output", .place = "\n"};
inline constexpr Message cant_write_output{
    .prefix = "Error- ", .text = "Couldn't write to standard output", .place = "\n"};
// Has no slot, so no value has to be turned into text at a moment when memory has run out.
inline constexpr Message out_of_memory{
    .prefix = "Error- ", .text = "Out of Memory.", .place = "\n"};
// A reason, then where in the file it was found.
inline constexpr Message bad_binary{.prefix = "Error- ",
                                    .text = "{}",
                                    .place = " at offset {} in {file}\n",
                                    .record = "{}, at offset {}"};
inline constexpr Message bad_equates{.prefix = "Error- ", .text = "{}", .place = " of {file}\n"};

// Reasons: equates and symbols files alike.
inline constexpr Message line_too_long{.text = "line longer than bvxc writes on line {}"};

// Reasons: equates files. Their offset is a line number.
inline constexpr Message not_equates{.text = "not an equates file of bvxc (line 1)"};
// The first slot says what should have stood there, the second is the line number; swapping the
// values would still compile and print nonsense.
inline constexpr Message expected_equate{.text = "expected {} on line {}"};
inline constexpr Message bad_equate_value{.text = "bad value on line {}"};
inline constexpr Message count_mismatch{.text =
                                            "the count or base address does not match (line {})"};
inline constexpr Message table_mismatch{.text = "the table addresses do not match (line {})"};
inline constexpr Message expected_sfx_equate{.text = "expected SFX_ equate {} on line {}"};
inline constexpr Message impossible_name{.text = "no source can define the name on line {}"};

// Reasons: symbols files.
inline constexpr Message not_symbols{.text = "not a symbols file of bvxc (line {})"};
// Concerns the file as a whole, so unlike the reason above it has no slot for a line.
inline constexpr Message no_symbols{.text = "not a symbols file of bvxc (no symbol in it)"};
// The first slot names the form that was found, the second the line. The form bvxdis reads is
// spelled out so that the user knows what to ask for.
inline constexpr Message other_symbols_form{
    .text =
        "symbols in the {} form, not in the equ form bvxdis reads, NAME<tab>EQU value (line {})"};

// Reasons: a symbols file that is not that of the image. Their offset is a line number.
inline constexpr Message equates_as_symbols{.text =
                                                "it is the equates file of a .sfx file (line 1)"};
inline constexpr Message sound_effect_symbol{
    .text = "{} on line {} names sound effects: a symbol of a .sfx file"};
inline constexpr Message symbol_disagrees{.text = "{} on line {} is {}, the image has {}"};
// The last two slots are the lowest and highest address accepted, both included. They are shown
// wrapped to 16 bits, so for an image that crosses $FFFF the second can be the smaller number.
inline constexpr Message symbol_outside{
    .text = "{} on line {} is {}, outside the music data of the image ({} to {})"};
// The fourth slot is the largest size accepted: a block exactly as long as the music data is not
// refused, hence "more than".
inline constexpr Message block_size_outside{
    .text = "{} on line {} is {}, more than the {} bytes of music data in the image"};
// Instrument numbers start at 0, so with 4 instruments the value 4 already gets this reason.
inline constexpr Message instrument_symbol_outside{
    .text = "{} on line {} is {}, the image has {} instruments"};

// Reasons: instrument scripts, in .sfx and .mus files alike.
inline constexpr Message script_too_short{.text =
                                              "instrument script shorter than its 14-byte header"};
inline constexpr Message unknown_instrument_opcode{.text = "unknown instrument opcode {}"};
inline constexpr Message command_cut_off{.text = "command cut off by the end of its script"};
inline constexpr Message note_off_misplaced{.text =
                                                "note-off address not at a command of its script"};

// Reasons: .sfx files.
inline constexpr Message sfx_too_short{
    .text = "file too short for the {} sound effects of its equates"};
inline constexpr Message sfx_table_mismatch{
    .text = "address table entry {} does not match the equates"};
inline constexpr Message name_too_long{.text =
                                           "name of sound effect {} too long for a source line"};

// Reasons: .mus files.
inline constexpr Message image_too_short{.text = "file shorter than the 16-byte header"};
// Reported at the header field that holds the table addresses, not at the place those addresses
// point to.
inline constexpr Message instrument_tables_outside{
    .text = "instrument table addresses do not fit the file"};
// The slot is the entry's index, counted from 0. The offset reported with it is the table's start
// plus that index, so both lead to the same entry.
inline constexpr Message instrument_entry_misplaced{
    .text = "instrument address table entry {} out of place"};
// The slot is the track number, from 0; the offset is that of the track's entry in the header, not
// that of the block.
inline constexpr Message main_block_outside{.text =
                                                "main block of track {} outside the music data"};
// Reported at the first byte of the event, where its opcode stands, rather than at the end of the
// file where the bytes ran out.
inline constexpr Message event_cut_off{.text = "track event cut off by the end of the file"};
// The slot gets the opcode byte in decimal, while listings show raw bytes through their own
// helper.
inline constexpr Message unknown_track_opcode{.text = "unknown track opcode {}"};

}  // namespace dis_msg
