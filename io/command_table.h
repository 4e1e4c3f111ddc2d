// The shape of both command tables, and the one way they are searched.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// One command of a source language: its long name, its short alias, and what handles it.
template <typename Handler>
struct Command {
    std::string_view long_name;
    std::string_view alias;
    Handler handler;
};

// Exact comparison of two short names, in line: a call per comparison would cost
// more than the comparison, and every line of a source is looked up.
inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The entry whose long name or alias is exactly `token`, searched from the last
// entry to the first; none when no entry matches.
template <typename Handler, std::size_t N>
const Command<Handler>* find_command(const std::array<Command<Handler>, N>& table,
                                     std::string_view token) {
    if (token.empty()) {
        return nullptr;
    }
    for (std::size_t i = N; i-- > 0;) {
        const Command<Handler>& entry = table[i];
        // A long name and its alias begin with the same letter: test that first.
        if (token.front() == entry.long_name.front() &&
            (same_name(token, entry.long_name) || same_name(token, entry.alias))) {
            return &entry;
        }
    }
    return nullptr;
}
