// Lines and tokens: how both readers cut a source before they look at it.
#include <gtest/gtest.h>

#include "instruments/line_reader.h"
#include "instruments/token_cursor.h"
#include "tests/support.h"

namespace {

std::vector<std::string> pieces_of(const std::string& text) {
    std::FILE* stream = source_stream(text);
    LineReader reader(stream);
    std::vector<std::string> pieces;
    for (std::string piece; reader.read_line(piece);) {
        pieces.push_back(piece);
    }
    std::fclose(stream);
    return pieces;
}

TEST(LineReader, PiecesOfAtMost255Characters) {
    const std::string l254(254, 'x');
    const std::string l255(255, 'x');
    const std::string l300(300, 'x');
    const struct {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"", {}},
        {"a\nb", {"a\n", "b"}},
        {"a\r\nb\r\n", {"a\n", "b\n"}},
        {l254 + "\r\n", {l254 + "\n"}},
        {l255 + "\n", {l255, "\n"}},
        {l255 + "\r\n", {l255, "\n"}},
        {l300 + "\n", {l255, std::string(45, 'x') + "\n"}},
        {"a\rb\n", {"a\rb\n"}},  // a lone carriage return is part of the line
        {"a\r", {"a\r"}},        // a source may end between CR and LF
        {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces_of(c.text), c.pieces) << c.text;
    }
}

std::vector<std::string> tokens_of(const std::string& line) {
    TokenCursor cursor;
    cursor.set_line(line);
    std::vector<std::string> tokens;
    while (const std::optional<std::string_view> token = cursor.next_token()) {
        tokens.emplace_back(*token);
    }
    EXPECT_FALSE(cursor.next_token().has_value()) << "none again after the last token";
    return tokens;
}

TEST(TokenCursor, SeparatorsAndNul) {
    const struct {
        std::string line;
        std::vector<std::string> tokens;
    } cases[] = {
        {"rest,5\n", {"rest", "5"}},
        {"  ,\t volume 10 ,, -1\n", {"volume", "10", "-1"}},
        {"end;x", {"end;x"}},
        {"a\rb\v c", {"a\rb\v", "c"}},
        {std::string("wait 5\0 junk", 12), {"wait", "5"}},
        {"\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokens_of(c.line), c.tokens) << c.line;
    }
}

TEST(TokenCursor, CheckLineEnd) {
    const struct {
        std::string rest;
        int result;
    } cases[] = {{"", 0}, {"  \n", 0}, {"; comment", 0}, {";x y", 0}, {"x ;", -1}, {"0", -1}};
    for (const auto& c : cases) {
        TokenCursor cursor;
        cursor.set_line(c.rest);
        EXPECT_EQ(cursor.check_line_end(), c.result) << c.rest;
    }
}

}  // namespace
