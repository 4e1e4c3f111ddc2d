// parse_operand on any token: plain decimal tokens read exactly as the C scanner
// reads them while their fields fit, and every value is a 16-bit pattern.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "text/operand.h"

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// True for "-?digits(.digits)?..." with at most 9 digits per field, where no
// field can overflow and a reference scan is exact.
bool plain_decimal(const std::string& token) {
    size_t i = token.size() > 0 && token[0] == '-' ? 1 : 0;
    size_t digits = 0;
    for (; i < token.size() && is_digit(token[i]); ++i) {
        ++digits;
    }
    if (digits == 0 || digits > 9) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        // The fraction field may carry its own sign or white space; leave those out.
        digits = 0;
        for (; i < token.size() && is_digit(token[i]); ++i) {
            ++digits;
        }
        if (digits > 9 || (digits == 0 && i < token.size())) {
            return false;
        }
    }
    return token.find('\0') == std::string::npos;
}

Operand reference_decimal(const std::string& token) {
    int integer = 0;
    int fraction = 0;
    const int count = std::sscanf(token.c_str(), "%d.%d", &integer, &fraction);
    long long value = integer;
    if (token[0] == '-' && count == 2 && fraction != 0) {
        value -= 1;
    }
    value = value < -32768 ? -32768 : value > 65535 ? 65535 : value;
    fraction = fraction > 255 ? 255 : fraction;
    Operand operand;
    operand.low = static_cast<uint8_t>(value & 0xFF);
    operand.high = static_cast<uint8_t>((value >> 8) & 0xFF);
    operand.fraction =
        count == 2 ? static_cast<uint8_t>((value < 0 ? -fraction : fraction) & 0xFF) : 0;
    return operand;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string token(reinterpret_cast<const char*>(data), size);
    const std::optional<Operand> operand = parse_operand(token);
    if (plain_decimal(token)) {
        check(operand.has_value() && *operand == reference_decimal(token));
    }
    return 0;
}
