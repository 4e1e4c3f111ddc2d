/*
 * Turns the compiler's byte columns into the editor's character offsets and back, and cuts text
 * into lines. line_starts makes the table that line_text reads, so both must be given the same
 * text. character_of and byte_of step through a line with the same character_length, which keeps
 * the two directions in step for UTF-16; in UTF-8 an offset is the byte count itself.
 */
#include "bvxlsp/positions.h"

#include "report/utf8.h"

std::vector<std::size_t> line_starts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        starts.push_back(i + 1);
    }
    return starts;
}

std::string_view line_text(std::string_view text, const std::vector<std::size_t>& starts,
                           std::size_t line) {
    if (line >= starts.size()) {
        return {};
    }
    const std::size_t begin = starts[line];
    std::size_t end = line + 1 < starts.size() ? starts[line + 1] - 1 : text.size();
    if (end > begin && text[end - 1] == '\r') {
        --end;
    }
    return text.substr(begin, end - begin);
}

namespace {

// The length of the character that begins at `at`, and its width in UTF-16 code units.
std::size_t character_length(std::string_view line, std::size_t at, int64_t& units) {
    const std::size_t length = utf8_sequence(line, at);
    if (length == 0) {  // ASCII, or a byte that begins no UTF-8 sequence
        units = 1;
        return 1;
    }
    // A sequence of four bytes holds a character above U+FFFF, which UTF-16 writes as two units.
    units = length == 4 ? 2 : 1;
    return length;
}

}  // namespace

int64_t character_of(std::string_view line, std::size_t byte, PositionEncoding encoding) {
    if (byte > line.size()) {
        byte = line.size();
    }
    if (encoding == PositionEncoding::utf8) {
        return static_cast<int64_t>(byte);
    }
    int64_t character = 0;
    std::size_t at = 0;
    while (at < byte) {
        int64_t units = 0;
        at += character_length(line, at, units);
        character += units;
    }
    return character;
}

std::size_t byte_of(std::string_view line, int64_t character, PositionEncoding encoding,
                    bool& past_end) {
    past_end = false;
    if (character < 0) {
        past_end = true;
        return 0;
    }
    if (encoding == PositionEncoding::utf8) {
        if (static_cast<uint64_t>(character) > line.size()) {
            past_end = true;
            return line.size();
        }
        return static_cast<std::size_t>(character);
    }
    int64_t counted = 0;
    std::size_t at = 0;
    while (at < line.size()) {
        int64_t units = 0;
        const std::size_t length = character_length(line, at, units);
        // The offset is at this character or inside it: offset 1 in a line that begins with a
        // four-byte character gives byte 0.
        if (counted + units > character) {
            return at;
        }
        counted += units;
        at += length;
    }
    past_end = counted < character;
    return at;
}

std::string_view take_line(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}
