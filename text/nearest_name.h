// The hint that names what a misspelt name probably meant: the nearest of the names
// a source could have meant, by the number of characters to change, where a swap of
// two neighbours counts as one change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/command_table.h"

class NearestName {
  public:
    enum class Kind { name, alias };

    explicit NearestName(std::string_view name) : name_(name) {}

    // Weighs one more name that `name` may have meant. Of names equally near, the first
    // weighed wins, except that a full name wins over an alias; an alias of one or two
    // letters is weighed only for a name of at most three.
    void consider(std::string_view candidate, Kind kind = Kind::name);

    // "did you mean 'NAME'?" for the nearest name weighed, when it is near enough to be
    // a misspelling (at most two changes, and fewer than the name has characters);
    // empty otherwise.
    std::string hint() const;

  private:
    std::string_view name_;
    std::string best_;
    Kind best_kind_ = Kind::name;
    std::size_t best_distance_ = 3;
};

// "did you mean 'TEXT'?".
std::string hint_text(std::string_view text);

// True when `text` begins as an operand does: a digit, or '$', '%' or '-' and a digit.
bool begins_a_number(std::string_view text);

// The hint for a word that is no command of `table`: a command glued to its number
// ("r5": 'r 5'), or else the nearest command, full names before aliases and in the
// table's order; empty when none is near.
template <typename Handler>
std::string command_hint(std::string_view token, const CommandTable<Handler>& table) {
    std::string_view glued;
    for (const Command<Handler>& command : table) {
        for (const std::string_view name : {command.long_name, command.alias}) {
            if (name.size() > glued.size() && token.size() > name.size() &&
                token.starts_with(name) && begins_a_number(token.substr(name.size()))) {
                glued = name;
            }
        }
    }
    if (!glued.empty()) {
        return hint_text(std::string(glued) + " " + std::string(token.substr(glued.size())));
    }
    NearestName nearest(token);
    for (const Command<Handler>& command : table) {
        nearest.consider(command.long_name);
    }
    for (const Command<Handler>& command : table) {
        nearest.consider(command.alias, NearestName::Kind::alias);
    }
    return nearest.hint();
}
