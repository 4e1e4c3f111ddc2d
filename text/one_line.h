// Text that must stay on one line of a file: a name in a comment, a source line in a
// listing. Control characters would end the line or garble it, so they show as '?'.
#pragma once

#include <string>
#include <string_view>

#include "report/utf8.h"

// Appends `text` with its control characters shown as '?' (`append_printable`); tabs
// are kept when `keep_tabs` is set.
inline void append_one_line(std::string& out, std::string_view text, bool keep_tabs = false) {
    append_printable(out, text, keep_tabs);
}
