#include "text/name_index.h"

#include <cstring>
#include <new>

namespace {

uint64_t load8(const char* at) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

uint64_t load4(const char* at) {
    uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Spreads every bit of `value` over all of the result's.
uint64_t mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    value ^= value >> 33;
    return value;
}

}  // namespace

uint32_t NameIndex::hash_name(std::string_view name) {
    // Eight bytes at a time, the last one to eight read as two words that may overlap,
    // so that a label of a few characters costs a few instructions; the length is mixed
    // in, so that the overlap tells names apart.
    const char* at = name.data();
    std::size_t left = name.size();
    uint64_t hash = 0x9e3779b97f4a7c15ULL ^ left;
    for (; left > 8; left -= 8, at += 8) {
        hash = (hash ^ load8(at)) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    uint64_t last = 0;
    if (left >= 4) {
        last = load4(at) | load4(at + left - 4) << 32;
    } else if (left > 0) {
        last = static_cast<unsigned char>(at[0]) |
               static_cast<uint64_t>(static_cast<unsigned char>(at[left / 2])) << 8 |
               static_cast<uint64_t>(static_cast<unsigned char>(at[left - 1])) << 16;
    }
    return static_cast<uint32_t>(mix(hash ^ last));
}

void NameIndex::grow() {
    // Kept at most half full; it doubles, so n inserts cost O(n) in all.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
    for (const Slot& slot : old) {
        if (slot.position != 0) {
            std::size_t at = slot.hash & mask();
            while (slots_[at].position != 0) {
                at = (at + 1) & mask();
            }
            slots_[at] = slot;
        }
    }
}

void NameIndex::too_many() {
    throw std::bad_alloc();
}
