#include "text/operand_errors.h"

#include "report/messages.h"

bool report_garbage(Reporter& reporter, const TokenCursor& cursor) {
    reporter.report(msg::garbage_on_line, {cursor.rest_of_line()});
    return false;
}

void report_invalid_syntax(Reporter& reporter, const TokenCursor& cursor, std::string_view subject,
                           std::string_view takes) {
    // A word read after the command's own is the value that did not read as a number.
    if (cursor.token_start() > cursor.first_token_start()) {
        reporter.report(msg::operand_no_number, {cursor.last_token(), subject, takes});
        return;
    }
    reporter.report_line(msg::invalid_syntax, {subject, takes});
}
