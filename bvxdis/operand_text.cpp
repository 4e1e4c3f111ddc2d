#include "bvxdis/operand_text.h"

#include <cstdio>

std::string whole_text(uint8_t low, uint8_t high) {
    return std::to_string(low | (high << 8));
}

std::string fraction_text(uint8_t high, uint8_t low, uint8_t fraction) {
    // The three bytes are the 24-bit two's complement of value × 256.
    int32_t scaled = (high << 16) | (low << 8) | fraction;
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

std::string address_text(uint32_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", static_cast<unsigned>(address & 0xFFFF));
    return text;
}

std::string bytes_text(const uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
        text += (i == 0 ? "" : " ");
        text += byte;
    }
    return text;
}
