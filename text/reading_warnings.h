// The warnings about numbers as a source writes them: what a reading reduced to fit
// its field, and what it passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/messages.h"
#include "report/reporter.h"
#include "text/operand.h"
#include "text/reading_place.h"

// The warnings that reading any operand may report.
inline constexpr WarningSet kOperandWarnings = {Warning::truncation, Warning::trailing,
                                                Warning::digits};

// Reads `token`, the last word the cursor of `place` gave, as parse_operand does; with
// the truncation, trailing or digits warning on, also reports what the reading reduced,
// passed over or found no digit in. Without those warnings it is parse_operand alone.
std::optional<Operand> read_operand_and_warn(std::string_view token, Reporter& reporter,
                                             const ReadingPlace& place);
inline std::optional<Operand> read_operand(std::string_view token, Reporter& reporter,
                                           const ReadingPlace& place) {
    if (!reporter.warns_any_of(kOperandWarnings)) {
        return parse_operand(token);
    }
    return read_operand_and_warn(token, reporter, place);
}

// Reports, with the fraction warning on, a decimal `token` (a word of the line being
// read) whose fraction is one digit, 1 to 9, that `operand` keeps as 256ths: "0.5" is
// 5/256, which reads like a half. For the operands whose fraction byte goes into the
// output.
void warn_tenths_read_as_256ths(Reporter& reporter, const ReadingPlace& place,
                                std::string_view token);
inline void warn_if_tenths(Reporter& reporter, const ReadingPlace& place, std::string_view token,
                           const Operand& operand) {
    if (operand.fraction != 0 && reporter.warns(Warning::fraction)) {
        warn_tenths_read_as_256ths(reporter, place, token);
    }
}

// Reports, with the trailing warning on, the characters of `token`, the last word the
// cursor of `place` gave, from `from` on that the reading of its number passed over;
// nothing when `from` is its end.
void warn_ignored_characters(Reporter& reporter, const ReadingPlace& place, std::string_view token,
                             std::size_t from);

// Reports `warning` (a truncation warning: what `token`, the last word the cursor of
// `place` gave, was and the low byte kept)
// when `value` does not fit in a byte: when it lies outside `lowest` to 255, where
// `lowest` is 0 for a count and -128 for a value whose high byte may be the sign of
// its low byte.
void warn_cut_to_byte(Reporter& reporter, const ReadingPlace& place, const Message& warning,
                      std::string_view token, int64_t value, int64_t lowest = 0);
