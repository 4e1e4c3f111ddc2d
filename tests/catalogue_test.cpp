// The message catalogue: complete, and every error it holds explained in the manual.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "io/messages.h"
#include "tests/support.h"

namespace {

// The literal pieces of a message: its texts cut at every value and source place,
// each up to its first line feed.
std::vector<std::string> literal_pieces(const Message& message) {
    const std::string whole =
        std::string(message.prefix) + std::string(message.text) + std::string(message.place);
    std::vector<std::string> pieces;
    std::size_t at = 0;
    for (;;) {
        std::size_t next = std::string::npos;
        std::size_t skip = 0;
        for (const std::string marker : {"{}", "{file},{line}", "{line}"}) {
            const std::size_t found = whole.find(marker, at);
            if (found < next) {
                next = found;
                skip = marker.size();
            }
        }
        std::string piece = whole.substr(at, next == std::string::npos ? next : next - at);
        piece = piece.substr(0, piece.find('\n'));
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (next == std::string::npos) {
            return pieces;
        }
        at = next + skip;
    }
}

std::vector<std::string> error_table_rows() {
    const std::string manual = read_file(BVXC_DOCS_DIR "/language.md");
    const std::size_t section = manual.find("\n## Error messages\n");
    EXPECT_NE(section, std::string::npos) << "the manual has no error table";
    std::vector<std::string> rows;
    std::istringstream lines(manual.substr(section == std::string::npos ? 0 : section));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) == 0) {
            rows.push_back(line);
        }
    }
    return rows;
}

TEST(Catalogue, EveryErrorIsInTheManualsErrorTable) {
    const std::vector<std::string> rows = error_table_rows();
    for (const Message* message : msg::kCatalogue) {
        if (message->stream != Stream::err) {
            continue;
        }
        const std::vector<std::string> pieces = literal_pieces(*message);
        bool found = false;
        for (const std::string& row : rows) {
            bool all = true;
            for (const std::string& piece : pieces) {
                all = all && row.find(piece) != std::string::npos;
            }
            found = found || all;
        }
        EXPECT_TRUE(found) << "no row of the manual's error table shows '"
                           << message_text(*message, {"NAME"}, {"FILE", 1}) << "'";
    }
}

// Every message the catalogue defines is in its list, once.
TEST(Catalogue, ListsEveryMessageOnce) {
    const std::string header = read_file(BVXC_IO_DIR "/messages.h");
    std::size_t defined = 0;
    for (std::size_t at = 0;
         (at = header.find("inline constexpr Message ", at)) != std::string::npos; ++at) {
        ++defined;
    }
    EXPECT_EQ(msg::kCatalogue.size(), defined);
    const std::set<const Message*> distinct(msg::kCatalogue.begin(), msg::kCatalogue.end());
    EXPECT_EQ(distinct.size(), msg::kCatalogue.size());
}

}  // namespace
