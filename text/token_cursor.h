// The one token cursor over the current source line, shared by both readers,
// every command handler and the note statement.
#pragma once

#include <optional>
#include <string_view>

// True when `token` is the one character `c`, as a brace line's first token is.
inline bool is_single(std::string_view token, char c) {
    return token.size() == 1 && token[0] == c;
}

class TokenCursor {
  public:
    // Points the cursor at a new line, which must outlive its tokens; a NUL byte
    // ends the line's text.
    void set_line(std::string_view line) {
        line_ = line;
        pos_ = 0;
    }

    // The next token, or none when the line has no more (and none again after).
    // Tokens are separated by runs of space, comma, tab and line feed.
    std::optional<std::string_view> next_token();

    // Takes one more token: true if there is none or it begins with ";", so that
    // nothing but a comment follows a statement.
    [[nodiscard]] bool check_line_end();

  private:
    std::string_view line_;
    std::size_t pos_ = 0;
};
