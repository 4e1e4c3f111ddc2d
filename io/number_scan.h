// Whole-number fields read from the start of a text the way the C scanners
// read "%d" and "%x", except that digits beyond the 32-bit range saturate at
// the signed 32-bit limits instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct IntegerField {
    int32_t value = 0;
    std::size_t next = 0;  // position just after the last digit
};

// Reads an optionally signed integer in base 10 or 16 starting at `pos`,
// skipping leading white space; base 16 also takes a "0x" prefix. None when no
// digit follows (a bare sign, other characters, or the end of the text).
std::optional<IntegerField> scan_integer(std::string_view text, std::size_t pos, int base);

inline std::optional<IntegerField> scan_decimal(std::string_view text, std::size_t pos = 0) {
    return scan_integer(text, pos, 10);
}

// Reads `c` as a digit of `base` (up to 16) into `value`; false when it is no such digit.
// In line: every digit of every operand goes through it.
inline bool read_digit(char c, int base, int& value) {
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    } else {
        return false;
    }
    return value < base;
}

// True when nothing but white space, as the C scanners skip it, lies from `pos` on.
bool only_white_space(std::string_view text, std::size_t pos = 0);
