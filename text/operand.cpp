#include "text/operand.h"

#include <algorithm>

#include "text/number_scan.h"

namespace {

// The fields of a "%d.%d" or "%x.%x" scan that were converted.
struct ScannedFields {
    int64_t integer = 0;
    int64_t fraction = 0;
    bool has_fraction = false;
    std::size_t stop = 0;  // just after the last field converted
};

// Scans the two fields; false when not even the integer field converts. A text of
// nothing but white space reads as 0 with fraction 0, as the C scanners report end
// of input rather than a failed field.
bool scan_fields(std::string_view text, int base, ScannedFields& fields) {
    const std::optional<IntegerField> integer = scan_integer(text, 0, base);
    if (!integer) {
        fields.stop = text.size();
        return only_white_space(text);
    }
    fields.integer = integer->value;
    fields.stop = integer->next;
    if (integer->next < text.size() && text[integer->next] == '.') {
        if (const std::optional<IntegerField> fraction =
                scan_integer(text, integer->next + 1, base)) {
            fields.fraction = fraction->value;
            fields.has_fraction = true;
            fields.stop = fraction->next;
        }
    }
    return true;
}

// Where a reading that stopped at `stop` passed over the rest of `text`, if it did.
std::size_t ignored_after(std::string_view text, std::size_t stop) {
    return stop < text.size() ? stop : std::string_view::npos;
}

// The value of binary digits up to a '.', held at 65536 once above 65535; none when a
// character other than '0' and '1' stops it.
std::optional<int32_t> binary_value(std::string_view text) {
    const DigitRun digits = read_digits(text, 0, 2, 65536);
    if (digits.next < text.size() && text[digits.next] != '.') {
        return std::nullopt;
    }
    return static_cast<int32_t>(digits.value);
}

Operand from_integer(int64_t integer, uint8_t fraction) {
    return Operand{static_cast<uint8_t>(integer & 0xFF),
                   static_cast<uint8_t>((integer >> 8) & 0xFF), fraction};
}

// The integer clamped to -32768 to 65535 and the fraction to 255, and a negative
// value's fraction negated.
Operand finish_scanned(const ScannedFields& fields, OperandFindings& findings) {
    const int64_t integer = std::clamp<int64_t>(fields.integer, -32768, 65535);
    const int64_t fraction = std::min<int64_t>(fields.fraction, 255);
    if (integer != fields.integer) {
        findings.clamped_to = static_cast<int32_t>(integer);
    }
    findings.fraction_capped = fraction != fields.fraction;
    return from_integer(integer, static_cast<uint8_t>((integer < 0 ? -fraction : fraction) & 0xFF));
}

std::optional<Operand> parse_decimal(std::string_view token, OperandFindings& findings) {
    ScannedFields fields;
    if (!scan_fields(token, 10, fields)) {
        return std::nullopt;
    }
    // "-5.3" means minus (5 + 3/256): the integer field moves one down to carry the fraction.
    if (!token.empty() && token[0] == '-' && fields.has_fraction && fields.fraction != 0) {
        fields.integer -= 1;
    }
    findings.ignored_from = ignored_after(token, fields.stop);
    return finish_scanned(fields, findings);
}

std::optional<Operand> parse_hexadecimal(std::string_view token, OperandFindings& findings) {
    ScannedFields fields;
    if (!scan_fields(token.substr(1), 16, fields)) {
        return std::nullopt;
    }
    // Only a text of white space (a token holds none) scans without an integer field.
    findings.no_digit = only_white_space(token, 1);
    findings.ignored_from = ignored_after(token, fields.stop + 1);
    return finish_scanned(fields, findings);
}

std::optional<Operand> parse_binary(std::string_view token, OperandFindings& findings) {
    const std::string_view digits = token.substr(1);
    const std::optional<int32_t> integer = binary_value(digits);
    if (!integer) {
        return std::nullopt;
    }
    findings.no_digit = digits.empty() || digits.front() == '.';
    int32_t fraction = 0;
    std::size_t ignored = std::string_view::npos;
    const std::size_t dot = digits.find('.');
    if (dot != std::string_view::npos && dot != 0) {
        // A bad fraction digit gives fraction 0, not a failure.
        const std::string_view fraction_digits = digits.substr(dot + 1);
        const std::optional<int32_t> read = binary_value(fraction_digits);
        fraction = std::min(read.value_or(0), 255);
        findings.fraction_capped = read.value_or(0) > 255;
        const std::size_t second_dot = fraction_digits.find('.');
        if (!read) {
            ignored = dot + 1;
        } else if (second_dot != std::string_view::npos) {
            ignored = dot + 1 + second_dot;
        }
    } else if (dot == 0) {
        ignored = 0;
    }
    if (ignored != std::string_view::npos && 1 + ignored < token.size()) {
        findings.ignored_from = 1 + ignored;
    }
    if (*integer > 65535) {
        findings.clamped_to = 65535;
    }
    return from_integer(std::min(*integer, 65535), static_cast<uint8_t>(fraction));
}

// One to four decimal digits and nothing else, the form most operands take: nothing
// to clamp, nothing passed over.
std::optional<Operand> parse_short_decimal(std::string_view token) {
    if (token.empty() || token.size() > 4) {
        return std::nullopt;
    }
    int32_t value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return from_integer(value, 0);
}

std::optional<Operand> parse_any(std::string_view token, OperandFindings& findings) {
    if (const std::optional<Operand> plain = parse_short_decimal(token)) {
        return plain;
    }
    if (!token.empty() && token[0] == '%') {
        return parse_binary(token, findings);
    }
    if (!token.empty() && token[0] == '$') {
        return parse_hexadecimal(token, findings);
    }
    return parse_decimal(token, findings);
}

}  // namespace

std::optional<Operand> parse_operand(std::string_view token, OperandFindings* findings) {
    OperandFindings found;
    const std::optional<Operand> operand = parse_any(token, found);
    if (findings != nullptr) {
        *findings = found;
    }
    return operand;
}
