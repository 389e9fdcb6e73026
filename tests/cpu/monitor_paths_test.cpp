// Path building and counter conversion of the CPU monitor, without files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "smi/cpu/cpu_paths.h"

namespace
{

using kav::smi::detail::energy_unit_of;
using kav::smi::detail::make_path;
using kav::smi::detail::path_size;
using kav::smi::detail::to_microjoules;

std::string path_of(int kind, const std::string &directory, uint32_t number)
{
    char path[path_size];
    EXPECT_TRUE(make_path(kind, directory.c_str(), number, path));
    EXPECT_LT(strlen(path), path_size);
    return path;
}

TEST(MakePath, PutsTheNumberWhereTheTemplateMarksIt)
{
    struct Case {
        int kind;
        const char *directory;
        uint32_t number;
        const char *path;
    };
    const Case cases[] = {
        {2, "/dev/cpu", 0, "/dev/cpu/0/msr"},
        {1, "/dev/cpu", 0, "/dev/cpu/0/msr_safe"},
        {1, "/dev/cpu", 7, "/dev/cpu/7/msr_safe"},
        {2, "/dev/cpu", 123, "/dev/cpu/123/msr"},
        {2, "/dev/cpu", 4294967295u, "/dev/cpu/4294967295/msr"},
        {0, "/sys/class/hwmon/hwmon3", 12, "/sys/class/hwmon/hwmon3/energy12_input"},
        {0, "D#", 1, "D1/energy#_input"}, // only the first mark is replaced
    };
    for (const Case &c : cases)
        EXPECT_EQ(path_of(c.kind, c.directory, c.number), c.path) << c.path;
}

TEST(MakePath, CutsTheTailFirstThenTrailingDigits)
{
    // 600 characters: the cut falls inside the directory, no mark survives.
    std::string long_directory(600, 'd');
    EXPECT_EQ(path_of(2, long_directory, 123), std::string(511, 'd'));

    // The mark lands at 509: "/msr" goes, then the digits after "12".
    std::string near_end(508, 'd');
    EXPECT_EQ(path_of(2, near_end, 123), near_end + "/12");
    EXPECT_EQ(path_of(2, near_end, 7), near_end + "/7/");

    // The mark itself would stand at 511: it is cut before it is replaced.
    std::string at_end(510, 'd');
    EXPECT_EQ(path_of(2, at_end, 9), at_end + "/");
}

TEST(MakePath, RefusesAnUnknownKind)
{
    char path[path_size] = "old";
    EXPECT_FALSE(make_path(3, "/dev/cpu", 0, path));
    EXPECT_STREQ(path, "");
    EXPECT_FALSE(make_path(-1, "/dev/cpu", 0, path));
}

TEST(EnergyUnit, TakesBitsEightToTwelveOfTheLowWord)
{
    EXPECT_EQ(energy_unit_of(0x1000), 16u);
    EXPECT_EQ(energy_unit_of(0x1F00), 31u);
    EXPECT_EQ(energy_unit_of(0xFFFFFFFF000000FFull), 0u); // high word and low byte ignored
    EXPECT_EQ(energy_unit_of(0xE0FFu), 0u);
    EXPECT_EQ(energy_unit_of(0xA1003u), 16u);
}

TEST(EnergyUnit, ConvertsToMicrojoulesTruncating)
{
    struct Case {
        uint64_t raw;
        uint64_t unit;
        uint64_t microjoules;
    };
    const Case cases[] = {
        {65536, 16, 1000000},
        {3, 16, 45}, // 45.776 toward zero
        {0, 16, 0},
        {7, 0, 7000000},
        {1ull << 40, 31, 512000000},
        {UINT64_MAX, 0, UINT64_MAX},           // beyond the range: held at the top, not wrapped
        {UINT64_MAX, 31, 8589934592000000ull}, // 2^64 steps of 2^-31 J
    };
    for (const Case &c : cases)
        EXPECT_EQ(to_microjoules(c.raw, c.unit), c.microjoules) << c.raw << " unit " << c.unit;
}

} // namespace
