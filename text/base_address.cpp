#include "text/base_address.h"

#include <optional>

#include "text/number_scan.h"

std::optional<uint16_t> parse_base_address(std::string_view text) {
    // Digits are read as their own value, held at a value no address has.
    constexpr int64_t kCap = 65536;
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
    const DigitRun integer = read_digits(text, at, base, kCap);
    if (integer.next == at) {
        return std::nullopt;
    }
    if (integer.next < text.size()) {
        // A fraction, possibly of no digits, whose value must be 0.
        if (text[integer.next] != '.') {
            return std::nullopt;
        }
        const DigitRun fraction = read_digits(text, integer.next + 1, base, kCap);
        if (fraction.value != 0 || fraction.next < text.size()) {
            return std::nullopt;
        }
    }
    const int64_t value = negative ? -integer.value : integer.value;
    if (value < -32768 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value & 0xFFFF);
}
