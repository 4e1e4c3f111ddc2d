// Whole numbers read from a text: runs of digits, and fields read from the start of a
// text the way the C scanners read "%d" and "%x", except that digits beyond the 32-bit
// range saturate at the signed 32-bit limits instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The digits of a base (2, 10 or 16) from a position on, as `read_digits` reads them.
struct DigitRun {
    int64_t value = 0;     // their value, held at the cap once above it
    std::size_t next = 0;  // position just after the last digit; the start without a digit
};

// Reads the digits of `base` from `pos` on, as far as they go; `cap` is at most 2^31.
DigitRun read_digits(std::string_view text, std::size_t pos, int base, int64_t cap);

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

// True when nothing but white space, as the C scanners skip it, lies from `pos` on.
bool only_white_space(std::string_view text, std::size_t pos = 0);
