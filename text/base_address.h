// The base address of an output, as a command line writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The base address as the command line must write it: one operand and nothing else,
// whose integer part as written lies in -32768 to 65535 and whose fraction is 0.
// Negative addresses count from the top: -1 is 65535.
std::optional<uint16_t> parse_base_address(std::string_view text);
