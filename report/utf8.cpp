/*
 * Checks text for valid UTF-8 and makes it fit to print. Both is_utf8 and append_printable walk
 * the text once, handle ASCII themselves and pass other bytes to utf8_sequence, stepping by the
 * length it returns. A length of 0 ends the check in is_utf8, while append_printable takes that
 * byte alone and goes on.
 */
#include "report/utf8.h"

std::size_t utf8_sequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t size = 0;
    unsigned min = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (at + size > text.size()) {
        return 0;
    }
    // Keeps the lead's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07 for
    // four.
    unsigned value = lead & (0x7F >> size);
    for (std::size_t i = 1; i < size; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // `min` refuses overlong forms: E0 80 80 decodes to 0, below 0x800. F4 90 80 80 gives
    // 0x110000, past the upper bound.
    return value >= min && value <= 0x10FFFF && !surrogate ? size : 0;
}

bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t size = utf8_sequence(text, at);
        if (size == 0) {
            return false;
        }
        at += size;
    }
    return true;
}

void append_printable(std::string& out, std::string_view text, bool keep_tabs) {
    std::size_t copied = 0;  // text before it is in `out`
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        std::size_t size = 1;
        bool control = false;
        if (c < 0x80) {
            control = (c < 0x20 && !(keep_tabs && c == '\t')) || c == 0x7F;
        } else if (const std::size_t sequence = utf8_sequence(text, at); sequence == 0) {
            control = c <= 0x9F;
        } else {
            size = sequence;
            // The byte after C2 exists, since the sequence was found valid; both bytes become one
            // '?'.
            control = c == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F;
        }
        if (control) {
            out.append(text, copied, at - copied);
            out += '?';
            copied = at + size;
        }
        at += size;
    }
    out.append(text, copied);
}
