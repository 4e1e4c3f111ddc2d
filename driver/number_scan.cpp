/*
 * Reads one signed whole number from a text, reporting how the read went and where it stopped.
 * After white space, a sign and a hex prefix, digits are gathered through digit_value, whose -1
 * ends the number.
 */
#include "driver/number_scan.h"

#include <limits>

namespace {

bool is_c_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A letter can be too large for the base: 'a' is worth 10, which base 10 turns into -1.
int digit_value(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

}  // namespace

IntegerField scan_integer(std::string_view text, std::size_t pos, int base) {
    IntegerField field;
    while (pos < text.size() && is_c_space(text[pos])) {
        ++pos;
    }
    if (pos >= text.size()) {
        field.status = IntegerField::Status::end_of_input;
        field.next = pos;
        return field;
    }
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-') {
        negative = text[pos] == '-';
        ++pos;
    }
    // The prefix is skipped only when a hex digit follows: "0x1F" gives 31, while "0xg" reads the
    // 0 and stops at the x.
    if (base == 16 && pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digit_value(text[pos + 2], 16) >= 0) {
        pos += 2;
    }
    // Magnitudes stop growing one past the largest 32-bit one, which is enough to saturate.
    constexpr int64_t kCap = int64_t{1} << 31;
    int64_t magnitude = 0;
    std::size_t digits = 0;
    for (; pos < text.size(); ++pos, ++digits) {
        const int d = digit_value(text[pos], base);
        if (d < 0) {
            break;
        }
        magnitude = magnitude * base + d;
        if (magnitude > kCap) {
            magnitude = kCap;
        }
    }
    field.next = pos;
    // The status stays no_field, though next already stands past the white space and any sign.
    if (digits == 0) {
        return field;
    }
    // -2147483648 fits as it is, while +2147483648 is brought down to 2147483647.
    int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    field.status = IntegerField::Status::converted;
    field.value = static_cast<int32_t>(value);
    return field;
}
