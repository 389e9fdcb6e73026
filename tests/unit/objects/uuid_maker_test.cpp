/*
 * Checks the text kavsmi_uuid_gen writes from a 64-bit value, a 16-bit word and a byte, that it
 * writes nothing outside its buffer, and that a null buffer returns EFAULT.
 */
#include "kavsmi/uuid_maker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace
{

TEST(UuidGen, WritesTheFixedShape)
{
    struct Case {
        uint64_t value;
        uint16_t word;
        uint8_t byte;
        const char *text;
    };
    // Traced through the first row: the first group is the value's top byte 01, then the byte 44
    // and the word 2233, giving 01442233. "80" is followed by the value's second byte 23, and the
    // last group is its low six bytes. The middle "0000-1000" stays fixed in every row.
    const Case cases[] = {
        {0x0123456789ABCDEFull, 0x2233, 0x44, "01442233-0000-1000-8023-456789abcdef"},
        {0, 0, 0, "00000000-0000-1000-8000-000000000000"},
        {UINT64_MAX, 0xFFFF, 0xFF, "ffffffff-0000-1000-80ff-ffffffffffff"},
        {0x00FF000000000001ull, 0x0001, 0x00, "00000001-0000-1000-80ff-000000000001"},
    };
    for (const Case &c : cases) {
        // Exactly 37 characters between guards: nothing may be written past them.
        char buffer[KAVSMI_UUID_SIZE + 2];
        // The guard bytes at index 0 and at index KAVSMI_UUID_SIZE+1 catch any write before or
        // past the text.
        memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(kavsmi_uuid_gen(buffer + 1, c.value, c.word, c.byte), 0);
        EXPECT_STREQ(buffer + 1, c.text);
        EXPECT_EQ(buffer[0], '#');
        EXPECT_EQ(buffer[KAVSMI_UUID_SIZE + 1], '#');
    }
}

TEST(UuidGen, RefusesANullBuffer)
{
    EXPECT_EQ(kavsmi_uuid_gen(nullptr, 1, 2, 3), EFAULT);
}

} // namespace
