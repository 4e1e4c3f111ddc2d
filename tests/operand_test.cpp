#include <gtest/gtest.h>

#include "driver/driver.h"

namespace {

struct OperandCase {
    std::string token;
    int result;
    Operand value;  // low, high, fraction
};

TEST(ParseOperand, WrittenForms) {
    const std::string sixteen_ones(16, '1');
    const OperandCase cases[] = {
        {"$4000", 0, {0x00, 0x40, 0x00}},
        {"64.128", 0, {0x40, 0x00, 0x80}},
        {"5.5", 0, {0x05, 0x00, 0x05}},  // the fraction counts 1/256 units
        {"5.", 0, {0x05, 0x00, 0x00}},
        {"-1", 0, {0xFF, 0xFF, 0x00}},
        {"-5.0", 0, {0xFB, 0xFF, 0x00}},
        {"-5.3", 0, {0xFA, 0xFF, 0xFD}},
        {"-0.3", 0, {0xFF, 0xFF, 0xFD}},
        {"65536", 0, {0xFF, 0xFF, 0x00}},
        {"-32769", 0, {0x00, 0x80, 0x00}},
        {"5.300", 0, {0x05, 0x00, 0xFF}},
        {"12abc", 0, {0x0C, 0x00, 0x00}},
        {"abc", -1, {}},
        {".5", -1, {}},
        {"$.8", -1, {}},
        {"$1F.80", 0, {0x1F, 0x00, 0x80}},
        {"$-5", 0, {0xFB, 0xFF, 0x00}},
        {"$0x1f", 0, {0x1F, 0x00, 0x00}},
        {"$", 0, {}},
        {"%", 0, {}},
        {"", 0, {}},
        {"%101", 0, {0x05, 0x00, 0x00}},
        {"%101.11", 0, {0x05, 0x00, 0x03}},
        {"%.11", 0, {}},
        {"%102", -1, {}},
        {"%101.2", 0, {0x05, 0x00, 0x00}},
        {"%1.111111111", 0, {0x01, 0x00, 0xFF}},
        {"%111111111111111", 0, {0xFF, 0x7F, 0x00}},
        {"%0000000000000001", 0, {0xFF, 0xFF, 0x00}},
        {"%" + sixteen_ones + "x", 0, {0xFF, 0xFF, 0x00}},
        {"5.-3", 0, {0x05, 0x00, 0xFD}},  // a negative fraction has no lower bound
    };
    for (const OperandCase& c : cases) {
        Operand value{1, 2, 3};
        EXPECT_EQ(parse_operand(c.token, value), c.result) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
    }
}

// Fields beyond 32 bits saturate before the clamps instead of wrapping.
TEST(ParseOperand, LargeFieldsSaturate) {
    const OperandCase cases[] = {
        {"4294967296", 0, {0xFF, 0xFF, 0x00}},
        {"99999999999", 0, {0xFF, 0xFF, 0x00}},
        {"-99999999999", 0, {0x00, 0x80, 0x00}},
        {"$FFFFFFFB", 0, {0xFF, 0xFF, 0x00}},
        {"$100000000", 0, {0xFF, 0xFF, 0x00}},
        {"1.99999999999", 0, {0x01, 0x00, 0xFF}},
        {"-99999999999.5", 0, {0x00, 0x80, 0xFB}},
        {"-", -1, {}},
        {"+", -1, {}},
        {"$-", -1, {}},
        {"$+", -1, {}},
        {"\v7", 0, {0x07, 0x00, 0x00}},  // leading white space inside a token is skipped
        {"\r", 0, {}},                   // nothing but white space reads as 0
        {"+7", 0, {0x07, 0x00, 0x00}},
    };
    for (const OperandCase& c : cases) {
        Operand value;
        EXPECT_EQ(parse_operand(c.token, value), c.result) << c.token;
        EXPECT_EQ(value, c.value) << c.token;
    }
}

TEST(ParseBinaryDigits, StopsAtDotAndSaturatesAtSixteenDigits) {
    const struct {
        std::string text;
        int32_t value;
    } cases[] = {
        {"", 0},
        {"101", 5},
        {"101.1", 5},
        {"12", -1},
        {"111111111111111", 32767},
        {"0000000000000000", 65535},
        {"00000000000000002", 65535},
        {"000000000000002", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_binary_digits(c.text), c.value) << c.text;
    }
}

TEST(ReplaceExtension, CutsOnlyInTheFileName) {
    const struct {
        std::string name;
        std::string result;
    } cases[] = {
        {"sounds.txt", "sounds.sfx"},
        {"sounds", "sounds.sfx"},
        {"a.b.txt", "a.b.sfx"},
        {"../fx/laser", "../fx/laser.sfx"},
        {"..\\fx\\laser", "..\\fx\\laser.sfx"},
        {"dir.v2/sounds", "dir.v2/sounds.sfx"},
        {".x", ".sfx"},
        {"dir/.x", "dir/.sfx"},
        {"", ".sfx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replace_extension(c.name, "sfx"), c.result) << c.name;
    }
}

}  // namespace
