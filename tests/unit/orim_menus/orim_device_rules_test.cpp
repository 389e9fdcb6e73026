/*
 * Checks the device-menu rules through Devices, which holds names and chosen flags as the menu
 * does. extract_gfx_code finds a parenthesised "gfx" or "all" code. The list joins distinct chosen
 * codes in menu order, and the GPU name is the trimmed text before the code of the first chosen
 * coded item. Further cases cover reading item files, finding the "all" item, the exclusive choice
 * between "all" and single devices, and preselecting the item whose code matches a detected one.
 */
#include "screens/orim_device_menu.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// A device list as the menu holds it: names in order and which are chosen.
struct Devices {
    std::vector<const char *> names;
    // Each entry is nonzero when the name at that index is chosen. It must have no more entries
    // than names.
    std::vector<char> chosen; // char, since vector<bool> has no data()

    std::string list() const
    {
        char out[ORIM_LIST_LENGTH];
        orim_device_list(names.data(), flags().data(), static_cast<int>(names.size()), out);
        return out;
    }
    std::string gpu_name() const
    {
        char out[ORIM_NAME_LENGTH];
        orim_device_gpu_name(names.data(), flags().data(), static_cast<int>(names.size()), out);
        return out;
    }
    // Returns, for the toggled index, which items the menu must now unselect. The 64-entry output
    // limits a menu to 64 names.
    std::vector<bool> unselect_after(int toggled) const
    {
        bool out[64];
        orim_device_exclusive_unselect(names.data(), flags().data(), static_cast<int>(names.size()),
                                       toggled, out);
        return std::vector<bool>(out, out + names.size());
    }

private:
    // A fixed array returned by value: the temporary lives to the end of the full expression, so
    // the pointer from data() stays valid for the call it is passed to.
    struct Flags {
        bool values[64];
        const bool *data() const { return values; }
    };
    // Copies at most 64 flags. More chosen entries than that would not fit.
    Flags flags() const
    {
        Flags f{};
        for (size_t i = 0; i < chosen.size(); ++i)
            f.values[i] = chosen[i] != 0;
        return f;
    }
};

// Items 1 and 2 share one code to test de-duplication. Item 4's "(rev-b)" is not a code, and item
// 6 is the "all" entry.
const std::vector<const char *> KIT = {
    "Data centre accelerators:",   // 0 heading
    "Vela X300 (gfx1210)",         // 1
    "Vela X300 OEM (gfx1210)",     // 2 same code
    "Lumen Pro 9 (gfx1130)",       // 3
    "Lumen Legacy (rev-b)",        // 4 no code
    " ",                           // 5
    "All supported devices (all)", // 6
};

struct CodeCase {
    const char *name;
    const char *code; // null: no code
    size_t length;
};

// The returned pointer starts right after '(' when "gfx" or "all" follows and a ')' comes later.
// The length counts up to the first ')', so "(gfx1) (gfx2)" gives "gfx1", length 4. A blank after
// '(' or a missing ')' gives null.
TEST(OrimDeviceRules, CodeIsTheParenthesisedGfxOrAllText)
{
    const CodeCase cases[] = {
        {"Vela X300 (gfx1210)", "gfx1210)", 7},   {"Every device (all)", "all)", 3},
        {"Two (gfx1) (gfx2)", "gfx1) (gfx2)", 4}, {"Lumen Legacy (rev-b)", nullptr, 0},
        {"No closing (gfx1210", nullptr, 0},      {"No parenthesis gfx1210", nullptr, 0},
        {"Leading blank ( gfx1210)", nullptr, 0}, {"", nullptr, 0},
    };
    for (const CodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const char *code = extract_gfx_code(c.name);
        if (c.code == nullptr) {
            EXPECT_EQ(code, nullptr);
            continue;
        }
        ASSERT_NE(code, nullptr);
        EXPECT_STREQ(code, c.code);
        EXPECT_EQ(gfx_code_length(code), c.length);
    }
    EXPECT_EQ(extract_gfx_code(nullptr), nullptr);
}

struct ListCase {
    const char *name;
    std::vector<char> chosen;
    const char *list;
    const char *gpuName;
};

// Rows choosing 1 and 2 give "gfx1210" once. A code-less chosen item adds nothing to the list and
// is skipped when naming the GPU, so the next chosen coded item names it.
TEST(OrimDeviceRules, ListHoldsChosenCodesInMenuOrderOnce)
{
    const ListCase cases[] = {
        {"nothing chosen", {0, 0, 0, 0, 0, 0, 0}, "", ""},
        {"two devices", {0, 1, 0, 1, 0, 0, 0}, "gfx1210,gfx1130", "Vela X300"},
        {"menu order, not the order chosen", {0, 0, 0, 1, 0, 0, 1}, "gfx1130,all", "Lumen Pro 9"},
        {"a duplicate code once", {0, 1, 1, 0, 0, 0, 0}, "gfx1210", "Vela X300"},
        {"a code-less item adds nothing", {0, 0, 0, 0, 1, 0, 0}, "", ""},
        {"nor does it name the device", {0, 0, 0, 0, 1, 0, 1}, "all", "All supported devices"},
        {"the heading never counts", {1, 0, 0, 1, 0, 0, 0}, "gfx1130", "Lumen Pro 9"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        Devices devices{KIT, c.chosen};
        EXPECT_EQ(devices.list(), c.list);
        EXPECT_EQ(devices.gpu_name(), c.gpuName);
    }
}

TEST(OrimDeviceRules, GpuNameIsTrimmedOfBlanksAndTabs)
{
    Devices devices{{" \tTessaline T40 \t (gfx1201)"}, {1}};
    EXPECT_EQ(devices.gpu_name(), "Tessaline T40");
}

TEST(OrimDeviceRules, ListHoldsEveryCodeOfAFullItemFile)
{
    // 61 devices, each with a code of 78 characters (as long as a whole row),
    // all chosen: every code arrives whole. A code longer than a row names no
    // architecture and is left out, with no part of it stored.
    std::vector<std::string> storage;
    std::vector<std::string> codes;
    for (int i = 0; i < ORIM_CHOICE_ITEMS_MAX; ++i) {
        std::string number = std::to_string(i);
        codes.push_back("gfx" + number +
                        std::string(ORIM_CHOICE_ENTRY_MAX - 3 - number.size(), 'a'));
        storage.push_back("A device with a long name " + number + " (" + codes.back() + ")");
    }
    // Its code has ORIM_CHOICE_ENTRY_MAX z's plus "gfx", longer than a row, so the expected list
    // leaves it out entirely.
    storage.push_back("Too long (gfx" + std::string(ORIM_CHOICE_ENTRY_MAX, 'z') + ")");
    std::vector<const char *> names;
    for (const std::string &name : storage)
        names.push_back(name.c_str());
    // Devices keeps 64 flags: 62 names fit.
    Devices devices{names, std::vector<char>(names.size(), 1)};
    std::string expected;
    for (const std::string &code : codes)
        expected += (expected.empty() ? "" : ",") + code;
    EXPECT_EQ(devices.list(), expected);
}

// The file mixes blank lines and CRLF endings. orim_device_read_lines should skip the blanks, drop
// the carriage returns and return the count of kept lines, 3 here, with the long name kept whole.
TEST(OrimDeviceRules, ReadLinesKeepsWholeLinesInTheMenusOrder)
{
    scratch::Folder folder;
    const std::string longName = "Aurora " + std::string(100, 'n') + " (gfx1250)";
    folder.write("items", "First (gfx1)\n\n" + longName + "\r\n\r\nLast (all)");
    char lines[4][ORIM_DEVICE_LINE_LENGTH];
    ASSERT_EQ(orim_device_read_lines((folder.path() + "/items").c_str(), lines, 4), 3);
    EXPECT_STREQ(lines[0], "First (gfx1)");
    EXPECT_EQ(lines[1], longName);
    EXPECT_STREQ(lines[2], "Last (all)");
    // Reading back the long line and listing it proves its code survived intact.
    const char *names[] = {lines[1]};
    const bool chosen[] = {true};
    char list[ORIM_LIST_LENGTH];
    orim_device_list(names, chosen, 1, list);
    EXPECT_STREQ(list, "gfx1250");

    // A line past the buffer keeps its start; more lines than allowed or no file fail.
    folder.write("huge", std::string(3000, 'h') + "\nNext (gfx2)\n");
    // The 3000-character line is cut to ORIM_DEVICE_LINE_LENGTH - 1, and its remainder is
    // discarded rather than read as another line, so "Next (gfx2)" is second.
    ASSERT_EQ(orim_device_read_lines((folder.path() + "/huge").c_str(), lines, 4), 2);
    EXPECT_EQ(strlen(lines[0]), size_t{ORIM_DEVICE_LINE_LENGTH - 1});
    EXPECT_STREQ(lines[1], "Next (gfx2)");
    // Three lines with room for two fail with -1, as does a missing file.
    EXPECT_EQ(orim_device_read_lines((folder.path() + "/items").c_str(), lines, 2), -1);
    EXPECT_EQ(orim_device_read_lines((folder.path() + "/none").c_str(), lines, 4), -1);
}

// Only "all" as the parenthesised code marks the item. "all (gfx1140)" has "all" before its code,
// so the index is 2, not 1.
TEST(OrimDeviceRules, AllItemIsTheFirstWithAllInItsCode)
{
    EXPECT_EQ(orim_device_all_index(KIT.data(), static_cast<int>(KIT.size())), 6);
    const char *none[] = {"Vela X300 (gfx1210)", "Tallinn card (gfx1130)"};
    EXPECT_EQ(orim_device_all_index(none, 2), -1);
    // "all" before the code does not make an "all" item.
    const char *before[] = {"Small card (gfx1130)", "all (gfx1140)", "Every (all)"};
    EXPECT_EQ(orim_device_all_index(before, 3), 2);
}

// Picking "all" (6) returns the other chosen devices 1, 3 and 4 as the ones to unselect.
TEST(OrimDeviceRules, ChoosingAllUnselectsEveryOtherDevice)
{
    Devices devices{KIT, {0, 1, 0, 1, 1, 0, 1}};
    EXPECT_EQ(devices.unselect_after(6),
              (std::vector<bool>{false, true, false, true, true, false, false}));
}

// Picking a single device returns only the "all" item, index 6, to unselect.
TEST(OrimDeviceRules, ChoosingADeviceUnselectsAll)
{
    Devices devices{KIT, {0, 0, 0, 1, 0, 0, 1}};
    EXPECT_EQ(devices.unselect_after(3),
              (std::vector<bool>{false, false, false, false, false, false, true}));
}

// With "all" unchosen, neither toggling "all" nor toggling a device asks for anything to be
// unselected.
TEST(OrimDeviceRules, UnselectingChangesNothingElse)
{
    Devices devices{KIT, {0, 1, 0, 0, 0, 0, 0}};
    EXPECT_EQ(devices.unselect_after(6), std::vector<bool>(KIT.size(), false));
    EXPECT_EQ(devices.unselect_after(3), std::vector<bool>(KIT.size(), false));
}

// Codes must match whole: the prefix "gfx121" and the longer "gfx12100" both give -1, and so does
// an empty code.
TEST(OrimDeviceRules, PreselectionFindsTheItemOfTheDetectedCode)
{
    const int count = static_cast<int>(KIT.size());
    EXPECT_EQ(orim_device_item_for_code(KIT.data(), count, "gfx1130"), 3);
    EXPECT_EQ(orim_device_item_for_code(KIT.data(), count, "gfx1210"), 1);
    EXPECT_EQ(orim_device_item_for_code(KIT.data(), count, "gfx121"), -1);
    EXPECT_EQ(orim_device_item_for_code(KIT.data(), count, "gfx12100"), -1);
    EXPECT_EQ(orim_device_item_for_code(KIT.data(), count, ""), -1);
    // A code closed further than 15 characters from its start is not compared.
    const char *longCode[] = {"Odd (gfx1210-with-suffix)"};
    EXPECT_EQ(orim_device_item_for_code(longCode, 1, "gfx1210-with-suffix"), -1);
}

} // namespace
