// The message catalogue: complete; every error it holds explained in the manual, every
// warning shown there, and nothing quoted there that it does not hold.
#include <gtest/gtest.h>

#include <regex>
#include <span>
#include <sstream>

#include "bvxmidi/messages.h"
#include "bvxplay/messages.h"
#include "report/messages.h"
#include "tests/support.h"

namespace {

// A message as a pattern that what the manual shows of it matches: the first line of
// prefix, text and place, where a value, the source place and the warning's name may
// be any text on the line (`name`, `file,line`, a real value).
std::regex message_pattern(const Message& message) {
    std::string whole =
        std::string(message.prefix) + std::string(message.text) + std::string(message.place);
    whole = whole.substr(0, whole.find('\n'));
    std::string pattern;
    for (std::size_t at = 0; at < whole.size();) {
        bool marker = false;
        for (const std::string name : {"{}", "{file}", "{line}", "{warning}"}) {
            if (whole.compare(at, name.size(), name) == 0) {
                pattern += ".+";
                at += name.size();
                marker = true;
                break;
            }
        }
        if (marker) {
            continue;
        }
        if (std::string("\\^$.|?*+()[]{}").find(whole[at]) != std::string::npos) {
            pattern += '\\';
        }
        pattern += whole[at++];
    }
    return std::regex(pattern);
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
        const std::regex pattern = message_pattern(*message);
        bool found = false;
        for (const std::string& row : rows) {
            found = found || std::regex_search(row, pattern);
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
            EXPECT_TRUE(std::regex_search(section, message_pattern(*message)))
                << "the section of -W" << name << " does not show '"
                << message_text(*message, {"NAME", "NAME"}, {"FILE", 1}) << "'";
        }
    }
}

// The man page names every warning, in the order -Wall lists them (--help lists the
// names from the same table).
TEST(Catalogue, EveryWarningIsNamedByTheManPage) {
    const std::string page = read_file(BVXC_DOCS_DIR "/bvxc.1");
    std::size_t in_page = 0;
    for (const auto& [warning, name] : kWarningNames) {
        std::string roff(name);
        for (std::size_t dash = roff.find('-'); dash != std::string::npos;
             dash = roff.find('-', dash + 2)) {
            roff.insert(dash, "\\");
        }
        in_page = page.find(".B " + roff + "\n", in_page);
        EXPECT_NE(in_page, std::string::npos) << "bvxc.1 does not name " << name << " in order";
        in_page = in_page == std::string::npos ? 0 : in_page;
    }
}

// Every message the error table quotes in its first column is one of the catalogue's
// errors; a quotation's "..." stands for the rest of the message.
TEST(Catalogue, ErrorTableQuotesOnlyTheCatalogue) {
    std::vector<std::regex> patterns;
    for (const Message* message : msg::kCatalogue) {
        if (message->is_error()) {
            patterns.push_back(message_pattern(*message));
        }
    }
    int quoted = 0;
    for (const std::string& row : error_table_rows()) {
        if (row.rfind("| `", 0) != 0) {
            continue;
        }
        // The first cell: one or more quotations, each in backquotes.
        const std::string cell = row.substr(2, row.find(" | ") - 2);
        for (std::size_t at = cell.find('`'); at != std::string::npos;
             at = cell.find('`', cell.find('`', at + 1) + 1)) {
            const std::string quotation = cell.substr(at + 1, cell.find('`', at + 1) - at - 1);
            bool matches = false;
            if (const std::size_t dots = quotation.find("..."); dots != std::string::npos) {
                const std::string start = quotation.substr(0, dots);
                for (const Message* message : msg::kCatalogue) {
                    matches = matches || message_text(*message, {"x"}).rfind(start, 0) == 0 ||
                              record_text(*message, {"x"}).rfind(start, 0) == 0;
                }
            }
            for (const std::regex& pattern : patterns) {
                matches = matches || std::regex_match(quotation, pattern);
            }
            EXPECT_TRUE(matches) << "the error table quotes '" << quotation
                                 << "', which is no message of the catalogue";
            ++quoted;
        }
    }
    EXPECT_GT(quoted, 0);
}

}  // namespace

namespace {

// Every error of a program's catalogue but its usage text is shown in the manual's
// section on the program: a message by its pattern, a reason (a text with no prefix)
// alone in quotes, "..." standing for a value.
void expect_errors_in_manual(std::span<const Message* const> catalogue, const Message& usage,
                             const std::string& heading, const std::string& program) {
    const std::string section = manual_section(heading);
    for (const Message* message : catalogue) {
        if (message->stream != Stream::err || message == &usage) {
            continue;
        }
        std::string reason(message->text);
        for (std::size_t at; (at = reason.find("{}")) != std::string::npos;) {
            reason.replace(at, 2, "...");
        }
        const bool shown = message->prefix.empty()
                               ? section.find("\"" + reason + "\"") != std::string::npos
                               : std::regex_search(section, message_pattern(*message));
        EXPECT_TRUE(shown) << "the manual's section on " << program << " does not show '"
                           << message_text(*message, {"NAME", "NAME"}) << "'";
    }
}

// bvxmidi's catalogue, the reasons a MIDI file is refused included.
TEST(Catalogue, EveryBvxmidiErrorIsInTheManual) {
    expect_errors_in_manual(bvxmidi_msg::kCatalogue, bvxmidi_msg::usage, "## Importing a MIDI file",
                            "bvxmidi");
}

// bvxplay's catalogue, every reason a track can't be played included.
TEST(Catalogue, EveryBvxplayErrorIsInTheManual) {
    expect_errors_in_manual(play_msg::kCatalogue, play_msg::usage, "## Hearing a song: bvxplay",
                            "bvxplay");
}

}  // namespace
