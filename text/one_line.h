// Text that must stay on one line of a file: a name in a comment, a source line in a
// listing. Control characters would end the line or garble it, so they show as '?'.
#pragma once

#include <string>
#include <string_view>

// Appends `text` with every byte below 0x20 and 0x7F shown as '?'; tabs are kept
// when `keep_tabs` is set.
inline void append_one_line(std::string& out, std::string_view text, bool keep_tabs = false) {
    const std::size_t from = out.size();
    out += text;
    for (std::size_t i = from; i < out.size(); ++i) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if ((byte < 0x20 && !(keep_tabs && out[i] == '\t')) || byte == 0x7F) {
            out[i] = '?';
        }
    }
}
