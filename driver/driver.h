// The command driver: numeric operands, output naming and the run itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/console.h"

// One numeric operand: a 16-bit integer part and a fraction in 1/256 units.
struct Operand {
    uint8_t low = 0;       // bits 0-7 of the integer part
    uint8_t high = 0;      // bits 8-15 of the integer part
    uint8_t fraction = 0;  // the fraction, in units of 1/256

    // The integer part read as an unsigned 16-bit number.
    uint16_t word() const { return static_cast<uint16_t>(low | (high << 8)); }
    bool operator==(const Operand&) const = default;
};

// Reads a decimal, $hexadecimal or %binary operand with an optional fraction.
// Returns 0 on success and -1 on failure; `out` is zeroed first either way.
int parse_operand(std::string_view token, Operand& out);

// The value of the binary digits at the start of `text`, read up to a '.':
// -1 when another character stops the reading, 65535 from 16 digits on.
int32_t parse_binary_digits(std::string_view text);

// `name` up to the last '.' of its file-name part, then '.', then `extension`.
std::string replace_extension(std::string_view name, std::string_view extension);

// One whole run of the compiler for the arguments after the program name.
int run_bvxc(const std::vector<std::string>& args, Console& console);
