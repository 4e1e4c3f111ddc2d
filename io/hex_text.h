// Addresses and bytes written in hexadecimal, as listings of both programs show them.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// "$C000": a 16-bit address, four upper-case digits.
inline std::string address_text(int64_t address) {
    const auto value = static_cast<unsigned>(address & 0xFFFF);
    std::string text = "$";
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += kHexDigits[(value >> shift) & 0xF];
    }
    return text;
}

// "03 64 00 00": bytes as two upper-case digits each, one blank between them.
inline std::string bytes_text(const uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            text += ' ';
        }
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0xF];
    }
    return text;
}
