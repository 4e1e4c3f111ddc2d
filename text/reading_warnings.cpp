#include "text/reading_warnings.h"

#include <string>

#include "report/messages.h"

std::optional<Operand> read_operand_and_warn(std::string_view token, Reporter& reporter) {
    OperandFindings findings;
    const std::optional<Operand> operand = parse_operand(token, &findings);
    if (!operand) {
        return operand;
    }
    if (findings.clamped_to) {
        reporter.report(msg::operand_clamped, {token, std::to_string(*findings.clamped_to)});
    }
    if (findings.fraction_capped) {
        reporter.report(msg::fraction_capped, {token});
    }
    warn_ignored_characters(reporter, token, findings.ignored_from);
    return operand;
}

void warn_ignored_characters(Reporter& reporter, std::string_view token, std::size_t from) {
    if (from < token.size() && reporter.warns(Warning::trailing)) {
        reporter.report(msg::characters_ignored, {token.substr(from), token});
    }
}

void warn_cut_to_byte(Reporter& reporter, const Message& warning, std::string_view token,
                      int64_t value, int64_t lowest) {
    if ((value < lowest || value > 255) && reporter.warns(warning.warning)) {
        reporter.report(warning, {token, std::to_string(value & 0xFF)});
    }
}
