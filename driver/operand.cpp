/*
 * Turns an operand's text into a low byte, a high byte and a fraction byte. The first character
 * picks the reader: '%' for binary, '$' for hex, anything else for decimal. Hex and decimal share
 * one scan and one finishing step, while binary has its own digit reader and limits.
 */
#include <algorithm>
#include <cstdint>

#include "driver/driver.h"
#include "driver/number_scan.h"

namespace {

// The two fields of a "%d.%d" or "%x.%x" scan; count is -1 when the text held
// nothing but white space, as the C scanners report end of input.
struct ScannedFields {
    int count = 0;
    int64_t integer = 0;
    int64_t fraction = 0;
};

ScannedFields scan_fields(std::string_view text, int base) {
    ScannedFields fields;
    const IntegerField integer = scan_integer(text, 0, base);
    if (integer.status == IntegerField::Status::end_of_input) {
        fields.count = -1;
        return fields;
    }
    if (!integer.ok()) {
        return fields;
    }
    fields.count = 1;
    fields.integer = integer.value;
    if (integer.next < text.size() && text[integer.next] == '.') {
        // Without digits after the dot, as in "5.", the count stays 1 and the fraction byte stays
        // 0.
        const IntegerField fraction = scan_integer(text, integer.next + 1, base);
        if (fraction.ok()) {
            fields.count = 2;
            fields.fraction = fraction.value;
        }
    }
    return fields;
}

// Only a count of 0 fails; blank text, with its count of -1, goes through as zero.
int finish_scanned(const ScannedFields& fields, Operand& out) {
    // Signed and unsigned 16-bit values share this range: -1 gives the bytes FF FF, and 70000 is
    // held at 65535.
    const int64_t integer = std::clamp<int64_t>(fields.integer, -32768, 65535);
    const int64_t fraction = std::min<int64_t>(fields.fraction, 255);
    if (fields.count == 0) {
        return -1;
    }
    out.low = static_cast<uint8_t>(integer & 0xFF);
    out.high = static_cast<uint8_t>((integer >> 8) & 0xFF);
    if (fields.count == 2) {
        out.fraction = static_cast<uint8_t>((integer < 0 ? -fraction : fraction) & 0xFF);
    }
    return 0;
}

int parse_decimal(std::string_view token, Operand& out) {
    ScannedFields fields = scan_fields(token, 10);
    // "-5.3" means minus (5 + 3/256): the integer field moves one down to carry the fraction.
    if (!token.empty() && token[0] == '-' && fields.count == 2 && fields.fraction != 0) {
        fields.integer -= 1;
    }
    return finish_scanned(fields, out);
}

int parse_binary(std::string_view token, Operand& out) {
    const std::string_view digits = token.substr(1);
    const int32_t integer = parse_binary_digits(digits);
    if (integer < 0) {
        return -1;
    }
    int32_t fraction = 0;
    const std::size_t dot = digits.find('.');
    if (dot != std::string_view::npos && dot != 0) {
        fraction = parse_binary_digits(digits.substr(dot + 1));
        // A wrong digit in the fraction gives -1, which becomes 0 here, while one in the integer
        // part fails the operand. "%101.11" gives 5 with a fraction byte of 3.
        fraction = std::clamp(fraction, 0, 255);
    }
    out.low = static_cast<uint8_t>(integer & 0xFF);
    out.high = static_cast<uint8_t>((integer >> 8) & 0xFF);
    out.fraction = static_cast<uint8_t>(fraction);
    return 0;
}

}  // namespace

// Reads up to a dot or the end: empty text gives 0, and a wrong character before the sixteenth
// digit gives -1.
int32_t parse_binary_digits(std::string_view text) {
    int32_t value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c == '.') {
            break;
        }
        if (c != '0' && c != '1') {
            value = -1;
            break;
        }
        // Fifteen digits fit; from sixteen on the result is 65535 whatever they hold.
        if (digits < 16) {
            value = value * 2 + (c - '0');
        }
        ++digits;
    }
    return digits >= 16 ? 65535 : value;
}

int parse_operand(std::string_view token, Operand& out) {
    // Cleared first, so that a failed parse leaves a default Operand and not the caller's earlier
    // contents.
    out = Operand{};
    if (!token.empty() && token[0] == '%') {
        return parse_binary(token, out);
    }
    if (!token.empty() && token[0] == '$') {
        return finish_scanned(scan_fields(token.substr(1), 16), out);
    }
    return parse_decimal(token, out);
}
