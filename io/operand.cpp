#include "io/operand.h"

#include <algorithm>

#include "io/number_scan.h"

namespace {

// The fields of a "%d.%d" or "%x.%x" scan that were converted.
struct ScannedFields {
    int64_t integer = 0;
    int64_t fraction = 0;
    bool has_fraction = false;
};

// Scans the two fields; false when not even the integer field converts. A text of
// nothing but white space reads as 0 with fraction 0, as the C scanners report end
// of input rather than a failed field.
[[nodiscard]] bool scan_fields(std::string_view text, int base, ScannedFields& fields) {
    const std::optional<IntegerField> integer = scan_integer(text, 0, base);
    if (!integer) {
        return only_white_space(text);
    }
    fields.integer = integer->value;
    if (integer->next < text.size() && text[integer->next] == '.') {
        if (const std::optional<IntegerField> fraction =
                scan_integer(text, integer->next + 1, base)) {
            fields.fraction = fraction->value;
            fields.has_fraction = true;
        }
    }
    return true;
}

Operand from_integer(int64_t integer, uint8_t fraction) {
    return Operand{static_cast<uint8_t>(integer & 0xFF),
                   static_cast<uint8_t>((integer >> 8) & 0xFF), fraction};
}

Operand finish_scanned(const ScannedFields& fields) {
    const int64_t integer = std::clamp<int64_t>(fields.integer, -32768, 65535);
    const int64_t fraction = std::min<int64_t>(fields.fraction, 255);
    return from_integer(integer, static_cast<uint8_t>((integer < 0 ? -fraction : fraction) & 0xFF));
}

std::optional<Operand> parse_decimal(std::string_view token) {
    ScannedFields fields;
    if (!scan_fields(token, 10, fields)) {
        return std::nullopt;
    }
    // "-5.3" means minus (5 + 3/256): the integer field moves one down to carry the fraction.
    if (!token.empty() && token[0] == '-' && fields.has_fraction && fields.fraction != 0) {
        fields.integer -= 1;
    }
    return finish_scanned(fields);
}

std::optional<Operand> parse_hexadecimal(std::string_view digits) {
    ScannedFields fields;
    if (!scan_fields(digits, 16, fields)) {
        return std::nullopt;
    }
    return finish_scanned(fields);
}

std::optional<Operand> parse_binary(std::string_view token) {
    const std::string_view digits = token.substr(1);
    const std::optional<int32_t> integer = parse_binary_digits(digits);
    if (!integer) {
        return std::nullopt;
    }
    int32_t fraction = 0;
    const std::size_t dot = digits.find('.');
    if (dot != std::string_view::npos && dot != 0) {
        // A bad fraction digit gives fraction 0, not a failure.
        fraction = std::min(parse_binary_digits(digits.substr(dot + 1)).value_or(0), 255);
    }
    return from_integer(*integer, static_cast<uint8_t>(fraction));
}

}  // namespace

std::optional<int32_t> parse_binary_digits(std::string_view text) {
    // The value stops growing once above 65535, which is enough to give 65535.
    constexpr int32_t kCap = 65536;
    int32_t value = 0;
    for (const char c : text) {
        if (c == '.') {
            break;
        }
        if (c != '0' && c != '1') {
            return std::nullopt;
        }
        value = std::min(value * 2 + (c - '0'), kCap);
    }
    return std::min(value, int32_t{65535});
}

std::optional<Operand> parse_operand(std::string_view token) {
    if (!token.empty() && token[0] == '%') {
        return parse_binary(token);
    }
    if (!token.empty() && token[0] == '$') {
        return parse_hexadecimal(token.substr(1));
    }
    return parse_decimal(token);
}
