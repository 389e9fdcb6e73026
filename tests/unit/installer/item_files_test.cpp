// Item and description files of the menus that load their items from the kit.
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Table = char[ITEM_FILE_ROWS][ITEM_FILE_COLS];

std::string numbered_lines(int count, const char *prefix = "item ")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += prefix + std::to_string(i) + "\n";
    return text;
}

TEST(ItemFile, SixtyFiveLinesLoadAndSixtySixFail)
{
    scratch::Folder dir;
    static Table table;
    std::string full = dir.write("full", numbered_lines(65));
    EXPECT_EQ(read_file_for_items(full.c_str(), table), 65);
    EXPECT_STREQ(table[64], "item 64");

    std::string over = dir.write("over", numbered_lines(66));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_file_for_items(over.c_str(), table), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: Exceeded maximum number of lines (65).\n");
}

TEST(ItemFile, BlankLinesDoNotCount)
{
    scratch::Folder dir;
    static Table table;
    // 65 entries with blank lines between them still load.
    std::string path = dir.write("blanks", "\n\n" + numbered_lines(65, "\nentry ") + "\n\n");
    EXPECT_EQ(read_file_for_items(path.c_str(), table), 65);
    EXPECT_STREQ(table[0], "entry 0");
}

TEST(ItemFile, LongLinesAreCutAt78AndTheNextLineReadNormally)
{
    scratch::Folder dir;
    static Table table;
    std::string path = dir.write("long", std::string(100, 'a') + "\n" + std::string(78, 'b') +
                                             "\n" + std::string(77, 'c') + "\nnext\n");
    ASSERT_EQ(read_file_for_items(path.c_str(), table), 4);
    EXPECT_EQ(std::string(table[0]), std::string(78, 'a'));
    EXPECT_EQ(std::string(table[1]), std::string(78, 'b'));
    EXPECT_EQ(std::string(table[2]), std::string(77, 'c'));
    EXPECT_STREQ(table[3], "next");
}

TEST(ItemFile, LastLineWithoutLineEnd)
{
    scratch::Folder dir;
    static Table table;
    std::string path = dir.write("last", "Vela X300 (gfx1210)\nAll supported devices (all)");
    ASSERT_EQ(read_file_for_items(path.c_str(), table), 2);
    EXPECT_STREQ(table[1], "All supported devices (all)");
}

TEST(ItemFile, MissingFileFails)
{
    static Table table;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_file_for_items("/nonexistent/items", table), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Error: failed to open file /nonexistent/items");
}

TEST(ItemFiles, MatchingFilesGiveTheirCount)
{
    scratch::Folder dir;
    static Table items, descs;
    std::string itemPath = dir.write("items", "a\nb\n\nc\n");
    std::string descPath = dir.write("descs", "A\n\nB\nC");
    EXPECT_EQ(read_menu_items_from_files(itemPath.c_str(), descPath.c_str(), items, descs), 3);
    EXPECT_STREQ(descs[2], "C");
}

TEST(ItemFiles, EmptyFilesGiveZero)
{
    scratch::Folder dir;
    static Table items, descs;
    std::string itemPath = dir.write("items", "\n");
    std::string descPath = dir.write("descs", "");
    EXPECT_EQ(read_menu_items_from_files(itemPath.c_str(), descPath.c_str(), items, descs), 0);
}

TEST(ItemFilesDeathTest, FailuresEndTheProgramWithTheirMessage)
{
    scratch::Folder dir;
    static Table items, descs;
    std::string three = dir.write("three", "a\nb\nc\n");
    std::string two = dir.write("two", "A\nB\n");
    std::string tooMany = dir.write("many", numbered_lines(66));
    const struct {
        std::string itemPath;
        std::string descPath;
        const char *message;
    } cases[] = {
        {three, two, "Item count mismatch: items and descriptions files have different counts\n"},
        {dir.path() + "/absent", two, "Failed to read menu items file.\n"},
        {tooMany, two, "Failed to read menu items file.\n"},
        {three, dir.path() + "/absent", "Failed to read menu item descriptions file.\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            read_menu_items_from_files(c.itemPath.c_str(), c.descPath.c_str(), items, descs),
            ::testing::ExitedWithCode(1), c.message)
            << c.itemPath << " / " << c.descPath;
    }
}

} // namespace
