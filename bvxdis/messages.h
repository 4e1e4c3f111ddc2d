// Every message bvxdis prints: the usage, the error lines, and the reasons an
// error line gives for a file that is no output of bvxc.
#pragma once

#include "report/message.h"

namespace dis_msg {

inline constexpr std::string_view kUsageText =
    "Usage:\nbvxdis [--sfx] FILE.sfx [FILE.equ]\nbvxdis --source [--sfx] FILE.sfx [FILE.equ]\n"
    "bvxdis [--music] [--symbols FILE.sym] FILE.mus";

inline constexpr Message usage{Stream::err, "", kUsageText, "\n"};
inline constexpr Message help{Stream::out, "", kUsageText, "\n{}"};
inline constexpr Message unknown_option{Stream::err, "Error- ", "Unknown option: {}", "\n"};
inline constexpr Message option_needs_value{Stream::err, "Error- ", "Option needs a value: {}",
                                            "\n"};
// What --help says each option does, after its names.
inline constexpr Message option_source{Stream::out, "",
                                       "write a source that compiles back to the .sfx file", ""};
inline constexpr Message option_symbols{
    Stream::out, "", "name blocks and instruments from the symbols file bvxc wrote", ""};
inline constexpr Message option_music{
    Stream::out, "", "read the file as a .mus file, whatever its name ends with", ""};
inline constexpr Message option_sfx{
    Stream::out, "", "read the file as a .sfx file, whatever its name ends with", ""};
inline constexpr Message option_help{Stream::out, "", "print this help and exit", ""};
inline constexpr Message option_version{Stream::out, "", "print the version and exit", ""};
inline constexpr Message kinds_together{Stream::err, "Error- ",
                                        "Options --music and --sfx given together", "\n"};
inline constexpr Message version{Stream::out, "", "bvxdis {}", "\n"};
// What bvxdis shows: the listing, or the rebuilt source, on standard output.
inline constexpr Message listing{Stream::out, "", "{}", ""};
inline constexpr Message cant_open{Stream::err, "Error- ", "Can't open {}", "\n"};
inline constexpr Message too_large{Stream::err, "Error- ",
                                   "{} is larger than any output of bvxc ({} bytes)", "\n"};
inline constexpr Message text_too_large{
    Stream::err, "Error- ",
    "{} is larger than bvxdis reads of an equates or symbols file ({} bytes)", "\n"};
inline constexpr Message text_input{
    Stream::err, "Error- ",
    "{} reads as text, not as an output of bvxc: give bvxdis the .sfx or .mus file bvxc wrote",
    "\n"};
inline constexpr Message other_image{Stream::err, "Error- ", "{} is not the symbols file of {}: {}",
                                     "\n"};
inline constexpr Message cant_write_listing{Stream::err, "Error- ",
                                            "Couldn't write the listing to standard output", "\n"};
inline constexpr Message cant_write_output{Stream::err, "Error- ",
                                           "Couldn't write to standard output", "\n"};
inline constexpr Message out_of_memory{Stream::err, "Error- ", "Out of Memory.", "\n"};
// A reason, then where in the file it was found.
inline constexpr Message bad_binary{Stream::err, "Error- ", "{}", " at offset {} in {}\n"};
inline constexpr Message bad_equates{Stream::err, "Error- ", "{}", " of {}\n"};

// Reasons: equates and symbols files alike.
inline constexpr Message line_too_long{Stream::err, "", "line longer than bvxc writes on line {}",
                                       ""};

// Reasons: equates files. Their offset is a line number.
inline constexpr Message not_equates{Stream::err, "", "not an equates file of bvxc (line 1)", ""};
inline constexpr Message expected_equate{Stream::err, "", "expected {} on line {}", ""};
inline constexpr Message bad_equate_value{Stream::err, "", "bad value on line {}", ""};
inline constexpr Message count_mismatch{Stream::err, "",
                                        "the count or base address does not match (line {})", ""};
inline constexpr Message table_mismatch{Stream::err, "",
                                        "the table addresses do not match (line {})", ""};
inline constexpr Message expected_sfx_equate{Stream::err, "", "expected SFX_ equate {} on line {}",
                                             ""};
inline constexpr Message impossible_name{Stream::err, "",
                                         "no source can define the name on line {}", ""};

// Reasons: symbols files.
inline constexpr Message not_symbols{Stream::err, "", "not a symbols file of bvxc (line {})", ""};
inline constexpr Message no_symbols{Stream::err, "", "not a symbols file of bvxc (no symbol in it)",
                                    ""};
inline constexpr Message other_symbols_form{
    Stream::err, "",
    "symbols in the {} form, not in the equ form bvxdis reads, NAME<tab>EQU value (line {})", ""};

// Reasons: a symbols file that is not that of the image. Their offset is a line number.
inline constexpr Message equates_as_symbols{Stream::err, "",
                                            "it is the equates file of a .sfx file (line 1)", ""};
inline constexpr Message sound_effect_symbol{
    Stream::err, "", "{} on line {} names sound effects: a symbol of a .sfx file", ""};
inline constexpr Message symbol_disagrees{Stream::err, "", "{} on line {} is {}, the image has {}",
                                          ""};
inline constexpr Message symbol_outside{
    Stream::err, "", "{} on line {} is {}, outside the music data of the image ({} to {})", ""};
inline constexpr Message block_size_outside{
    Stream::err, "", "{} on line {} is {}, more than the {} bytes of music data in the image", ""};
inline constexpr Message instrument_symbol_outside{
    Stream::err, "", "{} on line {} is {}, the image has {} instruments", ""};

// Reasons: instrument scripts, in .sfx and .mus files alike.
inline constexpr Message script_too_short{Stream::err, "",
                                          "instrument script shorter than its 14-byte header", ""};
inline constexpr Message unknown_instrument_opcode{Stream::err, "", "unknown instrument opcode {}",
                                                   ""};
inline constexpr Message command_cut_off{Stream::err, "",
                                         "command cut off by the end of its script", ""};
inline constexpr Message note_off_misplaced{Stream::err, "",
                                            "note-off address not at a command of its script", ""};

// Reasons: .sfx files.
inline constexpr Message sfx_too_short{
    Stream::err, "", "file too short for the {} sound effects of its equates", ""};
inline constexpr Message sfx_table_mismatch{
    Stream::err, "", "address table entry {} does not match the equates", ""};
inline constexpr Message name_too_long{Stream::err, "",
                                       "name of sound effect {} too long for a source line", ""};

// Reasons: .mus files.
inline constexpr Message image_too_short{Stream::err, "", "file shorter than the 16-byte header",
                                         ""};
inline constexpr Message instrument_tables_outside{
    Stream::err, "", "instrument table addresses do not fit the file", ""};
inline constexpr Message instrument_entry_misplaced{
    Stream::err, "", "instrument address table entry {} out of place", ""};
inline constexpr Message main_block_outside{Stream::err, "",
                                            "main block of track {} outside the music data", ""};
inline constexpr Message event_cut_off{Stream::err, "",
                                       "track event cut off by the end of the file", ""};
inline constexpr Message unknown_track_opcode{Stream::err, "", "unknown track opcode {}", ""};

}  // namespace dis_msg
