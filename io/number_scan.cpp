/*
 * Turns the text from a position on into a saturated 32-bit integer plus the position where
 * reading stopped, so that a caller can go on from there. White space, sign, prefix and digits are
 * consumed in that order, and text after the last digit is left alone. Nothing is kept between
 * calls.
 */
#include "io/number_scan.h"

#include <limits>

namespace {

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t skip_white_space(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
    return pos;
}

}  // namespace

bool only_white_space(std::string_view text, std::size_t pos) {
    return skip_white_space(text, pos) >= text.size();
}

std::optional<IntegerField> scan_integer(std::string_view text, std::size_t pos, int base) {
    pos = skip_white_space(text, pos);
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int digit = 0;
    // The prefix counts only when a digit follows it: "0x1F" gives 31, while "0xg" gives 0 and
    // stops at the "x".
    if (base == 16 && pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && read_digit(text[pos + 2], 16, digit)) {
        pos += 2;
    }
    // Magnitudes stop growing one past the largest 32-bit one, which is enough to saturate.
    constexpr int64_t kCap = int64_t{1} << 31;
    int64_t magnitude = 0;
    std::size_t digits = 0;
    for (; pos < text.size(); ++pos, ++digits) {
        if (!read_digit(text[pos], base, digit)) {
            break;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > kCap) {
            magnitude = kCap;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    // A capped magnitude negates to exactly the lowest 32-bit value, so only the positive side
    // needs clamping.
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return IntegerField{static_cast<int32_t>(value), pos};
}
