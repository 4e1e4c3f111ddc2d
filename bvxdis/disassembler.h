// bvxdis: shows what a compiled .sfx or .mus output holds, as listings of
// source statements or, for .sfx, as a source that compiles back to it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/console.h"

// A file that does not hold what a bvxc output holds; `offset` is where it went wrong.
class DisassemblyError : public std::runtime_error {
  public:
    DisassemblyError(std::string message, std::size_t at)
        : std::runtime_error(std::move(message)), offset(at) {}
    std::size_t offset;
};

// What an equates file says about its .sfx file.
struct Equates {
    std::string source_name;  // the sfx source the file was made from
    uint16_t base_address = 0;
    std::vector<std::string> names;  // sound effect names in number order
};

// Reads an equates file's text; throws DisassemblyError with a line number as offset.
Equates parse_equates(const std::string& text);

// The listing of a .sfx file, or with `as_source` a source that compiles back to it.
std::string disassemble_sfx(const std::vector<uint8_t>& sfx, const Equates& equates,
                            bool as_source);

// The listing of a .mus file.
std::string disassemble_music(const std::vector<uint8_t>& image);

// One whole run of bvxdis for the arguments after the program name.
int run_bvxdis(const std::vector<std::string>& args, Console& console);
