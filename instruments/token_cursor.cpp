#include "instruments/token_cursor.h"

namespace {

bool is_separator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n';
}

}  // namespace

void TokenCursor::set_line(std::string_view line) {
    line_ = line.substr(0, line.find('\0'));
    pos_ = 0;
}

std::optional<std::string_view> TokenCursor::next_token() {
    while (pos_ < line_.size() && is_separator(line_[pos_])) {
        ++pos_;
    }
    if (pos_ >= line_.size()) {
        return std::nullopt;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_])) {
        ++pos_;
    }
    return line_.substr(start, pos_ - start);
}

int TokenCursor::check_line_end() {
    const std::optional<std::string_view> token = next_token();
    return !token || token->front() == ';' ? 0 : -1;
}
