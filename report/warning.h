// The warnings: mistakes that still build, each reported only when asked for by
// its name, and never changing an output byte.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

enum class Warning : uint8_t {
    none,         // the message is no warning
    truncation,   // a number reduced to what its field holds
    trailing,     // characters after a number, or a label line's second token, passed over
    fraction,     // a fraction of one decimal digit, which counts 256ths, not tenths
    digits,       // a '$' or '%' without a digit, which reads 0
    pitch,        // a note outside what the timer can play
    long_line,    // a source line read as two
    loop,         // a loop without its endloop, or an endloop without its loop
    flow,         // a called block without return, a main block without end, a self call
    unused,       // a block nothing calls, an instrument no track uses
    empty,        // a track source without a block, a block without a statement
    wrap,         // addresses that run past $FFFF to the bottom
    symbol_name,  // an equate or symbol that an assembler or C can't read
};

// Every warning by its name, as -WNAME and the messages spell it.
inline constexpr std::array<std::pair<Warning, std::string_view>, 12> kWarningNames = {{
    {Warning::truncation, "truncation"},
    {Warning::trailing, "trailing"},
    {Warning::fraction, "fraction"},
    {Warning::digits, "digits"},
    {Warning::pitch, "pitch"},
    {Warning::long_line, "long-line"},
    {Warning::loop, "loop"},
    {Warning::flow, "flow"},
    {Warning::unused, "unused"},
    {Warning::empty, "empty"},
    {Warning::wrap, "wrap"},
    {Warning::symbol_name, "symbol-name"},
}};

inline std::string_view warning_name(Warning warning) {
    for (const auto& [which, name] : kWarningNames) {
        if (which == warning) {
            return name;
        }
    }
    return {};
}

inline std::optional<Warning> find_warning(std::string_view name) {
    for (const auto& [which, known] : kWarningNames) {
        if (known == name) {
            return which;
        }
    }
    return std::nullopt;
}

// The warnings a run reports; none unless asked for.
class WarningSet {
  public:
    constexpr WarningSet() = default;
    constexpr WarningSet(std::initializer_list<Warning> warnings) : on_(mask_of(warnings)) {}

    void turn_on(Warning warning) { on_.set(static_cast<std::size_t>(warning)); }
    void turn_off(Warning warning) { on_.reset(static_cast<std::size_t>(warning)); }
    void turn_all_on() {
        for (const auto& entry : kWarningNames) {
            turn_on(entry.first);
        }
    }
    bool on(Warning warning) const { return on_[static_cast<std::size_t>(warning)]; }
    bool any() const { return on_.any(); }
    // Whether any of `warnings` is on: one test for a reader that several warnings need.
    bool any_of(const WarningSet& warnings) const { return (on_ & warnings.on_).any(); }

  private:
    static constexpr unsigned long long mask_of(std::initializer_list<Warning> warnings) {
        unsigned long long mask = 0;
        for (const Warning warning : warnings) {
            mask |= 1ULL << static_cast<unsigned>(warning);
        }
        return mask;
    }

    std::bitset<16> on_;
};
