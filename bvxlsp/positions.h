// Positions in a document as the editor counts them: a line and a character offset in
// UTF-16 code units, or in bytes where the editor asked for UTF-8; and the byte
// columns the compiler's records give, turned into them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class PositionEncoding { utf8, utf16 };

// Where each line of `text` begins; a text always has at least one line. Lines end at
// LF; a CR before it belongs to no line.
std::vector<std::size_t> line_starts(std::string_view text);

// The first line of `text`, without its LF, taken off the front of `text`; `text`
// empty after its last line.
std::string_view take_line(std::string_view& text);

// Line `line` (0-based) of `text` without its line end; empty past the last line.
std::string_view line_text(std::string_view text, const std::vector<std::size_t>& starts,
                           std::size_t line);

// The character offset of byte `byte` of `line`: bytes in UTF-8, code units in UTF-16
// (a sequence of four bytes counts two). Bytes that are no UTF-8 count one each; a
// byte past the end counts as the end.
int64_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding);

// The byte of `line` at character offset `character`; none when it lies past the line
// end, and the start of a character where it falls inside one.
std::size_t byte_of(std::string_view line, int64_t character, PositionEncoding encoding,
                    bool& past_end);
