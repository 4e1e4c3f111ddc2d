// The shape of both command tables, and the one way they are searched.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// One command of a source language: its long name, its short alias, what handles it,
// and what it takes, as the one-line records say it (none for a command without values).
template <typename Handler>
struct Command {
    std::string_view long_name;
    std::string_view alias;
    Handler handler;
    std::string_view takes = {};
};

// The commands of a source language in opcode order, with, for each byte, the entries
// whose long name or alias begins with it: a lookup compares a token with those alone.
// A table holds up to 16 commands, as many as its entries, so that its type names no
// count.
template <typename Handler>
class CommandTable {
  public:
    static constexpr std::size_t kMaxCommands = 16;  // an entry set is 16 bits

    template <std::size_t N>
    constexpr explicit CommandTable(const std::array<Command<Handler>, N>& entries) : size_(N) {
        static_assert(N <= kMaxCommands, "an entry set is 16 bits");
        for (std::size_t i = 0; i < N; ++i) {
            entries_[i] = entries[i];
            const auto bit = static_cast<uint16_t>(1U << i);
            starting_with_[static_cast<unsigned char>(entries[i].long_name.front())] |= bit;
            starting_with_[static_cast<unsigned char>(entries[i].alias.front())] |= bit;
        }
    }

    // The entry whose long name or alias is exactly `token`, searched from the last
    // entry to the first; none when no entry matches. Inlined wherever it is asked,
    // since every statement line asks it: bench/run's W3 takes 3 % more without.
    [[gnu::always_inline]] const Command<Handler>* find(std::string_view token) const {
        if (token.empty()) {
            return nullptr;
        }
        unsigned candidates = starting_with_[static_cast<unsigned char>(token.front())];
        while (candidates != 0) {
            const auto last = static_cast<std::size_t>(std::bit_width(candidates) - 1);
            candidates &= ~(1U << last);
            const Command<Handler>& entry = entries_[last];
            if (same_bytes(token, entry.long_name) || same_bytes(token, entry.alias)) {
                return &entry;
            }
        }
        return nullptr;
    }

    const Command<Handler>& operator[](std::size_t i) const { return entries_[i]; }
    std::size_t size() const { return size_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.begin() + static_cast<std::ptrdiff_t>(size_); }

  private:
    // Whether the two hold the same bytes: string_view's == in `find` costs the largest
    // song 3.6 % more instructions.
    static bool same_bytes(std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
    }

    std::array<Command<Handler>, kMaxCommands> entries_{};
    std::size_t size_;
    std::array<uint16_t, 256> starting_with_{};  // bit i: entry i
};
