// How bvxc lays out the bytes of its outputs and bvxdis reads them back: 16-bit values
// as the target stores them, and the instrument table block, the whole of an .sfx
// output and the part of a .mus output after its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A 16-bit value is two bytes; a word stores the low byte first, an address table
// keeps the low bytes of its entries in one table and the high bytes in another.
inline uint8_t low_byte(int64_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

inline uint8_t high_byte(int64_t value) {
    return static_cast<uint8_t>((value >> 8) & 0xFF);
}

inline uint32_t word_of(uint8_t low, uint8_t high) {
    return static_cast<uint32_t>(low | (high << 8));
}

// Stores the low 16 bits of `value` as the word at `at`.
inline void put_word(std::vector<uint8_t>& bytes, std::size_t at, int64_t value) {
    bytes[at] = low_byte(value);
    bytes[at + 1] = high_byte(value);
}

// The word stored at `at`.
inline uint32_t word_at(const std::vector<uint8_t>& bytes, std::size_t at) {
    return word_of(bytes[at], bytes[at + 1]);
}

// Every script begins with a header of this size; its first word is the address of
// the script's note-off position.
inline constexpr int kInstrumentHeaderSize = 14;
inline constexpr std::size_t kNoteOffAddress = 0;

// Where the parts of a block of `count` instruments begin: the address tables, in an
// .sfx block the priority table, then the scripts one after the other.
struct InstrumentTables {
    std::size_t count = 0;
    bool with_priorities = false;

    std::size_t low_addresses() const { return 0; }
    std::size_t high_addresses() const { return count; }
    std::size_t priorities() const { return 2 * count; }
    std::size_t scripts() const { return (with_priorities ? 3 : 2) * count; }

    // Whether script `i` can begin at block offset `offset`, the script before it at
    // `previous`: the first right after the tables, each later one at least a header
    // after the one before.
    bool script_in_place(std::size_t i, std::size_t offset, std::size_t previous) const {
        return i == 0 ? offset == scripts() : offset >= previous + kInstrumentHeaderSize;
    }
};
