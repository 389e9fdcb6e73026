// Version texts, their order, the default location and the packed version number,
// as tables of paths.
#include "host/orim_discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Collapses any comparator result to -1, 0 or 1 so each case can state only the order, whatever
// the magnitude: 7 gives (1) - (0) = 1, and -3 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// compare_versions takes pointers to the char pointers, the element layout qsort passes for an
// array of const char *. Passing the addresses of the two parameters lets the cases use plain
// strings.
int compare(const char *first, const char *second)
{
    return compare_versions(&first, &second);
}

// Each row expects the sign of first versus second. For 6.4.9 against 6.4.10 the patches compare
// as 9 < 10, where a byte-wise compare would put "9" after "1". The overflow rows check that digit
// runs longer than an int still order by value.
TEST(CompareVersions, OrdersByMajorMinorAndPatchAsNumbers)
{
    const struct {
        const char *first;
        const char *second;
        int order;
    } cases[] = {
        {"/opt/orim/core-6.4.9", "/opt/orim/core-6.4.10", -1},
        {"/opt/orim/core-6.4.10", "/opt/orim/core-7.0", -1},
        {"/opt/orim/core-7.0", "/opt/orim/core-6.4.9", 1},
        {"/opt/orim/core-10.0.0", "/opt/orim/core-9.9.9", 1},
        {"/opt/orim/core-7.1", "/opt/orim/core-7.1.0", 0},     // a missing number is 0
        {"/opt/orim/core-7.0.0", "/opt/orim/core-7.0.0.5", 0}, // a fourth number is ignored
        {"/opt/orim/core-.7", "/opt/orim/core-0.0.0", 0},      // a leading dot reads as 0.0.0
        {"/a/orim/core-7.0.0", "/b/orim/core-7.0.0", 0},       // only the version counts
        // A "core-" above the copy says nothing about the copy's version.
        {"/srv/core-9/orim/core-6.4.0", "/srv/x/orim/core-7.0.0", -1},
        // Numbers far beyond an int compare without overflowing.
        {"/o/orim/core-99999999999999999999", "/o/orim/core-1", 1},
        {"/o/orim/core-2147483647", "/o/orim/core-0", 1},
        // Without a version a path sorts first, by the texts byte-wise.
        {"/opt/orim/core-beta", "/opt/orim/core-0.1", -1},
        {"/opt/orim/core-0.1", "/opt/orim/core-beta", 1},
        {"/opt/orim/core-beta", "/opt/orim/core-alpha", 0},
    };
    // The trace puts both paths on any failing line, since one loop covers every row.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(sign(compare(c.first, c.second)), c.order);
    }
}

// The path prefixes /r/a to /r/d would sort c, a, b, d as text. The expected order follows the
// versions 0.9 < 6.4.9 < 6.4.10 < 7.0, so only the part after "core-" decides.
TEST(CompareVersions, SortsAListWithQsort)
{
    std::vector<const char *> paths = {"/r/c/orim/core-7.0", "/r/a/orim/core-6.4.10",
                                       "/r/b/orim/core-6.4.9", "/r/d/orim/core-0.9"};
    qsort(paths.data(), paths.size(), sizeof(paths[0]), compare_versions);
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.end()),
              (std::vector<std::string>{"/r/d/orim/core-0.9", "/r/b/orim/core-6.4.9",
                                        "/r/a/orim/core-6.4.10", "/r/c/orim/core-7.0"}));
}

// extract_version is expected to return 0 and copy the run of digits and dots that follows the
// first "core-", stopping at any other character. "7.0.2-rc1" gives "7.0.2". "hardcore-3.1"
// matches because it contains "core-". Without a digit or dot after "core-" it returns -1 and
// leaves empty text.
TEST(ExtractVersion, TakesDigitsAndDotsAfterTheFirstCore)
{
    // 35 ones overflow the ORIM_VERSION_TEXT_LENGTH buffer, so the expected text is the first 31.
    const std::string thirtyFive(35, '1');
    const struct {
        std::string path;
        int result;
        std::string version;
    } cases[] = {
        {"/opt/orim/core-7.0.2", 0, "7.0.2"},
        {"/opt/orim/core-7.0.2-rc1", 0, "7.0.2"},
        {"/opt/orim/core-7..2.", 0, "7..2."},
        {"/opt/orim/core-.5", 0, ".5"},
        {"/opt/orim/hardcore-3.1/orim/core-7.0", 0, "3.1"}, // the first "core-" counts
        {"/opt/orim/core-beta", -1, ""},
        {"/opt/orim/core-", -1, ""},
        {"/opt/orim/corex-7.0", -1, ""},
        {"", -1, ""},
        // A version too long for the 32-byte text is cut to 31 characters.
        {"/opt/orim/core-" + thirtyFive, 0, thirtyFive.substr(0, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Starting from "stale" shows that a failing call clears the buffer rather than leaving
        // old text.
        char version[ORIM_VERSION_TEXT_LENGTH] = "stale";
        EXPECT_EQ(extract_version(c.path.c_str(), version, sizeof(version)), c.result);
        EXPECT_EQ(std::string(version), c.version);
    }
    // A 4-byte buffer holds 3 characters and the terminator, so "7.0.2" is cut to "7.0" while the
    // call still returns 0.
    char version[4] = "old";
    EXPECT_EQ(extract_version(nullptr, version, sizeof(version)), -1);
    EXPECT_EQ(extract_version("/opt/orim/core-7.0.2", version, sizeof(version)), 0);
    EXPECT_STREQ(version, "7.0");
}

// is_loc_opt_orim yields 1 only when the text begins with exactly "/opt/orim" and the next byte is
// '/' or '-'. The check is case-sensitive, and a bare "/opt/orim", a relative path, empty text and
// null all give 0.
TEST(IsLocOptOrim, AcceptsOnlyOptOrimFollowedByADashOrSlash)
{
    const struct {
        const char *path;
        int result;
    } cases[] = {
        {"/opt/orim/core-7.0.0", 1},
        {"/opt/orim-7.0.0/orim/core-7.0.0", 1},
        {"/opt/orim/", 1},
        {"/opt/orim", 0},
        {"/opt/orimx/core-7.0.0", 0},
        {"/usr/opt/orim/core-7.0.0", 0},
        {"opt/orim/core-7.0.0", 0},
        {"/opt/Orim/core-7.0.0", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        EXPECT_EQ(is_loc_opt_orim(c.path), c.result);
    }
}

// After trailing slashes are dropped, the last component must be "core-" or "orim-" and then three
// dotted numbers. The result packs the major as is and the minor and patch as two digits each:
// 6.12.1 gives 6, 12, 01, which is "61201". A fourth number is ignored. Two numbers, an empty
// number, or a value beyond an int give -1 and empty text.
TEST(GetOrimVersionStrFromPath, PacksThreeNumbersOfTheLastComponent)
{
    const std::string longComponent = "/opt/orim/core-7.0." + std::string(2000, '1');
    const struct {
        std::string path;
        int result;
        std::string packed;
    } cases[] = {
        {"/opt/orim/core-7.0.2", 0, "70002"},
        {"/opt/orim-6.12.1", 0, "61201"},
        {"/opt/orim/core-7.0.2/", 0, "70002"},       // trailing slashes are ignored
        {"/opt/orim-6.12.1/core-7.0.2", 0, "70002"}, // only the last component counts
        {"/opt/x/orim-core-7.1.3", -1, ""},          // "orim-" first: "core-7" is no number
        {"orim-10.20.30", 0, "102030"},
        {"core-7.0.2.9", 0, "70002"},
        {"/opt/orim/core-7.0", -1, ""},
        {"/opt/orim/core-7..2", -1, ""},
        {"/opt/orim/lib-7.0.2", -1, ""},
        {"/", -1, ""},
        {"", -1, ""},
        // Numbers that do not fit an int, and a component far longer than any buffer.
        {"/opt/orim/core-99999999999.0.0", -1, ""},
        {longComponent, -1, ""},
        {"/opt/orim/core-2147483647.99.99", 0, "21474836479999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        // The buffer is pre-filled with "stale" so every -1 row also proves the output is emptied.
        char packed[ORIM_PACKED_VERSION_LENGTH] = "stale";
        EXPECT_EQ(get_orim_version_str_from_path(c.path.c_str(), packed, sizeof(packed)), c.result);
        EXPECT_EQ(std::string(packed), c.packed);
    }
}

// "70002" needs 5 digits plus a terminator. A 5-byte output is refused and left empty, while
// exactly 6 bytes succeeds. A null path or a null output both return -1.
TEST(GetOrimVersionStrFromPath, RefusesAnOutputTooSmallForTheNumber)
{
    char small[5] = "xxxx";
    EXPECT_EQ(get_orim_version_str_from_path("/opt/orim/core-7.0.2", small, sizeof(small)), -1);
    EXPECT_STREQ(small, "");
    char exact[6];
    EXPECT_EQ(get_orim_version_str_from_path("/opt/orim/core-7.0.2", exact, sizeof(exact)), 0);
    EXPECT_STREQ(exact, "70002");
    EXPECT_EQ(get_orim_version_str_from_path(nullptr, exact, sizeof(exact)), -1);
    EXPECT_EQ(get_orim_version_str_from_path("/opt/orim/core-7.0.2", nullptr, 6), -1);
}

} // namespace
