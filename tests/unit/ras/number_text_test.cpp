/*
 * Compares the decimal, unsigned and hex writers with std::to_string and with snprintf's "0x%llx"
 * form. It also checks that a destination too short for the text gets a NUL-terminated prefix and
 * a false return.
 */
#include "smi/ras/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

using ravik::detail::decimal_text;
using ravik::detail::hex_text;
using ravik::detail::unsigned_text;

TEST(NumberText, WritesLikeThePrintfForms)
{
    // INT64_MIN has no positive int64_t counterpart, so it tests the sign handling at its edge.
    const int64_t signed_values[] = {0, 1, -1, 255, INT32_MIN, INT64_MIN, INT64_MAX};
    for (int64_t value : signed_values) {
        char buffer[32];
        EXPECT_TRUE(decimal_text(buffer, value));
        EXPECT_EQ(std::string(buffer), std::to_string(value));
    }
    const uint64_t unsigned_values[] = {0, 9, 10, 0x3F, UINT64_MAX};
    for (uint64_t value : unsigned_values) {
        char decimal[32];
        char hex[32];
        char expected[32];
        EXPECT_TRUE(unsigned_text(decimal, value));
        EXPECT_EQ(std::string(decimal), std::to_string(value));
        EXPECT_TRUE(hex_text(hex, value));
        snprintf(expected, sizeof expected, "0x%llx", static_cast<unsigned long long>(value));
        EXPECT_STREQ(hex, expected);
    }
}

TEST(NumberText, CutsAndTerminatesWhenTheBufferIsShort)
{
    char four[4];
    // Four bytes hold three characters and the NUL, so "0x1234" is cut to "0x1".
    EXPECT_FALSE(hex_text(four, 0x1234));
    EXPECT_STREQ(four, "0x1");
    EXPECT_FALSE(decimal_text(four, -1234));
    EXPECT_STREQ(four, "-12");
    // "999" plus its NUL fills the four bytes exactly, so this call succeeds.
    EXPECT_TRUE(unsigned_text(four, 999));
    EXPECT_STREQ(four, "999");
    // One byte holds only the terminator; the 'x' shows that the byte is really overwritten.
    char one[1] = {'x'};
    EXPECT_FALSE(unsigned_text(one, 5));
    EXPECT_EQ(one[0], '\0');
}

} // namespace
