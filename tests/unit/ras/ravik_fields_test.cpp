/*
 * Checks the bit-field views of the four machine-check registers. Each *_init splits a raw 64-bit
 * value into named fields and keeps the raw value; ravik_fields_read must rebuild that value
 * exactly from any of the four views. Edge values show that every field takes only its own bits.
 * Null records are passed in without effect, and reading one gives 0.
 */
#include "kavsmi/ravik_fields.h"

#include <gtest/gtest.h>

namespace
{

// Every STATUS field in declaration order, so one expectation table covers them all.
std::vector<unsigned> status_fields(const ravik_status_t &s)
{
    return {s.error_code, s.error_code_ext, s.bits_22_23, s.bits_24_29, s.bits_30_31, s.bits_32_37,
            s.bits_38_39, s.scrub,          s.bits_41_42, s.poison,     s.deferred,   s.bit_45,
            s.bit_46,     s.bits_47_51,     s.bit_53,     s.bit_54,     s.tcc,        s.bit_56,
            s.pcc,        s.addrv,          s.miscv,      s.en,         s.uc,         s.overflow,
            s.val};
}

struct StatusCase {
    const char *name;
    uint64_t raw;
    std::vector<unsigned> expected;
};

TEST(RavikFields, StatusFieldsTakeTheirBitsOnly)
{
    // Bit 52 belongs to no field, so it leaves all 25 at zero yet must still round-trip through
    // raw. The "field edges" row sets the lowest bit of each multi-bit field, and the "flags" row
    // sets every other flag, so that a shifted or swapped field shows up.
    const StatusCase cases[] = {
        {"all ones", ~0ull, {0xFFFF, 0x3F, 3, 0x3F, 3, 0x3F, 3, 1, 3, 1, 1, 1, 1,
                             0x1F,   1,    1, 1,    1, 1,    1, 1, 1, 1, 1, 1}},
        {"bit 52 only", 1ull << 52, std::vector<unsigned>(25, 0)},
        {"zero", 0, std::vector<unsigned>(25, 0)},
        // One bit at the low edge of each multi-bit field and each flag.
        {"field edges",
         (1ull << 0) | (1ull << 16) | (1ull << 22) | (1ull << 24) | (1ull << 30) | (1ull << 32) |
             (1ull << 38) | (1ull << 41) | (1ull << 47),
         {1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"flags",
         (1ull << 40) | (1ull << 44) | (1ull << 46) | (1ull << 54) | (1ull << 56) | (1ull << 58) |
             (1ull << 60) | (1ull << 62),
         {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
        {"extended code 0x3A", 0x3Aull << 16, {0, 0x3A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const StatusCase &c : cases) {
        ravik_status_t status;
        ravik_status_init(&status, c.raw);
        EXPECT_EQ(status.raw, c.raw) << c.name;
        EXPECT_EQ(status_fields(status), c.expected) << c.name;
        // The same read function serves the status, IPID, syndrome and address views, as the later
        // tests show.
        EXPECT_EQ(ravik_fields_read(&status), c.raw) << c.name;
    }
}

TEST(RavikFields, IpidKeepsInstanceHighBitsApartFromHardwareIdAndType)
{
    ravik_ipid_t ipid;
    // Traced: instance_id_lo takes bits 0–31 (0x89ABCDEF), hardware_id bits 32–43 (0x567),
    // instance_id_hi bits 44–47 (0x4) and mca_type bits 48–63 (0x0123).
    ravik_ipid_init(&ipid, 0x0123456789ABCDEFull);
    EXPECT_EQ(ipid.raw, 0x0123456789ABCDEFull);
    EXPECT_EQ(ipid.instance_id_lo, 0x89ABCDEFu);
    EXPECT_EQ(ipid.hardware_id, 0x567u);
    EXPECT_EQ(ipid.instance_id_hi, 0x4u);
    EXPECT_EQ(ipid.mca_type, 0x0123u);
    EXPECT_EQ(ravik_fields_read(&ipid), 0x0123456789ABCDEFull);
}

TEST(RavikFields, SyndAndAddrFieldsOfEdgeValues)
{
    ravik_synd_t synd;
    // All ones fills each field to its width: error_info 18 bits, then 6, 3, 5, 7 and 25 bits.
    ravik_synd_init(&synd, ~0ull);
    EXPECT_EQ(synd.error_info, 0x3FFFFu);
    EXPECT_EQ(synd.bits_18_23, 0x3Fu);
    EXPECT_EQ(synd.bits_24_26, 0x7u);
    EXPECT_EQ(synd.bits_27_31, 0x1Fu);
    EXPECT_EQ(synd.bits_32_38, 0x7Fu);
    EXPECT_EQ(synd.bits_39_63, 0x1FFFFFFu);
    EXPECT_EQ(ravik_fields_read(&synd), ~0ull);

    // Bit 18 is the first bit past error_info, so it lands in bits_18_23.
    ravik_synd_init(&synd, 1ull << 18);
    EXPECT_EQ(synd.error_info, 0u);
    EXPECT_EQ(synd.bits_18_23, 1u);

    ravik_addr_t addr;
    // address holds bits 0–55, and the top byte is kept apart in bits_56_63.
    ravik_addr_init(&addr, 0xFF00000000001234ull);
    EXPECT_EQ(addr.address, 0x1234u);
    EXPECT_EQ(addr.bits_56_63, 0xFFu);
    EXPECT_EQ(ravik_fields_read(&addr), 0xFF00000000001234ull);

    ravik_addr_init(&addr, 0x00FFFFFFFFFFFFFFull);
    EXPECT_EQ(addr.address, 0x00FFFFFFFFFFFFFFull);
    EXPECT_EQ(addr.bits_56_63, 0u);
}

TEST(RavikFields, NullRecordsAreIgnored)
{
    ravik_status_init(nullptr, ~0ull);
    ravik_ipid_init(nullptr, ~0ull);
    ravik_synd_init(nullptr, ~0ull);
    ravik_addr_init(nullptr, ~0ull);
    EXPECT_EQ(ravik_fields_read(nullptr), 0u);
}

} // namespace
