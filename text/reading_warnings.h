// The warnings about numbers as a source writes them: what a reading reduced to fit
// its field, and what it passed over.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/reporter.h"
#include "text/operand.h"

// Reads `token` as parse_operand does; with the truncation or trailing warning on,
// also reports what the reading reduced or passed over. Without those warnings it is
// parse_operand alone.
std::optional<Operand> read_operand_and_warn(std::string_view token, Reporter& reporter);
inline std::optional<Operand> read_operand(std::string_view token, Reporter& reporter) {
    if (!reporter.warns(Warning::truncation) && !reporter.warns(Warning::trailing)) {
        return parse_operand(token);
    }
    return read_operand_and_warn(token, reporter);
}

// Reports, with the trailing warning on, the characters of `token` from `from` on
// that the reading of its number passed over; nothing when `from` is its end.
void warn_ignored_characters(Reporter& reporter, std::string_view token, std::size_t from);

// Reports `warning` (a truncation warning: what `token` was and the low byte kept)
// when `value` does not fit in a byte: when it lies outside `lowest` to 255, where
// `lowest` is 0 for a count and -128 for a value whose high byte may be the sign of
// its low byte.
void warn_cut_to_byte(Reporter& reporter, const Message& warning, std::string_view token,
                      int64_t value, int64_t lowest = 0);
