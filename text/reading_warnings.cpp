/*
 * Turns what parsing an operand reduced or passed over into messages, and leaves the parsed value
 * as it is. One token can draw several of them, in a fixed order, but none when the parse fails.
 * The last two functions ask the reporter themselves whether their warning is on; the tenths check
 * leaves that to its caller.
 */
#include "text/reading_warnings.h"

#include <string>

#include "report/messages.h"

std::optional<Operand> read_operand_and_warn(std::string_view token, Reporter& reporter,
                                             const ReadingPlace& place) {
    OperandFindings findings;
    const std::optional<Operand> operand = parse_operand(token, &findings);
    if (!operand) {
        return operand;
    }
    if (findings.clamped_to) {
        reporter.report(place.here(), msg::operand_clamped,
                        {token, std::to_string(*findings.clamped_to)});
    }
    if (findings.fraction_capped) {
        reporter.report(place.here(), msg::fraction_capped, {token});
    }
    warn_ignored_characters(reporter, place, token, findings.ignored_from);
    if (findings.no_digit) {
        reporter.report(place.here(), msg::number_without_digit, {token, token.substr(0, 1)});
    }
    return operand;
}

void warn_tenths_read_as_256ths(Reporter& reporter, const ReadingPlace& place,
                                std::string_view token) {
    // False past the end, so the looks ahead below need no length check.
    const auto digit = [&token](std::size_t at) {
        return at < token.size() && token[at] >= '0' && token[at] <= '9';
    };
    // Decimal digits, an optional sign before them, then the point and one digit.
    std::size_t point = token.empty() || (token[0] != '-' && token[0] != '+') ? 0 : 1;
    const std::size_t whole = point;
    while (digit(point)) {
        ++point;
    }
    // "0.5" and "-12.3" go on; ".5", "1.0" and "0.50" return here.
    if (point == whole || point >= token.size() || token[point] != '.' || !digit(point + 1) ||
        token[point + 1] == '0' || digit(point + 2)) {
        return;
    }
    const int tenths = token[point + 1] - '0';
    // The 256ths nearest to the tenths the fraction reads like.
    const int nearest = (tenths * 256 + 5) / 10;
    // For "0.3", (3 * 256 + 5) / 10 is 77, so this gives "0.77".
    const std::string written = std::string(token.substr(0, point + 1)) + std::to_string(nearest);
    const std::string count(1, token[point + 1]);
    reporter.report(place.at(token), msg::fraction_counts_256ths,
                    {token, count, count, written, count});
}

void warn_ignored_characters(Reporter& reporter, const ReadingPlace& place, std::string_view token,
                             std::size_t from) {
    // The bound also keeps substr() from throwing on a start beyond the end.
    if (from < token.size() && reporter.warns(Warning::trailing)) {
        reporter.report(place.here(), msg::characters_ignored, {token.substr(from), token});
    }
}

void warn_cut_to_byte(Reporter& reporter, const ReadingPlace& place, const Message& warning,
                      std::string_view token, int64_t value, int64_t lowest) {
    // With `lowest` -128, -1 passes and -129 is reported with 127 as its low byte; 300 is reported
    // with 44 either way.
    if ((value < lowest || value > 255) && reporter.warns(warning.warning)) {
        reporter.report(place.here(), warning, {token, std::to_string(value & 0xFF)});
    }
}
