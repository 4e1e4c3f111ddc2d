#include "text/operand.h"

#include <gtest/gtest.h>

namespace {

struct OperandCase {
    std::string token;
    std::optional<Operand> value;  // low, high, fraction; none when the token fails
};

constexpr std::nullopt_t kFails = std::nullopt;

void expect_operands(const std::vector<OperandCase>& cases) {
    for (const OperandCase& c : cases) {
        EXPECT_EQ(parse_operand(c.token), c.value) << "token '" << c.token << "'";
    }
}

TEST(ParseOperand, WrittenForms) {
    const std::string sixteen_ones(16, '1');
    expect_operands({
        {"$4000", Operand{0x00, 0x40, 0x00}},
        {"64.128", Operand{0x40, 0x00, 0x80}},
        {"5.5", Operand{0x05, 0x00, 0x05}},  // the fraction counts 1/256 units
        {"5.", Operand{0x05, 0x00, 0x00}},
        {"-1", Operand{0xFF, 0xFF, 0x00}},
        {"-5.0", Operand{0xFB, 0xFF, 0x00}},
        {"-5.3", Operand{0xFA, 0xFF, 0xFD}},
        {"-0.3", Operand{0xFF, 0xFF, 0xFD}},
        {"65536", Operand{0xFF, 0xFF, 0x00}},
        {"-32769", Operand{0x00, 0x80, 0x00}},
        {"5.300", Operand{0x05, 0x00, 0xFF}},
        {"12abc", Operand{0x0C, 0x00, 0x00}},
        {"abc", kFails},
        {".5", kFails},
        {"$.8", kFails},
        {"$1F.80", Operand{0x1F, 0x00, 0x80}},
        {"$-5", Operand{0xFB, 0xFF, 0x00}},
        {"$0x1f", Operand{0x1F, 0x00, 0x00}},
        {"$", Operand{}},
        {"%", Operand{}},
        {"", Operand{}},
        {"%101", Operand{0x05, 0x00, 0x00}},
        {"%101.11", Operand{0x05, 0x00, 0x03}},
        {"%.11", Operand{}},
        {"%102", kFails},
        {"%101.2", Operand{0x05, 0x00, 0x00}},
        {"%1.111111111", Operand{0x01, 0x00, 0xFF}},
        {"%111111111111111", Operand{0xFF, 0x7F, 0x00}},
        // Binary digits are read as their value; leading zeros don't count.
        {"%0000000000000001", Operand{0x01, 0x00, 0x00}},
        {"%1100000000000000", Operand{0x00, 0xC0, 0x00}},
        {"%0000000011111111", Operand{0xFF, 0x00, 0x00}},
        {"%" + sixteen_ones, Operand{0xFF, 0xFF, 0x00}},
        {"%1" + std::string(16, '0'), Operand{0xFF, 0xFF, 0x00}},  // 65536 reads as 65535
        {"%" + sixteen_ones + "x", kFails},
        {"%" + sixteen_ones + "2", kFails},
        {"5.-3", Operand{0x05, 0x00, 0xFD}},  // a negative fraction has no lower bound
    });
}

// Fields beyond 32 bits saturate before the clamps instead of wrapping.
TEST(ParseOperand, LargeFieldsSaturate) {
    expect_operands({
        {"4294967296", Operand{0xFF, 0xFF, 0x00}},
        {"99999999999", Operand{0xFF, 0xFF, 0x00}},
        {"-99999999999", Operand{0x00, 0x80, 0x00}},
        {"$FFFFFFFB", Operand{0xFF, 0xFF, 0x00}},
        {"$100000000", Operand{0xFF, 0xFF, 0x00}},
        {"1.99999999999", Operand{0x01, 0x00, 0xFF}},
        {"-99999999999.5", Operand{0x00, 0x80, 0xFB}},
        {"-", kFails},
        {"+", kFails},
        {"$-", kFails},
        {"$+", kFails},
        {"\v7", Operand{0x07, 0x00, 0x00}},  // leading white space inside a token is skipped
        {"\r", Operand{}},                   // nothing but white space reads as 0
        {"+7", Operand{0x07, 0x00, 0x00}},
    });
}

// What a reading reduced or passed over, for the warnings; the value read is the
// same as without findings.
TEST(ParseOperand, FindingsSayWhatWasReducedOrPassedOver) {
    constexpr std::size_t kNone = std::string_view::npos;
    const struct {
        std::string token;
        std::optional<int32_t> clamped_to;
        bool fraction_capped;
        std::size_t ignored_from;
        bool no_digit = false;
    } cases[] = {
        {"12", std::nullopt, false, kNone},
        {"12abc", std::nullopt, false, 2},
        {"5.3x", std::nullopt, false, 3},
        {"5.", std::nullopt, false, 1},  // the dot leads to no fraction
        {"5.300", std::nullopt, true, kNone},
        {"70000", 65535, false, kNone},
        {"-40000", -32768, false, kNone},
        {"-32768.5", -32768, false, kNone},  // the fraction moves the integer one down
        {"65535", std::nullopt, false, kNone},
        {"$1Fz", std::nullopt, false, 3},
        {"$1.1FF", std::nullopt, true, kNone},
        {"$10000", 65535, false, kNone},
        {"%10.1x", std::nullopt, false, 4},  // a fraction that is no binary counts as 0
        {"%1.1.1", std::nullopt, false, 4},
        {"%1.111111111", std::nullopt, true, kNone},
        {"%" + std::string(17, '1'), 65535, false, kNone},
        // A '$' or '%' without a digit of the whole part reads 0; a digit anywhere
        // before the point is one.
        {"$", std::nullopt, false, kNone, true},
        {"%", std::nullopt, false, kNone, true},
        {"%.", std::nullopt, false, 1, true},
        {"%.1", std::nullopt, false, 1, true},
        {"$0", std::nullopt, false, kNone},
        {"$0x1", std::nullopt, false, kNone},
        {"%0", std::nullopt, false, kNone},
        {"%0.1", std::nullopt, false, kNone},
        {"0", std::nullopt, false, kNone},
    };
    for (const auto& c : cases) {
        OperandFindings findings;
        EXPECT_EQ(parse_operand(c.token, &findings), parse_operand(c.token)) << c.token;
        EXPECT_EQ(findings.clamped_to, c.clamped_to) << c.token;
        EXPECT_EQ(findings.fraction_capped, c.fraction_capped) << c.token;
        EXPECT_EQ(findings.ignored_from, c.ignored_from) << c.token;
        EXPECT_EQ(findings.no_digit, c.no_digit) << c.token;
    }
}

// The integer of a binary operand: its digits up to a '.', 65535 once above it; a
// character other than '0' and '1' before the '.' fails the operand.
TEST(ParseOperand, BinaryIntegerUpToADot) {
    const struct {
        std::string digits;
        std::optional<uint16_t> integer;  // none: the operand fails
    } cases[] = {
        {"", 0},
        {"101", 5},
        {"101.1", 5},
        {"12", std::nullopt},
        {"111111111111111", 32767},
        {"0000000000000000", 0},
        {"0000000000000001", 1},
        {"1100000000000000", 49152},
        {"10000000000000000", 65535},
        {std::string(40, '1'), 65535},
        {"00000000000000002", std::nullopt},
        {"000000000000002", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<Operand> operand = parse_operand("%" + c.digits);
        EXPECT_EQ(operand.has_value(), c.integer.has_value()) << "'%" << c.digits << "'";
        if (operand && c.integer) {
            EXPECT_EQ(operand->word(), *c.integer) << "'%" << c.digits << "'";
        }
    }
}

}  // namespace
