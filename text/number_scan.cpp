/*
 * Reads integers without failing on overflow: read_digits consumes the whole run of digits while
 * holding the value at a cap, and scan_integer puts white space, sign and prefix handling in front
 * of it. Positions returned are offsets into the full text, so a caller can go on from there.
 */
#include "text/number_scan.h"

#include <algorithm>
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

// The value of `c` as a digit of `base` (up to 16); none when it is no such digit.
std::optional<int> digit_value(char c, int base) {
    // Starting at the base makes any character that is no digit fail the comparison at the end, as
    // '7' does in base 2.
    int value = base;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

DigitRun read_digits(std::string_view text, std::size_t pos, int base, int64_t cap) {
    DigitRun run{0, pos};
    for (; run.next < text.size(); ++run.next) {
        const std::optional<int> digit = digit_value(text[run.next], base);
        if (!digit) {
            break;
        }
        // Capping at every step keeps the product far inside 64 bits however long the run is.
        run.value = std::min(run.value * base + *digit, cap);
    }
    return run;
}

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
    // The prefix is skipped only when a hex digit follows; "0xg" reads as 0 and stops at the 'x'.
    if (base == 16 && pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && digit_value(text[pos + 2], 16)) {
        pos += 2;
    }
    // Magnitudes stop growing one past the largest 32-bit one, which is enough to saturate.
    const DigitRun digits = read_digits(text, pos, base, int64_t{1} << 31);
    if (digits.next == pos) {
        return std::nullopt;
    }
    // The cap of 2147483648 fits when negated, so only the positive side needs lowering, to
    // 2147483647.
    const int64_t value = std::min<int64_t>(negative ? -digits.value : digits.value,
                                            std::numeric_limits<int32_t>::max());
    return IntegerField{static_cast<int32_t>(value), digits.next};
}
