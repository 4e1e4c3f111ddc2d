// The text of the equates and symbols files, as bvxc writes them and bvxdis reads them
// back: lines "NAME<TAB>EQU value", the value in decimal.
#pragma once

#include <string_view>

// The equates of an .sfx block's count and tables, in their order in the equates file.
inline constexpr std::string_view kSfxCountEquate = "Brevoxa_NumSFX";
inline constexpr std::string_view kSfxLowTableEquate = "Brevoxa_SFX_ATableLo";
inline constexpr std::string_view kSfxHighTableEquate = "Brevoxa_SFX_ATableHi";
inline constexpr std::string_view kSfxPriorityTableEquate = "Brevoxa_SFX_PTable";

// A symbol no assembler takes as a name is written as a comment: this, then the equate.
inline constexpr std::string_view kNotAnAssemblerName = "; not an assembler name: ";
