// The language server's pure parts: positions in both encodings, URIs, the project
// file's words and lines, and the listing read back.
#include <gtest/gtest.h>

#include "bvxlsp/documents.h"
#include "bvxlsp/positions.h"
#include "bvxlsp/project.h"
#include "bvxlsp/song_check.h"
#include "bvxlsp/uri.h"

TEST(Positions, BytesAndCharactersAgreeInBothEncodings) {
    // "é" is two bytes and one UTF-16 unit, "𝄞" four bytes and two units.
    const std::string line = "a.4 12 ; é𝄞 x";
    struct Case {
        std::size_t byte;
        int64_t utf16;
    };
    // Nine ASCII bytes come first, so "é" starts at byte 9 and "𝄞" at byte 11, unit 10; the line
    // ends at byte 17, unit 14. Byte 99 lies past the end and counts as the end.
    for (const Case& c :
         {Case{0, 0}, Case{9, 9}, Case{11, 10}, Case{15, 12}, Case{17, 14}, Case{99, 14}}) {
        EXPECT_EQ(character_of(line, c.byte, PositionEncoding::utf16), c.utf16) << c.byte;
        EXPECT_EQ(character_of(line, c.byte, PositionEncoding::utf8),
                  static_cast<int64_t>(std::min(c.byte, line.size())));
        bool past_end = false;
        // Byte 99 has no way back: its unit 14 reads as byte 17, so only bytes within the line
        // make the round trip.
        if (c.byte <= line.size()) {
            EXPECT_EQ(byte_of(line, c.utf16, PositionEncoding::utf16, past_end), c.byte);
            EXPECT_FALSE(past_end);
        }
    }
    bool past_end = false;
    // Unit 15 is one past the line's 14: the answer is held at the line's end and the flag tells
    // the caller.
    EXPECT_EQ(byte_of(line, 15, PositionEncoding::utf16, past_end), line.size());
    EXPECT_TRUE(past_end);
    // Inside a character: its start.
    EXPECT_EQ(byte_of(line, 11, PositionEncoding::utf16, past_end), 11U);
}

TEST(Documents, RangedChangesAndChangesOutOfRange) {
    DocumentStore store;
    store.open("file:///a", "/a", "abc\r\ndé\nx", 1);
    ASSERT_TRUE(store.change("file:///a", {{std::pair(Position{1, 2}, Position{2, 0}), "Z\n"}}, 2,
                             PositionEncoding::utf16));
    EXPECT_EQ(store.find("file:///a")->text, "abc\r\ndéZ\nx");
    // In order: a line the text doesn't have, a character past the end of "abc", and a range that
    // ends before it starts.
    for (const auto& [from, to] :
         {std::pair(Position{5, 0}, Position{5, 0}), std::pair(Position{0, 9}, Position{0, 9}),
          std::pair(Position{1, 0}, Position{0, 0})}) {
        EXPECT_FALSE(
            store.change("file:///a", {{std::pair(from, to), "q"}}, 3, PositionEncoding::utf16));
    }
    // A refused change leaves the version at 2, though each one carried 3.
    EXPECT_EQ(store.find("file:///a")->version, 2);
    // This document was never opened, so even a change without a range is refused.
    EXPECT_FALSE(store.change("file:///b", {{std::nullopt, "q"}}, 3, PositionEncoding::utf8));
}

TEST(Uris, PathsAndEscapes) {
    EXPECT_EQ(path_of_uri("file:///tmp/a%20b/c.txt"), "/tmp/a b/c.txt");
    // The scheme is matched whatever its case, and "localhost" counts as this machine; another
    // host, as below, gives no path.
    EXPECT_EQ(path_of_uri("FILE://localhost/x"), "/x");
    EXPECT_EQ(path_of_uri("untitled:Untitled-1"), std::nullopt);
    EXPECT_EQ(path_of_uri("file://elsewhere/x"), std::nullopt);
    // An escaped zero byte is refused, since a path can't hold one.
    EXPECT_EQ(path_of_uri("file:///a%00b"), std::nullopt);
    EXPECT_EQ(uri_of_path("/tmp/a b/é.txt"), "file:///tmp/a%20b/%C3%A9.txt");
    // '%' and '#' have to be escaped on the way out: left bare, "%y" would read as a broken escape
    // and "#z" as a fragment.
    EXPECT_EQ(path_of_uri(uri_of_path("/x/%y#z")), "/x/%y#z");
}

TEST(ProjectFile, WordsRunsAndProblems) {
    // One word each for the ways of quoting: none, single quotes, double quotes around a blank,
    // and a backslash before one.
    EXPECT_EQ(split_words(R"(bvxc '$4000' "a b.mus" c\ d.txt)"),
              (std::vector<std::string>{"bvxc", "$4000", "a b.mus", "c d.txt"}));
    EXPECT_EQ(split_words("bvxc 'open"), std::nullopt);
    const Project project = read_project("/p/bvxc.project",
                                         "# comment\n"
                                         "\n"
                                         "bvxc '$C000' fx.txt\n"
                                         "tick-rate 50\n"
                                         "make all\n"
                                         "tick-rate fast\n"
                                         "/usr/bin/bvxc -Wloop '$4000' t.mus i.txt a.txt\n");
    ASSERT_EQ(project.runs.size(), 2U);
    EXPECT_EQ(project.runs[0].line, 3);
    EXPECT_EQ(project.runs[0].tick_rate, 60);
    EXPECT_EQ(project.runs[1].tick_rate, 50);
    EXPECT_EQ(project.folder, "/p");
    ASSERT_EQ(project.problems.size(), 2U);
    EXPECT_EQ(project.problems[0].line, 5);
    EXPECT_EQ(project.problems[1].line, 6);

    std::string problem;
    const std::optional<Invocation> music =
        project_invocation(project.runs[1], project.folder, problem);
    ASSERT_TRUE(music);
    EXPECT_EQ(music->image, "/p/t.mus");
    // The instrument source i.txt is not among the tracks, and names are taken from the project's
    // folder.
    EXPECT_EQ(music->tracks, std::vector<std::string>{"/p/a.txt"});
    // An image and one source leave no track, so there is no invocation and `problem` says why.
    EXPECT_FALSE(project_invocation({1, {"$4000", "t.mus", "i.txt"}}, "/p", problem));
    EXPECT_FALSE(problem.empty());
}

TEST(ListedLines, SourceLinesWithTheirAddressesAndBytes) {
    const std::string listing =
        "; listing of /p/t.mus for base address $4000\n"
        "$4000  10 00 20 00 00 00 00 00 00 00 00 00 00 00 00 00  ; header\n"
        "$408A                                                   /p/a.txt:3  using lead\n"
        "$408C  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  /p/a.txt:4  b.4 3000\n"
        "$409C  10 11\n"
        "$409E  09                                               /p/b.txt:1  riff\n";
    const auto listed = listed_lines(listing, {"/p/a.txt", "/p/b.txt"});
    // Three source lines are listed; the header row names no source place and makes no entry.
    ASSERT_EQ(listed.size(), 3U);
    // A source line that makes no bytes is still listed, with an empty string.
    EXPECT_EQ(listed.at({"/p/a.txt", 3}).bytes, "");
    EXPECT_EQ(listed.at({"/p/a.txt", 4}).address, "$408C");
    // The row at $409C names no place, so its two bytes go on from the sixteen at $408C, joined by
    // a blank.
    EXPECT_EQ(listed.at({"/p/a.txt", 4}).bytes,
              "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11");
    EXPECT_EQ(listed.at({"/p/b.txt", 1}).bytes, "09");
}
