// Reading UTF-8: what the message forms keep as it is, and what a file that reads as
// text holds.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at `at` (2 to 4 bytes, a character above
// 0x7F), or 0 when the bytes there are none.
std::size_t utf8_sequence(std::string_view text, std::size_t at);

// True when every byte of `text` is ASCII or part of a valid UTF-8 sequence.
bool is_utf8(std::string_view text);
