// Numeric operands: one token read as a 16-bit integer part and a fraction in
// 1/256 units, written in decimal, $hexadecimal or %binary.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct Operand {
    uint8_t low = 0;       // bits 0-7 of the integer part
    uint8_t high = 0;      // bits 8-15 of the integer part
    uint8_t fraction = 0;  // the fraction, in units of 1/256

    // The integer part read as an unsigned 16-bit number.
    uint16_t word() const { return static_cast<uint16_t>(low | (high << 8)); }
    bool operator==(const Operand&) const = default;
};

// What reading an operand reduced or passed over, for the warnings that say so.
struct OperandFindings {
    std::optional<int32_t> clamped_to;  // the integer part lay outside -32768 to 65535
    bool fraction_capped = false;       // the fraction was above 255
    bool no_digit = false;              // a '$' or '%' without a digit, read as 0
    std::size_t ignored_from = std::string_view::npos;  // first character passed over
};

// Reads a decimal, $hexadecimal or %binary operand with an optional fraction;
// none when the token holds no number. With `findings`, also says what the reading
// reduced or passed over.
std::optional<Operand> parse_operand(std::string_view token, OperandFindings* findings = nullptr);
