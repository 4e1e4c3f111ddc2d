// The warnings turned on: mistakes that still build, each reported only when asked
// for by its name, and never changing an output byte.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// A warning of a program. Each program's catalogue defines its warnings, with their
// names and texts; the value 0 (`Warning{}`) stands for no warning.
enum class Warning : uint8_t;

// The warnings a run reports; none unless asked for.
class WarningSet {
  public:
    // How many warnings a set can hold, the value 0 included.
    static constexpr std::size_t kMaxWarnings = 32;

    constexpr WarningSet() = default;
    constexpr WarningSet(std::initializer_list<Warning> warnings) : on_(mask_of(warnings)) {}

    void turn_on(Warning warning) { on_.set(static_cast<std::size_t>(warning)); }
    void turn_off(Warning warning) { on_.reset(static_cast<std::size_t>(warning)); }
    void turn_all_on() {
        on_.set();
        on_.reset(0);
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

    std::bitset<kMaxWarnings> on_;
};
