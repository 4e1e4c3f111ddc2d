// The text of the equates and symbols files, as bvxc writes them and bvxdis reads them
// back: lines "NAME<TAB>EQU value", the value in decimal.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

// The equates of an .sfx block's count and tables, in their order in the equates file.
inline constexpr std::string_view kSfxCountEquate = "Brevoxa_NumSFX";
inline constexpr std::string_view kSfxLowTableEquate = "Brevoxa_SFX_ATableLo";
inline constexpr std::string_view kSfxHighTableEquate = "Brevoxa_SFX_ATableHi";
inline constexpr std::string_view kSfxPriorityTableEquate = "Brevoxa_SFX_PTable";

// A symbol no assembler takes as a name is written as a comment: this, then the equate.
inline constexpr std::string_view kNotAnAssemblerName = "; not an assembler name: ";

// The characters a C identifier begins with, and those that may follow them.
inline bool c_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
inline bool c_name_character(char c) {
    return c_name_start(c) || (c >= '0' && c <= '9');
}

// A C identifier: [A-Za-z_][A-Za-z0-9_]*. Every name of the C form is one, and so is
// a prefix given to bvxc, which every form puts before its names; bvxdis tells the
// prefix of a file by it.
inline bool c_name(std::string_view name) {
    return !name.empty() && c_name_start(name.front()) &&
           std::all_of(name.begin(), name.end(), c_name_character);
}

// A name an assembler reads as a symbol, as dasm reads one: a C identifier in which
// '.' and '@' may stand too, after the first character.
inline bool assembler_name(std::string_view name) {
    return !name.empty() && c_name_start(name.front()) &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return c_name_character(c) || c == '.' || c == '@'; });
}

// The prefix of `name` before `suffix`, when `name` ends with it and the rest is empty
// or a C identifier; none otherwise.
inline std::optional<std::string_view> name_prefix(std::string_view name, std::string_view suffix) {
    if (!name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view prefix = name.substr(0, name.size() - suffix.size());
    if (!prefix.empty() && !c_name(prefix)) {
        return std::nullopt;
    }
    return prefix;
}
