// The text of the equates and symbols files, as bvxc writes them and bvxdis reads them
// back: lines "NAME<TAB>EQU value", the value in decimal.
#pragma once

#include <optional>
#include <string_view>

// The equates of an .sfx block's count and tables, in their order in the equates file.
inline constexpr std::string_view kSfxCountEquate = "Brevoxa_NumSFX";
inline constexpr std::string_view kSfxLowTableEquate = "Brevoxa_SFX_ATableLo";
inline constexpr std::string_view kSfxHighTableEquate = "Brevoxa_SFX_ATableHi";
inline constexpr std::string_view kSfxPriorityTableEquate = "Brevoxa_SFX_PTable";

// A symbol no assembler takes as a name is written as a comment: this, then the equate.
inline constexpr std::string_view kNotAnAssemblerName = "; not an assembler name: ";

// A name an assembler takes as a symbol: [A-Za-z_][A-Za-z0-9_]*. A prefix given to bvxc
// is one, so bvxdis tells the prefix of a file by it.
inline bool assembler_name(std::string_view name) {
    const auto letter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (name.empty() || !letter(name.front())) {
        return false;
    }
    for (const char c : name) {
        if (!letter(c) && !(c >= '0' && c <= '9')) {
            return false;
        }
    }
    return true;
}

// The prefix of `name` before `suffix`, when `name` ends with it and the rest is empty
// or an assembler name; none otherwise.
inline std::optional<std::string_view> name_prefix(std::string_view name, std::string_view suffix) {
    if (!name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view prefix = name.substr(0, name.size() - suffix.size());
    if (!prefix.empty() && !assembler_name(prefix)) {
        return std::nullopt;
    }
    return prefix;
}
