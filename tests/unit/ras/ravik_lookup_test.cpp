// The lookups must know every name the decoder's category rules test for,
// and must leave the caller's pointer alone when they fail.
#include "kavsmi/ravik_lookup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// Scans every 12-bit hardware id with mca types 0 to 15; a non-negative return counts as found and
// must come with a name.
std::set<std::string> all_bank_names()
{
    std::set<std::string> names;
    for (unsigned hardware_id = 0; hardware_id <= 0xFFF; ++hardware_id) {
        for (unsigned type = 0; type <= 0xF; ++type) {
            const char *name = nullptr;
            if (find_bank_name(static_cast<uint16_t>(hardware_id), static_cast<uint16_t>(type),
                               &name) >= 0) {
                EXPECT_NE(name, nullptr);
                names.insert(name);
            }
        }
    }
    return names;
}

// Scans codes below 0x3A only, the first code the decoder sends to the die tables.
std::set<std::string> types_of(const char *bank)
{
    std::set<std::string> types;
    for (unsigned code = 0; code < 0x3A; ++code) {
        const char *type = nullptr;
        if (find_error_type_by_bank(bank, static_cast<uint8_t>(code), &type) == 0)
            types.insert(type);
    }
    return types;
}

TEST(RavikLookup, NamesTheCategoryRulesNeedExist)
{
    std::set<std::string> banks = all_bank_names();
    // Each bank constant the category rules compare against must be among the scanned names.
    for (const char *bank : {RAVIK_BANK_MEMORY_CONTROLLER, RAVIK_BANK_CHIP_LINK, RAVIK_BANK_SERDES,
                             RAVIK_BANK_PACKAGE_LINK, RAVIK_BANK_SECURITY_PROCESSOR})
        EXPECT_EQ(banks.count(bank), 1u) << bank;

    std::set<std::string> memory_types = types_of("ordo");
    for (const char *type : {"On-die ECC", "WriteDataPoisonErr", "AddressCommandParityErr",
                             "WriteDataCrcErr", "EcsErr", "RdCrcErr", "End-to-end CRC"})
        EXPECT_EQ(memory_types.count(type), 1u) << type;
    EXPECT_EQ(types_of("sorn").count("MIRRA"), 1u);
}

TEST(RavikLookup, FailuresLeaveThePointerAlone)
{
    // Every failing lookup below must leave text pointing at sentinel, so a caller's default
    // survives a miss.
    const char sentinel[] = "untouched";
    const char *text = sentinel;
    EXPECT_LT(find_bank_name(0xFFF, 0xFFFF, &text), 0);
    EXPECT_NE(find_instance_name("ordo", 0x12345678, &text), 0);
    EXPECT_NE(find_instance_name("UNKNOWN", 0x00150001, &text), 0);
    EXPECT_NE(find_error_type_by_bank("ordo", 0x39, &text), 0);
    EXPECT_NE(find_error_type_by_bank("UNKNOWN", 0, &text), 0);
    EXPECT_NE(find_error_in_table(lumo_error_table, NUM_LUMO_ERRORS, 0xEE, &text), 0);
    EXPECT_NE(find_error_in_table(kest_error_table, 0, 0x01, &text), 0); // count is honoured
    EXPECT_EQ(text, sentinel);

    // 0x84 has module 8, which does not exist; neither byte of position may change.
    uint8_t position[2] = {9, 9};
    EXPECT_NE(find_oam_kest(0x84, position), 0);
    EXPECT_EQ(position[0], 9);
    EXPECT_EQ(position[1], 9);

    // Null arguments give a non-zero result.
    EXPECT_NE(find_bank_name(0x0C4, 0, nullptr), 0);
    EXPECT_NE(find_instance_name(nullptr, 0x00150001, &text), 0);
    EXPECT_NE(find_oam_kest(0x00, nullptr), 0);
    EXPECT_NE(find_error_in_table(nullptr, 3, 0x01, &text), 0);
}

TEST(RavikLookup, DieTablesAnswerTheirOwnCodes)
{
    const char *type = nullptr;
    // 0x11 belongs to the compute-die table and is absent from the base-die table.
    ASSERT_EQ(find_error_in_table(lumo_error_table, NUM_LUMO_ERRORS, 0x11, &type), 0);
    EXPECT_STREQ(type, "ComputeQueueHang");
    ASSERT_EQ(find_error_in_table(kest_error_table, NUM_KEST_ERRORS, 0x31, &type), 0);
    EXPECT_STREQ(type, "CrossDieParityErr");
    EXPECT_NE(find_error_in_table(kest_error_table, NUM_KEST_ERRORS, 0x11, &type), 0);
}

} // namespace
