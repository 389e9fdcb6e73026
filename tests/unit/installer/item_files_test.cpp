// Item and description files of the menus that load their items from the kit.
#include "offline_config.h"
#include "scratch.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Table = char[ITEM_FILE_ROWS][ITEM_FILE_COLS];

// For example, count 2 gives "item 0\nitem 1\n". The prefix "\nentry " puts a blank line before
// each entry.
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
    // 65 lines exactly fill the table, so the last entry lands at index 64.
    std::string full = dir.write("full", numbered_lines(65));
    EXPECT_EQ(read_file_for_items(full.c_str(), table), 65);
    EXPECT_STREQ(table[64], "item 64");

    // The 66th entry stands on line 67 behind a blank line; nothing is printed,
    // curses may be on the screen.
    std::string over = dir.write("over", "\n" + numbered_lines(66));
    ItemFileError error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_file_for_items(over.c_str(), table, &error), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(std::string(error.text), over + ": line 67: more than 65 items");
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
    // The 100 a's are cut to 78, and the count of 4 shows their 22-character rest is dropped
    // instead of becoming its own entry. The lines of 78 and 77 characters are kept whole.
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

TEST(ItemFile, MissingFileFailsWithTheReason)
{
    static Table table;
    ItemFileError error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_file_for_items("/nonexistent/items", table, &error), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The reason is the file path followed by the system's text for the open error; stderr stays
    // empty because the caller gets the text instead.
    EXPECT_STREQ(error.text, "/nonexistent/items: No such file or directory");
    // Without a place for the reason the answer is the same.
    EXPECT_EQ(read_file_for_items("/nonexistent/items", table), -1);
}

// Curses cannot show these bytes in an item and would refuse the whole menu
// without a word on where; the file and the line are named instead.
TEST(ItemFile, ControlCharactersAreRefusedWithFileAndLine)
{
    scratch::Folder dir;
    static Table table;
    const struct {
        const char *name;
        std::string content;
        std::string reason;
    } cases[] = {
        {"a tab on line 12 behind blank lines", numbered_lines(9) + "\n\nVela\tX300 (gfx1210)\n",
         ": line 12: a tab is not allowed in an item"},
        {"a carriage return inside an entry", "a\rb\r\n",
         ": line 1: a control character (byte 0x0D) is not allowed in an item"},
        {"an escape", "ok\nbad \x1b[31m\n",
         ": line 2: a control character (byte 0x1B) is not allowed in an item"},
        {"a delete byte", "x\x7f\n",
         ": line 1: a control character (byte 0x7F) is not allowed in an item"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.write("items", c.content);
        ItemFileError error;
        EXPECT_EQ(read_file_for_items(path.c_str(), table, &error), -1);
        EXPECT_EQ(std::string(error.text), path + c.reason);
    }
    // Past the 78 characters an entry keeps, the rest of the line is not looked at.
    std::string path = dir.write("items", std::string(78, 'a') + "\tcut\n");
    EXPECT_EQ(read_file_for_items(path.c_str(), table), 1);
}

TEST(ItemFiles, MatchingFilesGiveTheirCount)
{
    scratch::Folder dir;
    static Table items, descs;
    // Blank lines are skipped in both files, and the description file's last line has no line end;
    // each file has 3 entries, so the call gives 3.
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
    // A file with only a blank line and an empty file both have zero entries, so the counts match
    // and the result is 0.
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
    std::string tab = dir.write("tab", "A\n\tB\n");
    const struct {
        std::string itemPath;
        std::string descPath;
        std::string message;
    } cases[] = {
        {three, two, "ERROR: " + three + " lists 3 items but " + two + " describes 2. Exiting.\n"},
        {dir.path() + "/absent", two,
         "ERROR: " + dir.path() + "/absent: No such file or directory. Exiting.\n"},
        {tooMany, two, "ERROR: " + tooMany + ": line 66: more than 65 items. Exiting.\n"},
        {three, dir.path() + "/absent",
         "ERROR: " + dir.path() + "/absent: No such file or directory. Exiting.\n"},
        {three, tab, "ERROR: " + tab + ": line 2: a tab is not allowed in an item. Exiting.\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EXIT(
            read_menu_items_from_files(c.itemPath.c_str(), c.descPath.c_str(), items, descs),
            ::testing::ExitedWithCode(1), "^" + c.message + "$")
            << c.itemPath << " / " << c.descPath;
    }
}

} // namespace
