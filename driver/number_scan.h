// Whole-number fields read from the start of a text the way the C scanners
// read "%d" and "%x", except that digits beyond the 32-bit range saturate at
// the signed 32-bit limits instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct IntegerField {
    enum class Status {
        converted,     // digits were read into value
        no_field,      // something other than digits (a bare sign counts here)
        end_of_input,  // nothing but white space was left to read
    };
    Status status = Status::no_field;
    int32_t value = 0;
    std::size_t next = 0;  // position just after what was read

    bool ok() const { return status == Status::converted; }
};

// Reads an optionally signed integer in base 10 or 16 starting at `pos`,
// skipping leading white space; base 16 also takes a "0x" prefix.
IntegerField scan_integer(std::string_view text, std::size_t pos, int base);

inline IntegerField scan_decimal(std::string_view text, std::size_t pos = 0) {
    return scan_integer(text, pos, 10);
}
