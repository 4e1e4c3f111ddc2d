// Numbers as a MIDI file stores them: most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace midi {

// The `size` bytes at `offset`, which the caller has checked lie inside `bytes`.
inline uint32_t big_endian(std::span<const uint8_t> bytes, std::size_t offset, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = value << 8 | bytes[offset + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace midi
