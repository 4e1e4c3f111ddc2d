// Lines and tokens: how both readers cut a source before they look at it, and the
// byte order mark they skip at its start.
#include <gtest/gtest.h>

#include "report/messages.h"
#include "tests/support.h"
#include "text/line_reader.h"
#include "text/reading_place.h"
#include "text/token_cursor.h"

namespace fs = std::filesystem;

namespace {

const std::string kEffect = "beep 1\n{\nend\n}\n";
const std::string kInstruments = "lead\n{\nend\n}\n";

std::vector<std::string> pieces_of(const std::string& text) {
    SourceFile source = source_of(text, "src.txt");
    LineReader reader(source);
    std::vector<std::string> pieces;
    for (std::string_view piece; reader.read_line(piece);) {
        pieces.emplace_back(piece);
    }
    return pieces;
}

// The rule spelled out character by character: CR LF becomes LF, then pieces of
// up to 255 characters end after a line feed, which is not part of the piece.
std::vector<std::string> reference_pieces(const std::string& text) {
    std::string converted;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            converted.push_back(text[i]);
        }
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : converted) {
        piece.push_back(c);
        if (c == '\n' || piece.size() == 255) {
            if (piece.back() == '\n') {
                piece.pop_back();
            }
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) {
        pieces.push_back(piece);
    }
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
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"\n\n", {"", ""}},
        {l254 + "\r\n", {l254}},
        {l255 + "\n", {l255, ""}},  // the line feed alone is a line of its own
        {l255 + "\r\n", {l255, ""}},
        {l300 + "\n", {l255, std::string(45, 'x')}},
        {"a\rb\n", {"a\rb"}},  // a lone carriage return is part of the line
        {"a\r", {"a\r"}},      // a source may end between CR and LF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pieces_of(c.text), c.pieces) << "text '" << c.text << "'";
        EXPECT_EQ(reference_pieces(c.text), c.pieces) << "text '" << c.text << "'";
    }
}

// Long sources cross the reader's buffer boundaries at every kind of position.
TEST(LineReader, MatchesTheRuleOnLongSources) {
    uint32_t state = 7;
    for (int round = 0; round < 4; ++round) {
        std::string text;
        while (text.size() < 300000) {
            state = state * 1103515245U + 12345U;
            const std::size_t length = (state >> 8) % 600;
            text.append(length, 'a');
            const char* ends[] = {"\n", "\r\n", "\r", "\r\r\n", ""};
            text += ends[(state >> 20) % 5];
        }
        EXPECT_EQ(pieces_of(text), reference_pieces(text)) << "round " << round;
    }
}

// Reading stops at the piece that holds the first NUL byte, which the reader fails; the
// place is found across the reader's refills of its buffer.
TEST(LineReader, StopsAtThePieceHoldingTheFirstNul) {
    using namespace std::string_literals;
    std::string far;
    for (int i = 0; i < 100000; ++i) {
        far += "x\n";
    }
    far += "\0\nnext\n"s;
    const struct {
        std::string text;
        std::size_t pieces;  // read before the stop
        LineReader::Stop stop;
    } cases[] = {
        {"a\nb\nc\n", 3, LineReader::Stop::end_of_file},
        {"\0"s, 0, LineReader::Stop::nul},
        {"a\nb\0c\nd\n"s, 1, LineReader::Stop::nul},
        {"a\n\0"s, 1, LineReader::Stop::nul},
        {"a\r\0\n"s, 0, LineReader::Stop::nul},
        // In a long line's second piece, whether the first ends just before the NUL or not.
        {std::string(300, 'x') + "\0"s, 1, LineReader::Stop::nul},
        {std::string(255, 'x') + "\0"s, 1, LineReader::Stop::nul},
        {std::string(254, 'x') + "\r\0"s, 1, LineReader::Stop::nul},
        {far, 100000, LineReader::Stop::nul},
    };
    for (const auto& c : cases) {
        SourceFile source = source_of(c.text, "src.txt");
        LineReader reader(source);
        std::size_t pieces = 0;
        for (std::string_view piece; reader.read_line(piece);) {
            ++pieces;
        }
        EXPECT_EQ(pieces, c.pieces) << "text of " << c.text.size() << " bytes";
        EXPECT_EQ(reader.stop(), c.stop) << "text of " << c.text.size() << " bytes";
        std::string_view piece;
        EXPECT_FALSE(reader.read_line(piece)) << "and false again";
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
        EXPECT_EQ(tokens_of(c.line), c.tokens) << "line '" << c.line << "'";
    }
}

TEST(TokenCursor, CheckLineEnd) {
    const struct {
        std::string rest;
        bool ends;
    } cases[] = {{"", true},     {"  \n", true}, {"; comment", true},
                 {";x y", true}, {"x ;", false}, {"0", false}};
    for (const auto& c : cases) {
        TokenCursor cursor;
        cursor.set_line(c.rest);
        EXPECT_EQ(cursor.check_line_end(), c.ends) << "rest '" << c.rest << "'";
    }
}

// What messages about a line point at: the last token taken (the word at fault), the
// line's first word, and the rest of the line from the last token on.
TEST(TokenCursor, WhereTheLastTokenBegins) {
    const struct {
        std::string line;
        int taken;  // calls of next_token, the last of which may find none
        std::size_t start;
        std::string last;
        std::string rest;
        std::size_t first;
    } cases[] = {
        {"", 1, 0, "", "", 0},
        {"  rest", 0, 0, "", "  rest", 2},
        {"  rest", 1, 2, "rest", "rest", 2},
        {"  rest  ", 2, 2, "rest", "rest", 2},
        {"pan 300", 2, 4, "300", "300", 0},
        {"\tc.4 12, d.4 12 \t", 3, 9, "d.4", "d.4 12", 1},
        {"c.4 12 d.4 12 ; two notes", 3, 7, "d.4", "d.4 12 ; two notes", 0},
        {"wait 5 ,\n", 3, 5, "5", "5", 0},
    };
    for (const auto& c : cases) {
        TokenCursor cursor;
        cursor.set_line(c.line);
        for (int i = 0; i < c.taken; ++i) {
            static_cast<void>(cursor.next_token());
        }
        EXPECT_EQ(cursor.token_start(), c.start) << "line '" << c.line << "'";
        EXPECT_EQ(cursor.last_token(), c.last) << "line '" << c.line << "'";
        EXPECT_EQ(cursor.rest_of_line(), c.rest) << "line '" << c.line << "'";
        EXPECT_EQ(cursor.first_token_start(), c.first) << "line '" << c.line << "'";
    }
}

// Columns count from the start of the physical line: the pieces after the first of a
// long line add the lengths of those before them, and the next line starts again. Each
// place names the source and the line the pieces are counted as.
TEST(ReadingPlace, PiecesOfALongLineCountFromItsStart) {
    CapturedReporter captured;
    Reporter& reporter = captured.reporter();
    reporter.set_form(MessageForm::gnu);
    const std::string line(254, ' ');
    const std::string text = "a\n" + line + "b" + line + "c d\ne\n";
    SourceFile source = source_of(text, "fx.txt");
    LineReader lines(source);
    TokenCursor cursor;
    ReadingPlace place(cursor);
    place.start("fx.txt");
    std::vector<std::pair<int64_t, int64_t>> found;  // line and column of each word
    std::vector<int64_t> line_starts;
    for (std::string_view piece; lines.read_line(piece);) {
        place.set_line(place.line() + 1);
        if (lines.cut()) {
            place.piece_cut(piece.size(), reporter);
        }
        cursor.set_line(piece);
        line_starts.push_back(place.line_start().column);
        while (const std::optional<std::string_view> word = cursor.next_token()) {
            const SourcePlace here = place.here();
            EXPECT_EQ(here.file, "fx.txt");
            EXPECT_EQ(place.at(*word).column, here.column) << *word;
            found.emplace_back(here.line, here.column);
        }
    }
    // a; b, last of the first piece; c, last of the second; d in the third; e.
    EXPECT_EQ(found, (std::vector<std::pair<int64_t, int64_t>>{
                         {1, 1}, {2, 255}, {3, 510}, {4, 512}, {5, 1}}));
    EXPECT_EQ(line_starts, (std::vector<int64_t>{1, 255, 510, 512, 1}));
    EXPECT_EQ(place.line_only().column, 0);
    EXPECT_EQ(captured.err(), "");
}

TEST(SourceText, ByteOrderMarkAndControlCharacters) {
    const std::string mark = "\xEF\xBB\xBF";
    ScratchDir dir;
    // The mark is skipped; the line after it is line 1.
    write_file(dir.path() / "fx.txt", mark + "beep 1\n{\n}\n");
    RunResult run = run_bvxc_binary(dir.path(), {"0", "fx.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(read_file(dir.path() / "fx.equ").find("\nSFX_beep\tEQU 0\n"), std::string::npos);
    write_file(dir.path() / "fx.txt", mark + "beep\n");
    run = run_bvxc_binary(dir.path(), {"0", "fx.txt"});
    EXPECT_EQ(run.err, "Error- Unable to parse instrument/sfx header in :  fx.txt,1\n");
    // Elsewhere the bytes are ordinary characters of a name.
    write_file(dir.path() / "fx.txt", "a 1\n}\n" + mark + "b 2\n}\n");
    run = run_bvxc_binary(dir.path(), {"0", "fx.txt"});
    EXPECT_NE(read_file(dir.path() / "fx.equ").find("SFX_" + mark + "b\tEQU 1"), std::string::npos);
    // A line feed in the source's name stays out of the equates' comment line.
    write_file(dir.path() / "f\nx\x7f.txt", kEffect);
    run = run_bvxc_binary(dir.path(), {"0", "f\nx\x7f.txt"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(read_file(dir.path() / "f\nx\x7f.equ").substr(0, 40),
              "; Autogenerated equates for f?x?.txt\nBre");
}

TEST(SourceText, TrackSourcesSkipTheMarkToo) {
    ScratchDir dir;
    write_file(dir.path() / "inst.txt", kInstruments);
    write_file(dir.path() / "t1.txt",
               "\xEF\xBB\xBF"
               "song 1\n{\nbogus\n}\n");
    const RunResult run = run_bvxc_binary(dir.path(), {"0", "out.mus", "inst.txt", "t1.txt"});
    EXPECT_EQ(run.err,
              "Error- note parse failure.\n"
              "Error- Invalid command syntax in : t1.txt,3\n"
              "Error- Unexpected end of music block in : t1.txt,3\n");
}

}  // namespace
