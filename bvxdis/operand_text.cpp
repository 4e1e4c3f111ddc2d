/*
 * Writes operand bytes as decimal text, where the digits after the point count 256ths: 5.128
 * stands for five and a half.
 */
#include "bvxdis/operand_text.h"

#include "instruments/block_layout.h"

std::string whole_text(uint8_t low, uint8_t high) {
    return std::to_string(word_of(low, high));
}

std::string fraction_text(uint8_t low, uint8_t high, uint8_t fraction) {
    // The three bytes are the 24-bit two's complement of value × 256.
    int32_t scaled = (high << 16) | (low << 8) | fraction;
    // Bit 23 is the sign: FF FF C0 gives -64, written as "-0.64".
    if (scaled & 0x800000) {
        scaled -= 0x1000000;
    }
    const bool negative = scaled < 0;
    const int32_t magnitude = negative ? -scaled : scaled;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude >> 8);
    if ((magnitude & 0xFF) != 0) {
        text += "." + std::to_string(magnitude & 0xFF);
    }
    return text;
}
