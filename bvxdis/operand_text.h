// Operand values written back in the source's own notation.
#pragma once

#include <cstdint>
#include <string>

// A whole 16-bit value, as an unsigned decimal number.
std::string whole_text(uint8_t low, uint8_t high);

// An operand with a fraction in 1/256 units: "5.128", "-0.64". Negative values are
// written as the source writes them, so parsing the text gives back the same bytes.
std::string fraction_text(uint8_t low, uint8_t high, uint8_t fraction);
