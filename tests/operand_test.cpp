#include <gtest/gtest.h>
#include "driver/driver.h"
TEST(Operand, Smoke) { Operand o; EXPECT_EQ(parse_operand("$4000", o), 0); }
