// Rules decided without a terminal: skippable names, title column, scroll marker,
// selection marks in view, terminal fallbacks and size, the main menu's GPU lines.
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"
#include "screens/main_menu.h"
#include "toolkit/menu_rules.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The cases show a name is skippable when it is exactly one space, or when it ends in ':' and does
// not start with a space; two spaces, an empty name and "a:b" are not skippable.
TEST(SkippableName, SeparatorsAndHeadingsAreSkipped)
{
    const struct {
        const char *name;
        bool skippable;
    } cases[] = {
        {" ", true},
        {"Settings:", true},
        {":", true},
        {"Data centre:", true},
        {" Settings:", false},
        {"  ", false},
        {"", false},
        {"<DONE>", false},
        {"Vela X300 (gfx1210)", false},
        {"a:b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(is_skippable_item_name(c.name), c.skippable) << '"' << c.name << '"';
    // A null name is not skippable, so the null entry that ends an item array is never stepped
    // over.
    EXPECT_FALSE(is_skippable_item_name(nullptr));
}

// The column is the first argument plus (width minus text length) halved, with C integer division,
// so it can go below the start column when the text is wider than the room.
TEST(TitleColumn, CentresWithTruncatingDivision)
{
    // 85 - 22 = 63 cells are left over, and 63 / 2 gives 31.
    EXPECT_EQ(title_text_column(0, 85, 22), 31); // "Orim Runfile Installer"
    EXPECT_EQ(title_text_column(0, 85, 85), 0);
    // 2 + (10 - 3) / 2 = 2 + 3 = 5.
    EXPECT_EQ(title_text_column(2, 10, 3), 5);
    EXPECT_EQ(title_text_column(0, 10, 13), -1); // -3 / 2 truncates toward zero
}

// The count includes the null entry, so 31 means 30 items; no marker when every item fits, DOWN at
// the top, UP once the range reaches the last item, MORE in between.
TEST(ScrollMarker, FollowsTheVisibleRange)
{
    // 30 items plus the null entry, 18 rows visible.
    const struct {
        // The first two fields are the visible range as the menu record holds it; the third is the
        // item count.
        int top, bottom, count;
        const char *marker;
    } cases[] = {
        {0, 18, 31, " DOWN "},  {5, 23, 31, " MORE "}, {12, 30, 31, "  UP  "},
        {13, 31, 31, "  UP  "}, {0, 18, 10, nullptr},  {0, 18, 19, nullptr},
        {0, 18, 20, " DOWN "},
    };
    // A null marker is compared as a pointer and any other as text, and each failure prints the
    // three inputs.
    for (const auto &c : cases) {
        const char *marker = menu_scroll_marker_text(c.top, c.bottom, c.count);
        if (c.marker == nullptr) {
            EXPECT_EQ(marker, nullptr) << c.top << " " << c.bottom << " " << c.count;
        } else {
            EXPECT_STREQ(marker, c.marker) << c.top << " " << c.bottom << " " << c.count;
        }
    }
}

// An index is in view from the range start up to, but not including, its end: 18 is out of a range
// ending at 18, and 2 is out of a range starting at 3.
TEST(SelectionMark, DrawnOnlyForVisibleRows)
{
    EXPECT_TRUE(selection_mark_in_view(3, 0, 0, 18));
    EXPECT_TRUE(selection_mark_in_view(17, 0, 0, 18));
    EXPECT_FALSE(selection_mark_in_view(18, 0, 0, 18));
    EXPECT_FALSE(selection_mark_in_view(2, 3, 3, 21));
    EXPECT_TRUE(selection_mark_in_view(3, 3, 3, 21));
}

TEST(TerminalDatabase, TerminfoFallbackOrder)
{
    // It is static so the lambda below can read it without a capture; each step reassigns it
    // before calling.
    static std::set<std::string> directories;
    auto exists = [](const char *path) { return directories.count(path) != 0; };

    // With both folders present /lib/terminfo is returned, so it is tried first.
    directories = {"/lib/terminfo", "/usr/share/terminfo"};
    EXPECT_STREQ(terminfo_fallback(nullptr, exists), "/lib/terminfo");
    directories = {"/usr/share/terminfo"};
    EXPECT_STREQ(terminfo_fallback(nullptr, exists), "/usr/share/terminfo");
    directories = {};
    EXPECT_EQ(terminfo_fallback(nullptr, exists), nullptr);
    // A set TERMINFO is left alone, even when it names nothing.
    directories = {"/lib/terminfo"};
    // A set TERMINFO gives null even when a fallback folder exists.
    EXPECT_EQ(terminfo_fallback("/nonexistent", exists), nullptr);
    // An empty TERMINFO counts as set here, unlike an empty TERM below.
    EXPECT_EQ(terminfo_fallback("", exists), nullptr);
}

TEST(TerminalDatabase, TermFallsBackWhenUnsetOrEmpty)
{
    // An unset and an empty TERM both need the fallback.
    EXPECT_TRUE(term_needs_fallback(nullptr));
    EXPECT_TRUE(term_needs_fallback(""));
    EXPECT_FALSE(term_needs_fallback("xterm-256color"));
}

TEST(TerminalSize, NeedsThirtySixRowsByEightyNineColumns)
{
    // Both limits are inclusive, and each on its own can fail the check.
    EXPECT_TRUE(terminal_size_fits(36, 89));
    EXPECT_TRUE(terminal_size_fits(40, 100));
    EXPECT_FALSE(terminal_size_fits(35, 89));
    EXPECT_FALSE(terminal_size_fits(36, 88));
    EXPECT_FALSE(terminal_size_fits(24, 80));
    // The buffer holds the whole notice; format_terminal_size_notice takes its size so it cannot
    // write past it.
    char notice[160];
    // The notice states the actual size first, then the required 36 by 89.
    format_terminal_size_notice(notice, sizeof notice, 24, 80);
    EXPECT_STREQ(notice, "Terminal is 24 rows by 80 columns; orim_ui needs 36 by 89. Resize it, "
                         "or press F1 to exit.");
}

// Builds a list with detection marked as run and up to MAX_GPUS entries; entry 3, for example,
// gets "Lumen 803", device id "7603" and arch "gfx1143".
GpuList gpus(int count)
{
    GpuList list{};
    // detectionRan separates "searched and found none" from "never searched", the two cases
    // main_menu_gpu_lines tells apart.
    list.detectionRan = true;
    for (int i = 0; i < count && i < MAX_GPUS; ++i) {
        GpuInfo &gpu = list.gpus[i];
        orim::format_text(gpu.marketingName, "Lumen %d", 800 + i);
        orim::format_text(gpu.deviceId, "76%02d", i);
        orim::format_text(gpu.gfxArch, "gfx114%d", i);
    }
    // The count is clamped to match the entries the loop filled.
    list.count = count < MAX_GPUS ? count : MAX_GPUS;
    return list;
}

// The same lines record is reused for every case, so each call must set the count itself rather
// than add to the last result.
TEST(MainMenuGpuLines, OneLinePerCase)
{
    MainMenuGpuLines lines{};
    GpuList notRun{};
    // A value-initialised list has detectionRan false, which yields no lines at all.
    main_menu_gpu_lines(&notRun, &lines);
    EXPECT_EQ(lines.count, 0);

    GpuList none = gpus(0);
    main_menu_gpu_lines(&none, &lines);
    // No GPU gives a single line marked as a warning.
    ASSERT_EQ(lines.count, 1);
    EXPECT_TRUE(lines.warning);
    EXPECT_STREQ(lines.lines[0], "No KAV GPU detected");

    GpuList one = gpus(1);
    main_menu_gpu_lines(&one, &lines);
    ASSERT_EQ(lines.count, 1);
    EXPECT_FALSE(lines.warning);
    // A single GPU is shown on one line with "Device:" and "GFX:" labels and the id prefixed with
    // 0x.
    EXPECT_STREQ(lines.lines[0], "Lumen 800 (Device: 0x7600, GFX: gfx1140)");

    GpuList four = gpus(4);
    main_menu_gpu_lines(&four, &lines);
    // Several GPUs give a summary line plus one indented line each: 1 + 4 = 5.
    ASSERT_EQ(lines.count, 5);
    EXPECT_STREQ(lines.lines[0], "GPUs: 4 detected");
    EXPECT_STREQ(lines.lines[1], "  GPU 1: Lumen 800 (0x7600, gfx1140)");
    EXPECT_STREQ(lines.lines[4], "  GPU 4: Lumen 803 (0x7603, gfx1143)");
}

TEST(MainMenuTables, ShapeOfTheItemTable)
{
    // The count includes the null entry at index 8, which ends both the names and the
    // descriptions.
    EXPECT_EQ(mainMenuItems.count, 9);
    EXPECT_EQ(mainMenuOps[8], nullptr);
    EXPECT_EQ(mainMenuDesc[8], nullptr);
    EXPECT_STREQ(mainMenuOps[MAIN_MENU_INSTALL_INDEX], "< INSTALL >");
    // Entries 1, 4 and 6 are headings or separators that cursor movement steps over.
    for (int index : {1, 4, 6})
        EXPECT_TRUE(is_skippable_item_name(mainMenuOps[index])) << index;
    EXPECT_EQ(mainMenuProperties.subRow, 10);
    EXPECT_EQ(mainMenuProperties.subRows, 8);
}

} // namespace
