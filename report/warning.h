// The warnings: mistakes that still build, each reported only when asked for by
// its name, and never changing an output byte.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

enum class Warning : uint8_t {
    none,        // the message is no warning
    truncation,  // a number reduced to what its field holds
    trailing,    // characters after a number, or a label line's second token, passed over
    pitch,       // a note outside what the timer can play
    long_line,   // a source line read as two
    loop,        // a loop without its endloop, or an endloop without its loop
    flow,        // a called block without return, a main block without end, a self call
    unused,      // a block nothing calls, an instrument no track uses
    wrap,        // addresses that run past $FFFF to the bottom
};

// Every warning by its name, as -WNAME and the messages spell it.
inline constexpr std::array<std::pair<Warning, std::string_view>, 8> kWarningNames = {{
    {Warning::truncation, "truncation"},
    {Warning::trailing, "trailing"},
    {Warning::pitch, "pitch"},
    {Warning::long_line, "long-line"},
    {Warning::loop, "loop"},
    {Warning::flow, "flow"},
    {Warning::unused, "unused"},
    {Warning::wrap, "wrap"},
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
    void turn_on(Warning warning) { on_.set(static_cast<std::size_t>(warning)); }
    void turn_off(Warning warning) { on_.reset(static_cast<std::size_t>(warning)); }
    void turn_all_on() {
        for (const auto& entry : kWarningNames) {
            turn_on(entry.first);
        }
    }
    bool on(Warning warning) const { return on_[static_cast<std::size_t>(warning)]; }
    bool any() const { return on_.any(); }

  private:
    std::bitset<16> on_;
};
