// Platform choice by protocol version, family and model, and the contents of
// the support tables and encodings.
#include "kavsmi/cpu_platforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{

// Every byte of a fresh record is filled with this pattern, so a field the call leaves alone still
// reads 0xEE afterwards, which differs from each value the cases expect to be written.
constexpr uint8_t kept = 0xEE; // what the caller had before the call

// Builds a record that is all 0xEE except the three inputs and arg_encoding; the encoding is
// cleared so that a version without one can be checked against nullptr rather than against a
// pattern pointer.
platform_info untouched_record(uint32_t version, uint32_t family, uint32_t model)
{
    platform_info info;
    memset(&info, kept, sizeof info);
    info.hsmp_proto_ver = version;
    info.cpu_family = family;
    info.cpu_model = model;
    info.arg_encoding = nullptr;
    return info;
}

// -1 in the expected values means "left as the caller had it".
struct PlatformCase {
    uint32_t version;
    uint32_t family;
    uint32_t model;
    // The expected lut_size; the sizes differ between the tables, so this is how a row tells which
    // table was chosen.
    uint32_t table_size;
    const kavsmi_arg_encoding_t *encoding;
    // One expectation shared by plat_param_a, b and c, which every row expects to be written or
    // kept together.
    int abc;
    int d;
    int e;
    int f;
};

// The byte is compared as an int, and a negative expectation becomes kept, so -1 passes only when
// the byte still holds 0xEE.
void expect_param(uint8_t actual, int expected, const char *name)
{
    EXPECT_EQ(actual, expected < 0 ? kept : expected) << name;
}

TEST(InitPlatformInfo, ChoosesTheRowOfVersionFamilyAndModel)
{
    const kavsmi_arg_encoding_t *v5 = proto_ver5_encoding;
    const kavsmi_arg_encoding_t *v6 = proto_ver6_encoding;
    const PlatformCase cases[] = {
        // version 2 and 4: no encoding, only f written
        {2, 0x1A, 0x10, 21, nullptr, -1, -1, -1, 3},
        {2, 0x19, 0x55, 21, nullptr, -1, -1, -1, 3},
        {4, 0x1A, 0x55, 22, nullptr, -1, -1, -1, 3},
        // version 5: low models of family 0x1A get table C, the rest D
        {5, 0x1A, 0x00, 51, v5, 2, 5, 1, 3},
        {5, 0x1A, 0x1F, 51, v5, 2, 5, 1, 3},
        {5, 0x1A, 0x20, 35, v5, 2, 3, -1, 3},
        {5, 0x1A, 0x55, 35, v5, 2, 3, -1, 3},
        {5, 0x19, 0x00, 35, v5, 2, 3, -1, 3},
        {5, 0x19, 0x1F, 35, v5, 2, 3, -1, 3},
        // version 6 whatever the processor
        {6, 0x1A, 0x55, 71, v6, -1, -1, -1, 2},
        {6, 0x19, 0x00, 71, v6, -1, -1, -1, 2},
        // any other version: models 0x50-0x5F of family 0x1A get F, the rest C
        {3, 0x1A, 0x55, 59, v5, 2, 5, 1, 3},
        {7, 0x1A, 0x55, 59, v5, 2, 5, 1, 3},
        {0, 0x1A, 0x50, 59, v5, 2, 5, 1, 3},
        {1, 0x1A, 0x5F, 59, v5, 2, 5, 1, 3},
        {3, 0x1A, 0x4F, 51, v5, 2, 5, 1, 3},
        {7, 0x1A, 0x60, 51, v5, 2, 5, 1, 3},
        {3, 0x19, 0x55, 51, v5, 2, 5, 1, 3},
        {0xFFFFFFFF, 0x1A, 0xFFFFFF55, 51, v5, 2, 5, 1, 3}, // only the low four bits are masked
    };
    // Each row starts from a new untouched record, so nothing written for one row can make a later
    // row pass.
    for (const PlatformCase &c : cases) {
        // Names the inputs in every failure message inside the loop, since the rows share one
        // test.
        SCOPED_TRACE(::testing::Message()
                     << "version " << c.version << " family " << c.family << " model " << c.model);
        platform_info info = untouched_record(c.version, c.family, c.model);
        // Clears the globals first, so a table left by the previous row cannot pass for this one.
        lut = nullptr;
        lut_size = 0;
        init_platform_info(&info);
        ASSERT_NE(lut, nullptr);
        EXPECT_EQ(lut_size, c.table_size);
        EXPECT_EQ(info.arg_encoding, c.encoding);
        expect_param(info.plat_param_a, c.abc, "a");
        expect_param(info.plat_param_b, c.abc, "b");
        expect_param(info.plat_param_c, c.abc, "c");
        expect_param(info.plat_param_d, c.d, "d");
        expect_param(info.plat_param_e, c.e, "e");
        expect_param(info.plat_param_f, c.f, "f");
        // The inputs are read, never written.
        EXPECT_EQ(info.hsmp_proto_ver, c.version);
        EXPECT_EQ(info.cpu_family, c.family);
        EXPECT_EQ(info.cpu_model, c.model);
    }
}

TEST(InitPlatformInfo, AVersionWithoutEncodingClearsAnEarlierOne)
{
    // The version 2 record is preloaded with the version 5 encoding, so the call must overwrite it
    // with nullptr.
    platform_info info = untouched_record(2, 0x1A, 0);
    info.arg_encoding = proto_ver5_encoding;
    init_platform_info(&info);
    EXPECT_EQ(info.arg_encoding, nullptr);
    init_platform_info(nullptr); // ignored rather than a crash
    // The null call changed nothing: lut_size is still 21, the size of the table the version 2
    // call chose.
    EXPECT_EQ(lut_size, 21u);
}

// Chooses the table for these inputs, then lists each id whose entry is set, checking on the way
// that every entry is 0 or 1.
std::vector<unsigned> supported_ids(uint32_t version, uint32_t family, uint32_t model)
{
    platform_info info = untouched_record(version, family, model);
    init_platform_info(&info);
    std::vector<unsigned> ids;
    for (unsigned id = 0; id < lut_size; ++id) {
        EXPECT_LE(lut[id], 1) << "id " << id;
        if (lut[id] != 0)
            ids.push_back(id);
    }
    return ids;
}

// Expands inclusive pairs, for example {{1, 3}, {5, 5}} gives 1, 2, 3, 5.
std::vector<unsigned> ids(std::initializer_list<std::pair<unsigned, unsigned>> ranges)
{
    std::vector<unsigned> result;
    for (auto [first, last] : ranges)
        for (unsigned id = first; id <= last; ++id)
            result.push_back(id);
    return result;
}

// Whole lists are compared, so an extra id fails as surely as a missing one; the letters are the
// tables named in the first test.
TEST(SupportTables, HoldExactlyTheSupportedMessages)
{
    EXPECT_EQ(supported_ids(2, 0, 0), ids({{1, 20}}));                                  // A
    EXPECT_EQ(supported_ids(4, 0, 0), ids({{1, 21}}));                                  // B
    EXPECT_EQ(supported_ids(5, 0x1A, 0), ids({{1, 20}, {22, 34}, {38, 40}, {48, 50}})); // C
    EXPECT_EQ(supported_ids(5, 0x19, 0), ids({{1, 20}, {22, 34}}));                     // D
    EXPECT_EQ(supported_ids(6, 0, 0),
              ids({{1, 12}, {15, 19}, {25, 30}, {35, 37}, {48, 49}, {69, 70}}));           // E
    EXPECT_EQ(supported_ids(3, 0x1A, 0x55), ids({{1, 20}, {22, 30}, {32, 42}, {48, 58}})); // F
}

TEST(SupportTables, SpotChecks)
{
    // Called only to set lut; the returned list is dropped.
    supported_ids(6, 0, 0); // E
    EXPECT_EQ(lut[0], 0);
    // Ids 13 and 14 are the gap in table E between the ranges 1-12 and 15-19.
    EXPECT_EQ(lut[13], 0);
    EXPECT_EQ(lut[14], 0);
    EXPECT_EQ(lut[15], 1);
    EXPECT_EQ(lut[70], 1);
    supported_ids(3, 0x1A, 0x55); // F
    EXPECT_EQ(lut[21], 0);
    EXPECT_EQ(lut[31], 0);
    EXPECT_EQ(lut[58], 1);
}

// Scans to the first entry with a null label; when no label matches, that end entry's code is
// returned, so the cases expect -1 for a label the table lacks.
int32_t code_of(const kavsmi_arg_encoding_t *encoding, const char *label)
{
    for (; encoding->label != nullptr; ++encoding)
        if (strcmp(encoding->label, label) == 0)
            return encoding->code;
    return encoding->code; // the end entry
}

TEST(Encodings, TranslateLabelsAndEndWithMinusOne)
{
    struct Case {
        const char *label;
        int32_t version5;
        int32_t version6;
    };
    const Case cases[] = {
        {"P0", 0x001, -1}, {"P1", 0x002, -1}, {"P2", 0x004, 3},  {"P3", 0x008, 4},
        {"G0", 0x010, 8},  {"G1", 0x020, 9},  {"G2", 0x040, 10}, {"G3", 0x080, 11},
        {"P4", 0x100, -1}, {"P5", 0x200, -1}, {"G4", -1, 12},    {"G5", -1, 13},
        {"G6", -1, 14},    {"G7", -1, 15},    {"X9", -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(code_of(proto_ver5_encoding, c.label), c.version5) << c.label;
        EXPECT_EQ(code_of(proto_ver6_encoding, c.label), c.version6) << c.label;
    }
    // The end entry sits at index 10 in both tables, right after the ten labels the cases find in
    // each.
    EXPECT_EQ(proto_ver5_encoding[10].label, nullptr);
    EXPECT_EQ(proto_ver5_encoding[10].code, -1);
    EXPECT_EQ(proto_ver6_encoding[10].label, nullptr);
    EXPECT_EQ(proto_ver6_encoding[10].code, -1);
}

} // namespace
