/*
 * Walks one source line token by token: set_line starts a line, and each next_token call goes on
 * where the last one stopped. Tokens are views into the caller's text, so that text must outlive
 * them.
 */
#include "instruments/token_cursor.h"

namespace {

bool is_separator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n';
}

}  // namespace

void TokenCursor::set_line(std::string_view line) {
    line_ = line;
    pos_ = 0;
}

std::optional<std::string_view> TokenCursor::next_token() {
    while (pos_ < line_.size() && is_separator(line_[pos_])) {
        ++pos_;
    }
    // A NUL byte ends the line's text: nothing after it is read.
    if (pos_ >= line_.size() || line_[pos_] == '\0') {
        // Moving to the end makes further calls on this line return none too.
        pos_ = line_.size();
        return std::nullopt;
    }
    const std::size_t start = pos_;
    while (pos_ < line_.size() && !is_separator(line_[pos_]) && line_[pos_] != '\0') {
        ++pos_;
    }
    const std::string_view token = line_.substr(start, pos_ - start);
    if (pos_ < line_.size() && line_[pos_] == '\0') {
        pos_ = line_.size();
    }
    return token;
}

int TokenCursor::check_line_end() {
    const std::optional<std::string_view> token = next_token();
    // A token is never empty, so front() is valid. A rest of "; text" gives 0, one of "x" gives
    // -1.
    return !token || token->front() == ';' ? 0 : -1;
}
