// Addresses and bytes in hexadecimal, as listings of both programs show them.
#pragma once

#include <cstdint>
#include <string>

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes "$C000", a 16-bit address in four upper-case digits, at `out`; gives the end.
inline char* put_address(char* out, int64_t address) {
    const auto value = static_cast<unsigned>(address & 0xFFFF);
    *out++ = '$';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kHexDigits[(value >> shift) & 0xF];
    }
    return out;
}

// Writes "03 64 00 00", bytes as two upper-case digits each with one blank between
// them, at `out`; gives the end.
inline char* put_bytes(char* out, const uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            *out++ = ' ';
        }
        *out++ = kHexDigits[bytes[i] >> 4];
        *out++ = kHexDigits[bytes[i] & 0xF];
    }
    return out;
}

inline std::string address_text(int64_t address) {
    char text[5];
    return std::string(text, put_address(text, address));
}

inline std::string bytes_text(const uint8_t* bytes, std::size_t count) {
    std::string text(count == 0 ? 0 : 3 * count - 1, ' ');
    put_bytes(text.data(), bytes, count);
    return text;
}
