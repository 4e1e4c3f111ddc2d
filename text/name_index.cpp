#include "text/name_index.h"

#include <new>

uint32_t NameIndex::hash_name(std::string_view name) {
    // FNV-1a, then a final mix so that the low bits used for the slot depend on every byte.
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<uint32_t>(hash);
}

void NameIndex::place(uint32_t hash, uint32_t position) {
    std::size_t at = hash & mask();
    while (slots_[at].position != 0) {
        at = (at + 1) & mask();
    }
    slots_[at] = Slot{hash, position};
}

void NameIndex::add(uint32_t hash, std::size_t position) {
    // Positions are kept in 32 bits: beyond them the index counts as exhausted storage.
    if (position >= UINT32_MAX) {
        throw std::bad_alloc();
    }
    // Keep the table at most half full; it doubles, so n inserts cost O(n) in all.
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        for (const Slot& slot : old) {
            if (slot.position != 0) {
                place(slot.hash, slot.position);
            }
        }
    }
    place(hash, static_cast<uint32_t>(position + 1));
    ++used_;
}
