// The editor grammars name exactly the compiler's commands, long names and aliases.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "instruments/instrument_commands.h"
#include "music/track_commands.h"
#include "tests/support.h"

namespace {

// Holds the TextMate and Vim grammars to the compiler's own command tables. One helper turns a
// command table into a set of long names and aliases, and two others pull the command words out of
// a grammar's text. The test compares these sets for instruments and for tracks, so a name missing
// from a grammar fails as surely as one the compiler lacks. Order and repeats don't count, since
// sets drop both.
template <typename Handler>
std::set<std::string> command_names(const CommandTable<Handler>& table) {
    std::set<std::string> names;
    for (const Command<Handler>& command : table) {
        names.emplace(command.long_name);
        names.emplace(command.alias);
    }
    return names;
}

// The alternatives of the grammar's "(?<command>a|b|...)" group.
std::set<std::string> textmate_commands(const std::string& grammar) {
    const std::string marker = "(?<command>";
    const std::size_t start = grammar.find(marker);
    EXPECT_NE(start, std::string::npos) << "no command group";
    // EXPECT_NE records the failure but goes on, and the ASSERT macros can't be used in a function
    // that returns a value. Without this return, the offset below would be computed from npos.
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t from = start + marker.size();
    std::set<std::string> names;
    std::istringstream words(grammar.substr(from, grammar.find(')', from) - from));
    for (std::string word; std::getline(words, word, '|');) {
        names.insert(word);
    }
    return names;
}

// The words of every "syntax keyword GROUP" line.
std::set<std::string> vim_keywords(const std::string& syntax, const std::string& group) {
    std::set<std::string> names;
    std::istringstream lines(syntax);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string syntax_word;
        std::string keyword;
        std::string name;
        // A line of fewer than three words fails the extraction and is skipped. Several lines for
        // one group add up in the same set.
        if (words >> syntax_word >> keyword >> name && syntax_word == "syntax" &&
            keyword == "keyword" && name == group) {
            for (std::string word; words >> word;) {
                names.insert(word);
            }
        }
    }
    return names;
}

TEST(Editors, GrammarsNameExactlyTheCommands) {
    const std::string editors = BVXC_EDITORS_DIR;
    const std::set<std::string> instrument = command_names(instrument_commands);
    const std::set<std::string> track = command_names(track_commands);
    EXPECT_EQ(textmate_commands(
                  read_file(editors + "/textmate/syntaxes/bvxc-instruments.tmLanguage.json")),
              instrument);
    EXPECT_EQ(
        textmate_commands(read_file(editors + "/textmate/syntaxes/bvxc-tracks.tmLanguage.json")),
        track);
    EXPECT_EQ(vim_keywords(read_file(editors + "/vim/syntax/bvxcinst.vim"), "bvxcInstCommand"),
              instrument);
    EXPECT_EQ(vim_keywords(read_file(editors + "/vim/syntax/bvxctrack.vim"), "bvxcTrackCommand"),
              track);
}

}  // namespace
