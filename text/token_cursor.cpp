#include "text/token_cursor.h"

#include <array>
#include <cstdint>

namespace {

// What each byte is to the tokenizer, looked up once per byte.
enum ByteClass : uint8_t { text, separator, line_stop };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (const unsigned char c : {' ', ',', '\t', '\n'}) {
        classes[c] = separator;
    }
    classes[0] = line_stop;
    return classes;
}();

ByteClass class_of(char c) {
    return kByteClasses[static_cast<unsigned char>(c)];
}

}  // namespace

std::optional<std::string_view> TokenCursor::next_token() {
    while (pos_ < line_.size() && class_of(line_[pos_]) == separator) {
        ++pos_;
    }
    // A NUL byte ends the line's text: nothing after it is read.
    if (pos_ >= line_.size() || class_of(line_[pos_]) == line_stop) {
        pos_ = line_.size();
        return std::nullopt;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && class_of(line_[pos_]) == text) {
        ++pos_;
    }
    const std::string_view token = line_.substr(start, pos_ - start);
    if (pos_ < line_.size() && class_of(line_[pos_]) == line_stop) {
        pos_ = line_.size();
    }
    return token;
}

std::string_view TokenCursor::last_token() const {
    const std::size_t start = token_start();
    std::size_t end = start;
    while (end < line_.size() && class_of(line_[end]) == text) {
        ++end;
    }
    return line_.substr(start, end - start);
}

std::string_view TokenCursor::rest_of_line() const {
    std::size_t end = line_.size();
    while (end > 0 && class_of(line_[end - 1]) != text) {
        --end;
    }
    const std::size_t start = token_start();
    return start < end ? line_.substr(start, end - start) : std::string_view();
}

std::size_t TokenCursor::first_token_start() const {
    std::size_t at = 0;
    while (at < line_.size() && class_of(line_[at]) == separator) {
        ++at;
    }
    return at;
}

std::size_t TokenCursor::token_start() const {
    // Every token is a whole run of text bytes, and after the last one only separators
    // were passed over. (A NUL byte would end that run early, but the line reader hands
    // no piece that holds one to a reader.)
    std::size_t at = pos_;
    while (at > 0 && class_of(line_[at - 1]) == separator) {
        --at;
    }
    while (at > 0 && class_of(line_[at - 1]) == text) {
        --at;
    }
    return at;
}

bool TokenCursor::check_line_end() {
    const std::optional<std::string_view> token = next_token();
    return !token || token->front() == ';';
}
