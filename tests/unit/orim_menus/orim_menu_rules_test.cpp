/*
 * Checks the pure text and rule helpers behind the Orim menus: the device row that joins a gfx
 * code list with a GPU name, the OS warning, which menu items need the stack, the empty-list
 * messages, and the component row. Each helper either fills a caller buffer of
 * ORIM_ROW_TEXT_LENGTH bytes or returns a value, so the tests call the helpers directly and
 * compare strings. Most tests are tables of cases, and SCOPED_TRACE names the case that fails.
 */
#include "screens/orim_component_menu.h"
#include "screens/orim_device_menu.h"
#include "screens/orim_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Copies the buffer filled by orim_device_row_text into a std::string so cases can compare with
// EXPECT_EQ. Every case expects a terminated string, and an empty one when nothing is chosen.
std::string device_row(const char *gfxList, const char *gpuName)
{
    char out[ORIM_ROW_TEXT_LENGTH];
    orim_device_row_text(gfxList, gpuName, out);
    return out;
}

struct RowCase {
    const char *name;
    std::string gfxList;
    const char *gpuName;
    std::string row;
};

TEST(OrimMenuRules, DeviceRowShowsCodeAndNameForOneDevice)
{
    const std::string code45(45, 'g');
    const std::string code44(44, 'g');
    // Every row fits 51 columns. Worked: "gfx1210 : " takes 10 columns, so a 40-character name
    // gives 50 and stands whole. A 48-character name gives 58, so it is cut to its first 38
    // characters plus three dots: 10 + 38 + 3 = 51. A 78-character code keeps 48 characters plus
    // the dots. A 44-character code plus " : " leaves 4 columns, which is room for one letter and
    // the dots.
    const RowCase cases[] = {
        {"one code with its name", "gfx1210", "Vela X300", "gfx1210 : Vela X300"},
        {"two codes: the list only", "gfx1210,gfx1130", "Vela X300", "gfx1210,gfx1130"},
        {"one code without a name", "gfx1210", "", "gfx1210"},
        {"nothing chosen", "", "", ""},
        {"a name that fits what the code leaves stands whole", "gfx1210",
         "VelaX300ExtendedMemoryEditionForClusters",
         "gfx1210 : VelaX300ExtendedMemoryEditionForClusters"},
        {"a longer name is cut with dots", "gfx1210",
         "VelaX300ExtendedMemoryEditionForClustersAndRacks",
         "gfx1210 : VelaX300ExtendedMemoryEditionForCluste..."},
        {"control bytes take one cell each", "gfx1210", "Vela\x1b[1m\x01\x02 X300",
         "gfx1210 : Vela?[1m?? X300"},
        {"a code of a whole row stands alone, cut with dots", std::string(78, 'c'), "Vela",
         std::string(48, 'c') + "..."},
        // 48 - 45 = 3 columns: no character of the name would be left.
        {"a code too long for the name stands alone", code45, "Vela X300", code45},
        {"one column more shows a cut name", code44, "Vela X300", code44 + " : V..."},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string row = device_row(c.gfxList.c_str(), c.gpuName);
        EXPECT_EQ(row, c.row);
        // The limit holds in every case, including the control bytes, which each turn into a
        // single '?': three such bytes in the name give three '?'.
        EXPECT_LE(row.size(), 51u);
    }
}

TEST(OrimMenuRules, DeviceRowFitsALongListTo51Columns)
{
    // Ten codes, gfx1210 to gfx1219, take 7 characters each plus 9 commas, 79 in all. With more
    // than one code no name is added, so the list alone is cut to 48 characters and the dots.
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += (i ? "," : "") + std::string("gfx12") + std::to_string(10 + i);
    std::string row = device_row(list.c_str(), "Vela X300");
    EXPECT_EQ(row, list.substr(0, 48) + "...");
}

struct WarningCase {
    const char *name;
    bool oemKernelArch;
    bool installOrim;
    const char *osId;
    const char *osVersionId;
    const char *text; // empty: not shown
};

TEST(OrimMenuRules, OsWarningOnlyWhileTheStackIsOnOffUbuntu2404)
{
    // The warning appears only when both flags are true and the OS is not exactly "ubuntu" with
    // version "24.04". The comparison is case-sensitive, so "Ubuntu" still warns. The architecture
    // name passed in is written into the text.
    const WarningCase cases[] = {
        {"debian 12", true, true, "debian", "12",
         "WARNING: gfx1210 requires Ubuntu 24.04. Orim will not be installed."},
        {"ubuntu 22.04", true, true, "ubuntu", "22.04",
         "WARNING: gfx1210 requires Ubuntu 24.04. Orim will not be installed."},
        {"ubuntu 24.04", true, true, "ubuntu", "24.04", ""},
        {"stack off", true, false, "debian", "12", ""},
        {"no dependency list for the architecture", false, true, "debian", "12", ""},
        {"comparisons are exact", true, true, "Ubuntu", "24.04",
         "WARNING: gfx1210 requires Ubuntu 24.04. Orim will not be installed."},
    };
    for (const WarningCase &c : cases) {
        SCOPED_TRACE(c.name);
        char out[ORIM_ROW_TEXT_LENGTH];
        bool shown = orim_os_warning_text(c.oemKernelArch, c.installOrim, c.osId, c.osVersionId,
                                          "gfx1210", out);
        // When nothing is shown, out must still hold an empty string, which the EXPECT_STREQ below
        // checks.
        EXPECT_EQ(shown, c.text[0] != '\0');
        EXPECT_STREQ(out, c.text);
    }
}

TEST(OrimMenuRules, OnlyDevicesComponentsAndPathNeedTheStack)
{
    // Checks each index from 0 to 8: only the device, component and path items report true, and
    // every other index reports false.
    for (int index = 0; index < 9; ++index) {
        SCOPED_TRACE(index);
        bool expected =
            index == ORIM_ITEM_DEVICE || index == ORIM_ITEM_COMPO || index == ORIM_ITEM_PATH;
        EXPECT_EQ(orim_item_needs_stack(index), expected);
    }
}

TEST(OrimMenuRules, EmptyItemFilesAreSaidOnTheirItem)
{
    // In these cases the device message comes only with the first flag false, and the component
    // message only with the second flag false. The opposite flag pair, and the path item whatever
    // its flags, give a null pointer rather than an empty string.
    EXPECT_STREQ(orim_empty_list_message(ORIM_ITEM_DEVICE, false, true),
                 "No devices are listed in this kit.");
    EXPECT_STREQ(orim_empty_list_message(ORIM_ITEM_COMPO, true, false),
                 "No components are listed in this kit.");
    EXPECT_EQ(orim_empty_list_message(ORIM_ITEM_DEVICE, true, false), nullptr);
    EXPECT_EQ(orim_empty_list_message(ORIM_ITEM_COMPO, false, true), nullptr);
    EXPECT_EQ(orim_empty_list_message(ORIM_ITEM_PATH, false, false), nullptr);
}

// Works like device_row, but the caller picks the width in cells.
std::string component_row(const std::string &list, int cells)
{
    char out[ORIM_ROW_TEXT_LENGTH];
    orim_component_row_text(list.c_str(), cells, out);
    return out;
}

TEST(OrimMenuRules, ComponentRowMarksACutListWithDots)
{
    // This list is 55 characters long (12 + 13 + 14 + 13 plus three commas), one more than the 54
    // cells used below. So it is cut to 51 characters and three dots. With 2 cells even the dots
    // are cut, to two.
    const std::string four = "orim-runtime,orim-compiler,orim-math-libs,orim-profiler";
    const struct {
        const char *name;
        std::string list;
        int cells;
        std::string row;
    } cases[] = {
        {"a list that fits stays whole", "orim-runtime,orim-math-libs", 54,
         "orim-runtime,orim-math-libs"},
        {"exactly the room stays whole", four.substr(0, 54), 54, four.substr(0, 54)},
        {"one more is cut and marked", four, 54, four.substr(0, 51) + "..."},
        {"no list, no dots", "", 54, ""},
        {"a room too small for more than the dots", four, 2, ".."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component_row(c.list, c.cells), c.row);
    }
}

} // namespace
