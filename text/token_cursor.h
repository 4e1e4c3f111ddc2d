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

    // Where in the line the last token given begins, 0 before the first: the word a
    // message about the line points at. Found when asked, by going back from the end
    // of that token, so that taking a token costs nothing more.
    std::size_t token_start() const;
    // Where the line's first token begins, or its end when it has none.
    std::size_t first_token_start() const;
    // The last token given, or nothing before the first.
    std::string_view last_token() const;
    // The line from the last token given (from its start before the first) to its last
    // word, as written.
    std::string_view rest_of_line() const;
    // Where `token`, a token of this line, begins in it.
    std::size_t start_of(std::string_view token) const {
        return static_cast<std::size_t>(token.data() - line_.data());
    }

  private:
    std::string_view line_;
    std::size_t pos_ = 0;
};
