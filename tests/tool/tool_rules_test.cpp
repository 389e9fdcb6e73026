// The tool's deciding rules without a process: how numbers and record lines
// are read, which register counts a record kind takes, and the power figure.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "decode_command.h"
#include "energy_command.h"

namespace
{

using namespace kavsmi_tool;

struct HexCase {
    const char *text;
    unsigned bits;
    std::optional<uint64_t> value;
};

TEST(ToolRules, HexNumbersTakeAnOptionalPrefixAndMustFit)
{
    const HexCase cases[] = {
        {"0", 64, 0},
        {"0x1F", 64, 0x1F},
        {"0XaB", 64, 0xAB},
        {"ffffffffffffffff", 64, UINT64_MAX},
        {"0x0000000000000001", 64, 1},
        {"ffffffff", 32, 0xFFFFFFFF},
        {"100000000", 32, std::nullopt},
        {"10000", 16, std::nullopt},
        {"1ffffffffffffffff", 64, std::nullopt}, // 17 digits
        {"", 64, std::nullopt},
        {"0x", 64, std::nullopt},
        {"-1", 64, std::nullopt},
        {"+1", 64, std::nullopt},
        {"12g", 64, std::nullopt},
        {" 1", 64, std::nullopt},
    };
    for (const HexCase &c : cases) {
        uint64_t value = 0xDEAD;
        bool parsed = parse_hex(c.text, c.bits, value);
        EXPECT_EQ(parsed, c.value.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value.value_or(0xDEAD)) << '"' << c.text << '"';
    }
}

TEST(ToolRules, RecordLinesSplitOnBlanksAndCommasUntilAComment)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(split_record_line("1 2\t3,4"), (Texts{"1", "2", "3", "4"}));
    EXPECT_EQ(split_record_line(" ,1,, 2 ,"), (Texts{"1", "2"}));
    EXPECT_EQ(split_record_line("1 2 # 3 4"), (Texts{"1", "2"}));
    EXPECT_EQ(split_record_line("1#2"), (Texts{"1"}));
    EXPECT_EQ(split_record_line("# all comment"), Texts{});
    EXPECT_EQ(split_record_line("\r"), Texts{});
}

TEST(ToolRules, RegisterCountsFollowTheRecordKind)
{
    for (size_t count = 0; count <= 17; ++count) {
        bool bank_fine = count == 4 || count == 16;
        bool boot_fine = count >= 1 && count <= 16;
        EXPECT_EQ(check_register_count(1, count).empty(), bank_fine) << count;
        EXPECT_EQ(check_register_count(9, count).empty(), boot_fine) << count;
    }
}

TEST(ToolRules, PowerIsTheEnergyStepOverTheTime)
{
    EXPECT_DOUBLE_EQ(*average_watts(1000000, 3000000, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(*average_watts(0, 500000, 0.25), 2.0);
    EXPECT_DOUBLE_EQ(*average_watts(7, 7, 1.0), 0.0);
    EXPECT_FALSE(average_watts(3000000, 1000000, 1.0)); // counter went backwards
    EXPECT_FALSE(average_watts(0, 1000000, 0.0));
    EXPECT_FALSE(average_watts(0, 1000000, -1.0));
    EXPECT_FALSE(average_watts(0, 1000000, std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
