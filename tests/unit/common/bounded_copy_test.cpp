/*
 * Checks the bounded text helpers copy_text, copy_text_n, append_text and format_text. Each case
 * asserts that a helper writes no more than the destination size, leaves the text terminated, and
 * returns true only when the whole source fit. The cases cover exactly size - 1 characters, a null
 * source, an unterminated destination and a zero size.
 */
#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One source, what the five-byte buffer must hold afterwards, and whether the copy reports that it
// fit.
struct CopyCase {
    const char *source;
    const char *expected;
    bool fits;
};

TEST(BoundedCopy, CopyCutsAndAlwaysTerminates)
{
    const CopyCase cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abcd", "abcd", true}, // exactly size - 1
        {"abcde", "abcd", false},
        {"abcdefghij", "abcd", false},
        {nullptr, "", true},
    };
    for (const CopyCase &c : cases) {
        char buffer[5];
        // With the buffer pre-filled with 'x', a missing terminator would make the string compare
        // fail.
        memset(buffer, 'x', sizeof buffer);
        // With 5 bytes, "abcd" plus its terminator fits, so the call returns true; "abcde" keeps
        // "abcd" and returns false. A null source yields an empty string and counts as fitting.
        EXPECT_EQ(orim::copy_text(buffer, c.source), c.fits) << (c.source ? c.source : "null");
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(BoundedCopy, CopyNStopsAtCountOrTerminator)
{
    char buffer[8];
    EXPECT_TRUE(orim::copy_text_n(buffer, "abcdef", 3));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(orim::copy_text_n(buffer, "ab", 10));
    EXPECT_STREQ(buffer, "ab");
    // Asking for 10 characters with 8 bytes of room keeps 7 and reports the cut.
    EXPECT_FALSE(orim::copy_text_n(buffer, "0123456789", 10));
    EXPECT_STREQ(buffer, "0123456");
}

TEST(BoundedCopy, AppendFillsToTheLastByte)
{
    // Six bytes hold five characters. "ab" plus "cd" fits; "efg" adds only 'e' and reports false;
    // once full, further appends change nothing.
    char buffer[6] = "ab";
    EXPECT_TRUE(orim::append_text(buffer, "cd"));
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_FALSE(orim::append_text(buffer, "efg"));
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_FALSE(orim::append_text(buffer, "z"));
    EXPECT_STREQ(buffer, "abcde");
}

TEST(BoundedCopy, AppendRepairsAnUnterminatedBuffer)
{
    // No terminator in the four bytes: the append fails and the last byte becomes the terminator,
    // leaving "abc".
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_FALSE(orim::append_text(buffer, "e"));
    EXPECT_EQ(std::string(buffer), "abc");
}

TEST(BoundedCopy, FormatReportsCut)
{
    char buffer[6];
    EXPECT_TRUE(orim::format_text(buffer, "v%d-%d", 7, 1));
    EXPECT_STREQ(buffer, "v7-1");
    EXPECT_FALSE(orim::format_text(buffer, "%s", "too long"));
    EXPECT_STREQ(buffer, "too l");
}

TEST(BoundedCopy, ZeroSizedDestinationIsNeverWritten)
{
    // With size 0 neither call may write even a terminator, so the one guard byte must keep its
    // value.
    char guard = 'g';
    EXPECT_FALSE(orim::copy_text(&guard, 0, "x"));
    EXPECT_FALSE(orim::format_text(&guard, 0, "%s", "x"));
    EXPECT_EQ(guard, 'g');
}

} // namespace
