// The carveout rules as tables: which setting is the carveout, how the public
// record is filled, which change may be sent and how the daemon's answer reads.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "smi/carveout/carveout_rules.h"

namespace
{

using kav::smi::detail::BiosSetting;
using kav::smi::detail::ClassifySetReply;
using kav::smi::detail::FindCarveout;
using kav::smi::detail::PopulateCarveoutInfo;
using kav::smi::detail::ValidateCarveoutWrite;

// Only id and name are set; read_only, possible_values and current_value keep their defaults
// unless a test sets them.
BiosSetting WithId(const std::string &id, const std::string &name = "")
{
    BiosSetting setting;
    setting.id = id;
    setting.name = name;
    return setting;
}

// Gives "1G" up to "<count>G", so value n sits at position n-1: "3G" is index 2 and "16G" is index
// 15.
std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i)
        values.push_back(std::to_string(i + 1) + "G");
    return values;
}

// ---- FindCarveout --------------------------------------------------------

struct FindCase {
    const char *label;
    std::vector<BiosSetting> settings;
    // The expected position is compared as a pointer into settings, so -1 means FindCarveout must
    // return nullptr.
    int expected; // position in settings, -1 for none
};

// Test names and failure messages show the label, not the bytes.
void PrintTo(const FindCase &c, std::ostream *out)
{
    *out << c.label;
}

class FindCarveoutTable : public ::testing::TestWithParam<FindCase>
{
};

// Pointer equality proves FindCarveout returns an element of the given vector, not a copy of it.
TEST_P(FindCarveoutTable, PicksTheExpectedSetting)
{
    const FindCase &c = GetParam();
    const BiosSetting *found = FindCarveout(c.settings);
    if (c.expected < 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, &c.settings[static_cast<size_t>(c.expected)]);
    }
}

// The identifier must match whole but in any letter case. Two identifiers qualify, and
// com.kav-gpu.uma_carveout wins over the hp one wherever it stands, as hp_first_loses picks
// position 2. Among equal candidates, the first wins. Added prefixes, suffixes (a trailing blank
// included) and cut identifiers never match.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, FindCarveoutTable,
    ::testing::Values(FindCase{"empty_list", {}, -1},
                      FindCase{"exact", {WithId("Other"), WithId("com.kav-gpu.uma_carveout")}, 1},
                      FindCase{"upper_case", {WithId("COM.KAV-GPU.UMA_CARVEOUT")}, 0},
                      FindCase{"mixed_case_hp",
                               {WithId("x"), WithId("COM.HP-BIOSCFG.dedicated_graphics_memory")},
                               1},
                      FindCase{"hp_first_loses",
                               {WithId("com.hp-bioscfg.Dedicated_Graphics_Memory"), WithId("a"),
                                WithId("com.kav-gpu.uma_carveout")},
                               2},
                      FindCase{"first_of_two_equal",
                               {WithId("com.kav-gpu.uma_carveout", "first"),
                                WithId("com.kav-gpu.uma_carveout", "second")},
                               0},
                      FindCase{"first_of_two_hp",
                               {WithId("com.hp-bioscfg.Dedicated_Graphics_Memory"),
                                WithId("com.hp-bioscfg.Dedicated_Graphics_Memory")},
                               0},
                      FindCase{"prefix_added",
                               {WithId("xcom.kav-gpu.uma_carveout"),
                                WithId("old.com.hp-bioscfg.Dedicated_Graphics_Memory")},
                               -1},
                      FindCase{"suffix_added",
                               {WithId("com.kav-gpu.uma_carveout2"),
                                WithId("com.hp-bioscfg.Dedicated_Graphics_Memory ")},
                               -1},
                      FindCase{"truncated", {WithId("com.kav-gpu.uma_carveou")}, -1},
                      // Only the identifier counts, not the name.
                      FindCase{"name_does_not_count",
                               {WithId("vendor.setting", "com.kav-gpu.uma_carveout")},
                               -1}),
    [](const ::testing::TestParamInfo<FindCase> &case_info) {
        return std::string(case_info.param.label);
    });

// ---- PopulateCarveoutInfo -------------------------------------------------

struct PopulateCase {
    const char *label;
    std::vector<std::string> values;
    std::string current;
    // Expected option count after the cap of sixteen entries.
    uint32_t num_options;
    // Expected index of the current value, or the option count when nothing matches.
    uint32_t current_index;
};

// Test names and failure messages show the label, not the bytes.
void PrintTo(const PopulateCase &c, std::ostream *out)
{
    *out << c.label;
}

class PopulateTable : public ::testing::TestWithParam<PopulateCase>
{
};

// The record is first filled with 0xA5, so any field PopulateCarveoutInfo fails to write would
// show up as that filler.
TEST_P(PopulateTable, FillsCountAndCurrent)
{
    const PopulateCase &c = GetParam();
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", "uma_carveout");
    setting.possible_values = c.values;
    setting.current_value = c.current;
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0xA5, sizeof info);
    ASSERT_EQ(PopulateCarveoutInfo(setting, &info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(info.num_options, c.num_options);
    EXPECT_EQ(info.current_index, c.current_index);
    // Each written entry carries its own position as index and the value at that position as its
    // name.
    for (uint32_t i = 0; i < info.num_options; ++i) {
        EXPECT_EQ(info.options[i].index, i);
        EXPECT_STREQ(info.options[i].name, c.values[i].c_str());
    }
}

// The comparison is exact and case-sensitive, and the last match wins: "512M" twice gives index 2.
// Only the first 16 values count. Twenty values give 16 options, and "18G" lies beyond them, so
// current_index becomes 16, the same "none" mark as 2 in no_current.
INSTANTIATE_TEST_SUITE_P(
    Filling, PopulateTable,
    ::testing::Values(PopulateCase{"match_first", {"256M", "512M", "1G"}, "256M", 3, 0},
                      PopulateCase{"last_match_wins", {"256M", "512M", "512M"}, "512M", 3, 2},
                      PopulateCase{"case_sensitive", {"512m"}, "512M", 1, 1},
                      PopulateCase{"prefix_is_not_equal", {"512M"}, "512", 1, 1},
                      PopulateCase{"no_current", {"256M", "512M"}, "", 2, 2},
                      PopulateCase{"empty_current_vs_empty_value", {"", "512M"}, "", 2, 2},
                      PopulateCase{"twenty_values_give_sixteen", Numbered(20), "3G", 16, 2},
                      PopulateCase{"current_beyond_sixteen", Numbered(20), "18G", 16, 16},
                      PopulateCase{"exactly_sixteen_last", Numbered(16), "16G", 16, 15}),
    [](const ::testing::TestParamInfo<PopulateCase> &case_info) {
        return std::string(case_info.param.label);
    });

// A null record gives INVALID_ARGUMENT. A setting without values gives NOT_SUPPORTED, and memcmp
// against the saved copy shows that not one byte of the record changed.
TEST(PopulateCarveoutInfo, NullRecordAndNoValuesWriteNothing)
{
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", "uma_carveout");
    setting.possible_values = {"1G"};
    EXPECT_EQ(PopulateCarveoutInfo(setting, nullptr), KAVSMI_STATUS_INVALID_ARGUMENT);

    setting.possible_values.clear();
    setting.current_value = "1G";
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0x5A, sizeof info);
    kavsmi_uma_carveout_info_t before = info;
    EXPECT_EQ(PopulateCarveoutInfo(setting, &info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

// A name field of 256 bytes holds 255 characters and the terminator, so 'E' at 254 stays and 'C'
// at 255 is cut. current_index is still 0 because the full 300-character value is compared with
// current_value.
TEST(PopulateCarveoutInfo, LongValueIsCutAndTerminated)
{
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", "uma_carveout");
    std::string long_value(300, 'x');
    long_value[254] = 'E'; // last character kept
    long_value[255] = 'C'; // first character cut
    setting.possible_values = {long_value, "1G"};
    setting.current_value = long_value;
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0x7F, sizeof info);
    ASSERT_EQ(PopulateCarveoutInfo(setting, &info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(std::strlen(info.options[0].name), 255u);
    EXPECT_EQ(std::string(info.options[0].name), long_value.substr(0, 255));
    EXPECT_EQ(info.options[0].name[255], '\0');
    // The match uses the whole value, not the cut copy.
    EXPECT_EQ(info.current_index, 0u);
}

// "1G" fills bytes 0 and 1, so from byte 2 to the end of the field every byte must be zero, not
// the 'z' filler.
TEST(PopulateCarveoutInfo, ShortValueLeavesNoOldBytesBehindTerminator)
{
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", "uma_carveout");
    setting.possible_values = {"1G"};
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 'z', sizeof info);
    ASSERT_EQ(PopulateCarveoutInfo(setting, &info), KAVSMI_STATUS_SUCCESS);
    for (size_t i = 2; i < sizeof info.options[0].name; ++i)
        ASSERT_EQ(info.options[0].name[i], '\0') << "byte " << i;
}

// Three values fill options 0 to 2. Entries 3 to 15, thirteen of them, must still hold the
// caller's 0x33 bytes.
TEST(PopulateCarveoutInfo, EntriesBeyondCountKeepCallerData)
{
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", "uma_carveout");
    setting.possible_values = {"256M", "512M", "1G"};
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0x33, sizeof info);
    kavsmi_uma_carveout_info_t before = info;
    ASSERT_EQ(PopulateCarveoutInfo(setting, &info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(std::memcmp(&info.options[3], &before.options[3],
                          sizeof(kavsmi_uma_carveout_option_t) * 13),
              0);
}

// ---- ValidateCarveoutWrite -----------------------------------------------

struct WriteCase {
    const char *label;
    bool read_only;
    int value_count;
    std::string name;
    uint32_t index;
    kavsmi_status_t expected;
};

// Test names and failure messages show the label, not the bytes.
void PrintTo(const WriteCase &c, std::ostream *out)
{
    *out << c.label;
}

class WriteTable : public ::testing::TestWithParam<WriteCase>
{
};

// The table fixes the order of checks. read_only gives NO_PERMISSION before range or list are
// looked at. Then the index must be below the option count capped at 16. Only after that does an
// empty name give NOT_SUPPORTED.
TEST_P(WriteTable, DecidesInOrder)
{
    const WriteCase &c = GetParam();
    BiosSetting setting = WithId("com.kav-gpu.uma_carveout", c.name);
    setting.read_only = c.read_only;
    setting.possible_values = Numbered(c.value_count);
    EXPECT_EQ(ValidateCarveoutWrite(setting, c.index), c.expected);
}

// With 20 values only 16 are offered, so index 15 passes and 16 fails. 0xFFFFFFFF and an empty
// list both fail the range check.
INSTANTIATE_TEST_SUITE_P(
    Checks, WriteTable,
    ::testing::Values(
        WriteCase{"allowed", false, 4, "uma", 3, KAVSMI_STATUS_SUCCESS},
        WriteCase{"first", false, 1, "uma", 0, KAVSMI_STATUS_SUCCESS},
        WriteCase{"index_equals_count", false, 4, "uma", 4, KAVSMI_STATUS_INVALID_ARGUMENT},
        WriteCase{"index_16_of_20", false, 20, "uma", 16, KAVSMI_STATUS_INVALID_ARGUMENT},
        WriteCase{"index_15_of_20", false, 20, "uma", 15, KAVSMI_STATUS_SUCCESS},
        WriteCase{"huge_index", false, 4, "uma", 0xFFFFFFFFu, KAVSMI_STATUS_INVALID_ARGUMENT},
        WriteCase{"empty_list", false, 0, "uma", 0, KAVSMI_STATUS_INVALID_ARGUMENT},
        WriteCase{"read_only", true, 4, "uma", 1, KAVSMI_STATUS_NO_PERMISSION},
        WriteCase{"read_only_before_range", true, 4, "uma", 9, KAVSMI_STATUS_NO_PERMISSION},
        WriteCase{"read_only_empty_list", true, 0, "uma", 0, KAVSMI_STATUS_NO_PERMISSION},
        WriteCase{"empty_name", false, 4, "", 3, KAVSMI_STATUS_NOT_SUPPORTED},
        WriteCase{"range_before_name", false, 4, "", 4, KAVSMI_STATUS_INVALID_ARGUMENT}),
    [](const ::testing::TestParamInfo<WriteCase> &case_info) {
        return std::string(case_info.param.label);
    });

// ---- ClassifySetReply ----------------------------------------------------

struct ReplyCase {
    const char *label;
    bool error_set;
    const char *name;
    const char *message;
    // Whether a reply came back, kept apart from whether an error was set.
    bool reply;
    kavsmi_status_t expected;
};

// Test names and failure messages show the label, not the bytes.
void PrintTo(const ReplyCase &c, std::ostream *out)
{
    *out << c.label;
}

class ReplyTable : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyTable, Classifies)
{
    const ReplyCase &c = GetParam();
    // The name and message are passed as C strings, and the reply flag is passed separately.
    EXPECT_EQ(ClassifySetReply(c.error_set, c.name, c.message, c.reply), c.expected);
}

// Without an error, a reply gives SUCCESS and no reply gives REQUEST_FAILED. With an error,
// "NothingToDo" in the name (case-sensitive, anywhere in it) or "already set" or "no BIOS settings
// needed" in the message counts as SUCCESS, and this is tested before any rights check. Then
// AccessDenied, AuthFailed or PermissionDenied names, or "not authorized" or lowercase
// "permission" in the message, give NO_PERMISSION. Any other error is REQUEST_FAILED, even with a
// reply.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplyTable,
    ::testing::Values(
        ReplyCase{"reply", false, "", "", true, KAVSMI_STATUS_SUCCESS},
        ReplyCase{"no_reply", false, "", "", false, KAVSMI_STATUS_REQUEST_FAILED},
        ReplyCase{"nothing_to_do_name", true, "org.freedesktop.fwupd.NothingToDo", "", false,
                  KAVSMI_STATUS_SUCCESS},
        ReplyCase{"already_set", true, "x.Failed", "value already set", false,
                  KAVSMI_STATUS_SUCCESS},
        ReplyCase{"no_settings_needed", true, "x.Failed", "no BIOS settings needed to be changed",
                  true, KAVSMI_STATUS_SUCCESS},
        // Nothing-to-do is tested before the rights words.
        ReplyCase{"nothing_to_do_beats_rights", true, "x.AuthFailed.NothingToDo", "permission",
                  false, KAVSMI_STATUS_SUCCESS},
        ReplyCase{"already_set_beats_denied", true, "org.freedesktop.DBus.Error.AccessDenied",
                  "already set", false, KAVSMI_STATUS_SUCCESS},
        ReplyCase{"access_denied", true, "org.freedesktop.DBus.Error.AccessDenied", "", false,
                  KAVSMI_STATUS_NO_PERMISSION},
        ReplyCase{"auth_failed", true, "org.freedesktop.fwupd.AuthFailed", "Failed to obtain auth",
                  false, KAVSMI_STATUS_NO_PERMISSION},
        ReplyCase{"permission_denied", true, "org.freedesktop.fwupd.PermissionDenied", "", true,
                  KAVSMI_STATUS_NO_PERMISSION},
        ReplyCase{"not_authorized", true, "x.Failed", "caller is not authorized", false,
                  KAVSMI_STATUS_NO_PERMISSION},
        ReplyCase{"permission_lower", true, "x.Failed", "no permission to write", false,
                  KAVSMI_STATUS_NO_PERMISSION},
        ReplyCase{"permission_capital", true, "x.Failed", "Permission refused", false,
                  KAVSMI_STATUS_REQUEST_FAILED},
        ReplyCase{"nothing_to_do_wrong_case", true, "x.nothingtodo", "", false,
                  KAVSMI_STATUS_REQUEST_FAILED},
        ReplyCase{"other_error", true, "org.freedesktop.fwupd.NotSupported", "is read only", true,
                  KAVSMI_STATUS_REQUEST_FAILED},
        ReplyCase{"error_without_text", true, "", "", false, KAVSMI_STATUS_REQUEST_FAILED}),
    [](const ::testing::TestParamInfo<ReplyCase> &case_info) {
        return std::string(case_info.param.label);
    });

} // namespace
