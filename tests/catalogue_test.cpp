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

// The manual's section that begins with `heading`, up to the next section of its level.
std::string manual_section(const std::string& heading) {
    const std::string manual = read_file(BVXC_DOCS_DIR "/language.md");
    const std::size_t start = manual.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << "the manual has no section " << heading;
    if (start == std::string::npos) {
        return "";
    }
    const std::string level = heading.substr(0, heading.find(' ') + 1);
    const std::size_t end = manual.find("\n" + level, start + 1);
    return manual.substr(start, end == std::string::npos ? end : end - start);
}

std::vector<std::string> error_table_rows() {
    std::vector<std::string> rows;
    std::istringstream lines(manual_section("## Error messages"));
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
        if (!message->is_error()) {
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

// Each warning has a section of its own, "### -WNAME", whose example shows every
// message of that warning.
TEST(Catalogue, EveryWarningIsShownInItsManualSection) {
    for (const auto& [warning, name] : kWarningNames) {
        const std::string section = manual_section("### -W" + std::string(name));
        for (const Message* message : msg::kCatalogue) {
            if (message->warning != warning) {
                continue;
            }
            for (const std::string& piece : literal_pieces(*message)) {
                EXPECT_NE(section.find(piece), std::string::npos)
                    << "the section of -W" << name << " does not show '" << piece << "'";
            }
        }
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
