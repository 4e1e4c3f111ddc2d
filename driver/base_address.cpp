#include <optional>

#include "driver/run.h"
#include "io/number_scan.h"

namespace {

// Reads `base` digits from `at`, keeping the value up to just above 65535; false
// when there is no digit. The value is the digits' own, before any clamp.
bool read_digits(std::string_view text, std::size_t& at, int base, int64_t& value,
                 std::size_t& count) {
    constexpr int64_t kCap = 65536 + 32768;
    value = 0;
    count = 0;
    for (; at < text.size(); ++at, ++count) {
        int digit = 0;
        if (!read_digit(text[at], base, digit)) {
            break;
        }
        value = std::min(value * base + digit, kCap);
    }
    return count > 0;
}

}  // namespace

std::optional<uint16_t> parse_base_address(std::string_view text) {
    int base = 10;
    std::size_t at = 0;
    if (!text.empty() && (text[0] == '$' || text[0] == '%')) {
        base = text[0] == '$' ? 16 : 2;
        at = 1;
    }
    bool negative = false;
    if (base != 2 && at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t integer = 0;
    std::size_t digits = 0;
    if (!read_digits(text, at, base, integer, digits)) {
        return std::nullopt;
    }
    if (at < text.size()) {
        // A fraction, possibly of no digits, whose value must be 0.
        int64_t fraction = 0;
        ++at;
        if (text[at - 1] != '.' ||
            (read_digits(text, at, base, fraction, digits) && fraction != 0) || at < text.size()) {
            return std::nullopt;
        }
    }
    const int64_t value = negative ? -integer : integer;
    if (value < -32768 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value & 0xFFFF);
}
