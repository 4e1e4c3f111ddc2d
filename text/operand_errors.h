// The failures of a line that its reader reports: a value missing, or one that is no
// number, which a command's handler leaves to it, and words after the statement.
#pragma once

#include <string_view>

#include "report/reporter.h"
#include "text/token_cursor.h"

// Reports "Invalid command syntax" for the line the cursor is over, whose command or
// note, `subject`, takes `takes`: the one-line forms say that a value is missing, or
// that the last word read is no number.
void report_invalid_syntax(Reporter& reporter, const TokenCursor& cursor, std::string_view subject,
                           std::string_view takes);

// Reports "Garbage on line" at the word the cursor took last, the one-line forms with
// the rest of the line from it; false, for the reader to pass on. Out of line, as each
// reader tests every line's end where it would be inlined.
bool report_garbage(Reporter& reporter, const TokenCursor& cursor);
