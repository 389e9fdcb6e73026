// The scroll window over a text file: 24 lines at a time, the line count, and the
// position indicator on terminal row 34 once the file is longer than 24 lines.
#include "scratch.h"
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

namespace
{

using toolkit::WINDOW_COL;
using toolkit::WINDOW_ROW;

// Text rows run from TEXT_ROW to LAST_TEXT_ROW, 23 + 1 = 24 rows, one row lower than the help
// screen's.
constexpr int TEXT_ROW = WINDOW_ROW + 5;
constexpr int TEXT_COL = WINDOW_COL + 1;
constexpr int LAST_TEXT_ROW = TEXT_ROW + 23;
// A fixed terminal row, not counted from WINDOW_ROW.
constexpr int POSITION_ROW = 34;

std::string position(const tui::Terminal &terminal)
{
    // The whole row, empty when no position is shown.
    return terminal.row_text(POSITION_ROW);
}

// The demo must exit with 0 and print its result line, for example "scroll result 0 count 3",
// after leaving curses.
void expect_result(tui::Terminal &terminal, const std::string &result)
{
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find(result), std::string::npos)
        << terminal.output_after_curses();
}

TEST(ScrollWindow, FrameTitleCountHeadingAndControlLine)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("package", 3));
    tui::Terminal terminal(toolkit::demo({"scroll", file, "Required packages:"}));
    ASSERT_TRUE(terminal.wait_for_text("package 03"));
    std::pair<int, int> title = terminal.find_text("Toolkit Scroll Window");
    // The title is centred in the 85-column window: it has 21 characters, so it starts (85 - 21) /
    // 2 = 32 columns in.
    EXPECT_EQ(title, std::make_pair(WINDOW_ROW + 1, WINDOW_COL + (85 - 21) / 2));
    EXPECT_EQ(terminal.cell(title.first, title.second).fg, toolkit::CYAN);
    // The line count sits at the start of the third window row, black on magenta in bold.
    EXPECT_EQ(terminal.find_text("Total 3"), std::make_pair(WINDOW_ROW + 3, WINDOW_COL + 1));
    tui::Cell total = terminal.cell(WINDOW_ROW + 3, WINDOW_COL + 1);
    EXPECT_EQ(total.fg, toolkit::BLACK);
    EXPECT_EQ(total.bg, toolkit::MAGENTA);
    EXPECT_TRUE(total.bold);
    // The heading given on the command line follows on the same row, ten columns in, in magenta.
    EXPECT_EQ(terminal.find_text("Required packages:"),
              std::make_pair(WINDOW_ROW + 3, WINDOW_COL + 10));
    EXPECT_EQ(terminal.cell(WINDOW_ROW + 3, WINDOW_COL + 10).fg, toolkit::MAGENTA);
    EXPECT_EQ(terminal.row_text(35), "<UP/DOWN> To scroll | any other key to exit");
    EXPECT_EQ(terminal.find_text("package 01"), std::make_pair(TEXT_ROW, TEXT_COL));
    terminal.send("q");
    expect_result(terminal, "scroll result 0 count 3");
}

TEST(ScrollWindow, TwentyFourLinesFitWithoutIndicator)
{
    scratch::Folder dir;
    // 24 lines fill the 24 text rows exactly.
    std::string file = dir.write("list", toolkit::numbered_lines("line", 24));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("line 24") == std::make_pair(LAST_TEXT_ROW, TEXT_COL); },
        5000, "line 24 on the last row"));
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Up);
    terminal.settle();
    EXPECT_EQ(terminal.find_text("line 01"), std::make_pair(TEXT_ROW, TEXT_COL));
    EXPECT_EQ(position(terminal), "");
    terminal.send("x");
    expect_result(terminal, "scroll result 0 count 24");
}

// The 25th line is out of sight at first, so the position says so.
TEST(ScrollWindow, TwentyFiveLinesShowThePosition)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("line", 25));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    // The position gives the number of the last line in view, then the total: 24 of 25.
    ASSERT_TRUE(terminal.wait_for_text("<< 24, 25 >>"));
    // The position starts at column 4 of its row.
    EXPECT_EQ(terminal.find_text("<< 24, 25 >>"), std::make_pair(POSITION_ROW, 4));
    EXPECT_EQ(terminal.find_text("line 24"), std::make_pair(LAST_TEXT_ROW, TEXT_COL));
    EXPECT_FALSE(terminal.screen_contains("line 25"));
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("<< 25, 25 >>"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("line 25") == std::make_pair(LAST_TEXT_ROW, TEXT_COL); },
        5000, "line 25 on the last row"));
    EXPECT_EQ(terminal.find_text("line 02"), std::make_pair(TEXT_ROW, TEXT_COL));
    terminal.key(tui::Key::Up);
    ASSERT_TRUE(terminal.wait_for_text("<< 24, 25 >>"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("line 01") == std::make_pair(TEXT_ROW, TEXT_COL); }, 5000,
        "line 01 on top again"));
    terminal.send("x");
    expect_result(terminal, "scroll result 0 count 25");
}

TEST(ScrollWindow, TwentySixLinesShowThePosition)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("line", 26));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("<< 24, 26 >>") == std::make_pair(POSITION_ROW, 4); }, 5000,
        "the position"));
    // The position is drawn black on white in bold.
    tui::Cell cell = terminal.cell(POSITION_ROW, 4);
    EXPECT_EQ(cell.fg, toolkit::BLACK);
    EXPECT_EQ(cell.bg, toolkit::WHITE);
    EXPECT_TRUE(cell.bold);

    terminal.key(tui::Key::Up); // at the top already
    terminal.settle();
    // The row holds four blanks before the position, matching its column 4.
    EXPECT_EQ(position(terminal), "    << 24, 26 >>");

    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("<< 25, 26 >>"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("line 02") == std::make_pair(TEXT_ROW, TEXT_COL); }, 5000,
        "line 02 on top"));
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("<< 26, 26 >>"));
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("line 26") == std::make_pair(LAST_TEXT_ROW, TEXT_COL); },
        5000, "line 26 on the last row"));
    terminal.key(tui::Key::Down); // at the end
    terminal.settle();
    // A Down at the end leaves the position at 26.
    EXPECT_EQ(position(terminal), "    << 26, 26 >>");
    terminal.key(tui::Key::Up);
    ASSERT_TRUE(terminal.wait_for_text("<< 25, 26 >>"));

    // Enter is no arrow, so it ends the window like any other key, and the result is still 0.
    terminal.key(tui::Key::Enter);
    expect_result(terminal, "scroll result 0 count 26");
}

// A resize is no key of the user's: the window stays and still scrolls.
TEST(ScrollWindow, ResizeKeepsTheWindowOpen)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("line", 30));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_for_text("line 24"));
    // The resize comes before the Down, so the key is handled after it.
    terminal.resize(42, 102);
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("line 25"));
    terminal.send("q");
    expect_result(terminal, "scroll result 0 count 30");
}

TEST(ScrollWindow, ATooSmallTerminalGivesTheWindowBackWholeOnceItFits)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("line", 30));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_for_text("line 24"));
    // At 24 by 80 the window does not fit, and the demo asks for a larger terminal.
    terminal.resize(24, 80);
    ASSERT_TRUE(terminal.wait_for_text("Resize it"));
    terminal.resize(40, 100);
    // The whole frame is back at its place: both corners of the bottom row, the
    // right border beside the text and the control line as it was.
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            return terminal.cell(WINDOW_ROW + 29, WINDOW_COL).text == "└" &&
                   terminal.cell(WINDOW_ROW + 29, WINDOW_COL + 84).text == "┘" &&
                   terminal.cell(TEXT_ROW, WINDOW_COL + 84).text == "│" &&
                   terminal.find_text("line 24").first == TEXT_ROW + 23;
        },
        5000, "the scroll window at its own size"));
    // The cell just right of the frame is blank, so nothing of the resize message is left there.
    EXPECT_EQ(terminal.cell(WINDOW_ROW, WINDOW_COL + 85).text, " ");
    EXPECT_EQ(terminal.row_text(35), "<UP/DOWN> To scroll | any other key to exit");
    // The Down that follows is sent only after this wait succeeds.
    ASSERT_TRUE(terminal.wait_for_arrow_keys());
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("line 25"));
    terminal.send("q");
    expect_result(terminal, "scroll result 0 count 30");
}

// Lines longer than the window are cut at its border instead of running into the
// next row, and the rows below show their own lines.
TEST(ScrollWindow, LongLinesAreCutAtTheBorder)
{
    scratch::Folder dir;
    // A line of more than 5000 characters, with a mark at its end that must never appear.
    std::string longLine = "start" + std::string(5000, '-') + "TAILMARK";
    std::string file = dir.write("list", longLine + "\nsecond line\n\tindented\n");
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            // The tab before "indented" moves it 8 columns in, and the border still stands beside
            // the long line.
            return terminal.find_text("second line") == std::make_pair(TEXT_ROW + 1, TEXT_COL) &&
                   terminal.find_text("indented") == std::make_pair(TEXT_ROW + 2, TEXT_COL + 8) &&
                   terminal.cell(TEXT_ROW, WINDOW_COL + 84).text == "│";
        },
        5000, "the page and its frame"));
    EXPECT_EQ(terminal.find_text("start"), std::make_pair(TEXT_ROW, TEXT_COL));
    // The long line fills up to column 83, the last before the border at 84, with its dashes.
    EXPECT_EQ(terminal.cell(TEXT_ROW, WINDOW_COL + 83).text, "-");
    EXPECT_EQ(terminal.cell(TEXT_ROW, WINDOW_COL + 84).text, "│");
    EXPECT_FALSE(terminal.screen_contains("TAILMARK"));
    EXPECT_EQ(terminal.find_text("second line"), std::make_pair(TEXT_ROW + 1, TEXT_COL));
    EXPECT_EQ(terminal.find_text("indented"), std::make_pair(TEXT_ROW + 2, TEXT_COL + 8));
    terminal.send("q");
    // The long line still counts as one line, giving 3 in all.
    expect_result(terminal, "scroll result 0 count 3");
}

TEST(ScrollWindow, MissingFileDrawsNothing)
{
    tui::Terminal terminal(toolkit::demo({"scroll", "/nonexistent/list"}));
    // Both the result and the count are -1 when the file cannot be opened.
    expect_result(terminal, "scroll result -1 count -1");
    // The title never appears in the raw output, so no window was drawn at all.
    EXPECT_EQ(terminal.raw_output().find("Toolkit Scroll Window"), std::string::npos);
}

} // namespace
