// The failures of a command's values that its handler leaves to the reader: a value
// missing, or one that is no number.
#pragma once

#include <string_view>

#include "report/reporter.h"
#include "text/token_cursor.h"

// Reports "Invalid command syntax" for the line the cursor is over, whose command or
// note, `subject`, takes `takes`: the one-line forms say that a value is missing, or
// that the last word read is no number.
void report_invalid_syntax(Reporter& reporter, const TokenCursor& cursor, std::string_view subject,
                           std::string_view takes);
