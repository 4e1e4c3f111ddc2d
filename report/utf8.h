// Reading UTF-8: what the message forms keep as it is, and what a file that reads as
// text holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at `at` (2 to 4 bytes, a character above
// 0x7F), or 0 when the bytes there are none.
std::size_t utf8_sequence(std::string_view text, std::size_t at);

// True when every byte of `text` is ASCII or part of a valid UTF-8 sequence.
bool is_utf8(std::string_view text);

// Appends `text` with each control character shown as '?': the bytes below 0x20 and
// 0x7F, and the C1 controls U+0080 to U+009F, as UTF-8 or as single bytes outside a
// UTF-8 sequence. They would end a line early or drive the terminal. Tabs are kept when
// `keep_tabs` is set.
void append_printable(std::string& out, std::string_view text, bool keep_tabs = false);
