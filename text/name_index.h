// An index from names to positions in a list that holds the names itself, so
// that duplicate names and label lookups cost O(1) instead of a walk of the list.
// A table of (hash, position) slots, each name in the first free slot from its hash
// on; a map of strings, which copies and allocates for every name, takes half as long
// again over a song of 200 000 blocks.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class NameIndex {
  public:
    // The position of the first entry called exactly `name`, or none.
    // `name_of(position)` gives the name of the listed entry at that position.
    template <typename NameOf>
    std::optional<std::size_t> find(std::string_view name, NameOf name_of) const {
        if (slots_.empty()) {
            return std::nullopt;
        }
        const uint32_t hash = hash_name(name);
        for (std::size_t at = hash & mask(); slots_[at].position != 0; at = (at + 1) & mask()) {
            const Slot& slot = slots_[at];
            if (slot.hash == hash && name_of(slot.position - 1) == name) {
                return slot.position - 1;
            }
        }
        return std::nullopt;
    }

    // Records `name` at `position`, unless an entry of that name is recorded already:
    // the first entry of a name is the one found. A reader that goes on after an error
    // lists a name again and again, and each of those would otherwise lengthen one
    // chain of slots that every later one walks.
    template <typename NameOf>
    void insert(std::string_view name, std::size_t position, NameOf name_of) {
        if (2 * (used_ + 1) > slots_.size()) [[unlikely]] {
            grow();
        }
        // One walk of the chain: an entry of the name ends it, the first free slot
        // takes the name.
        const uint32_t hash = hash_name(name);
        std::size_t at = hash & mask();
        for (; slots_[at].position != 0; at = (at + 1) & mask()) {
            const Slot& slot = slots_[at];
            if (slot.hash == hash && name_of(slot.position - 1) == name) {
                return;
            }
        }
        // Positions are kept in 32 bits: beyond them the index counts as exhausted storage.
        if (position >= UINT32_MAX) [[unlikely]] {
            too_many();
        }
        slots_[at] = Slot{hash, static_cast<uint32_t>(position + 1)};
        ++used_;
    }

  private:
    struct Slot {
        uint32_t hash = 0;
        uint32_t position = 0;  // position + 1; 0 marks an empty slot
    };

    static uint32_t hash_name(std::string_view name);
    std::size_t mask() const { return slots_.size() - 1; }
    void grow();
    [[noreturn]] static void too_many();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};
