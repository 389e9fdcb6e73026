// A long text in a scroll window or a help screen is read by pages and ends:
// PgDn, PgUp, End and Home move as far as they say, never past either end, and
// every other key still leaves.
#include "scratch.h"
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using toolkit::WINDOW_COL;
using toolkit::WINDOW_ROW;

// The keys as an xterm sends them with the keypad in application mode.
const char *const PAGE_UP = "\x1b[5~";
const char *const PAGE_DOWN = "\x1b[6~";
const char *const HOME = "\x1bOH";
const char *const END = "\x1bOF";

constexpr int POSITION_ROW = 34;

// "item N" without leading zeros, one per line.
std::string items(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "item " + std::to_string(i) + "\n";
    return text;
}

struct PageStep {
    const char *key;
    const char *position; // the scroll window's "<< last, total >>"
    int firstShown;       // the item on the first text row
};

// 20,000 lines, 24 a page: the last page shows items 19,977 to 20,000.
const PageStep windowSteps[] = {
    {PAGE_DOWN, "<< 48, 20000 >>", 25},
    {PAGE_DOWN, "<< 72, 20000 >>", 49},
    {PAGE_UP, "<< 48, 20000 >>", 25},
    {END, "<< 20000, 20000 >>", 19977},
    {PAGE_DOWN, "<< 20000, 20000 >>", 19977},
    {PAGE_UP, "<< 19976, 20000 >>", 19953},
    {HOME, "<< 24, 20000 >>", 1},
    {PAGE_UP, "<< 24, 20000 >>", 1},
};

TEST(ScrollPagingKeys, ScrollWindowReadsTwentyThousandLinesByPages)
{
    scratch::Folder dir;
    std::string file = dir.write("list", items(20000));
    tui::Terminal terminal(toolkit::demo({"scroll", file}));
    ASSERT_TRUE(terminal.wait_for_text("<< 24, 20000 >>"));
    for (const PageStep &step : windowSteps) {
        SCOPED_TRACE(step.position);
        terminal.send(step.key);
        std::string first = "item " + std::to_string(step.firstShown);
        ASSERT_TRUE(terminal.wait_until(
            [&] {
                return terminal.row_text(POSITION_ROW) == std::string("    ") + step.position &&
                       toolkit::cells(terminal, WINDOW_ROW + 5, WINDOW_COL + 1, 12) ==
                           first + std::string(12 - first.size(), ' ');
            },
            5000, step.position));
    }
    // Any other key leaves, as before.
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("scroll result 0 count 20000"), std::string::npos)
        << terminal.output_after_curses();
}

std::string help_marker(const tui::Terminal &terminal)
{
    return toolkit::cells(terminal, WINDOW_ROW + 28, WINDOW_COL + 77, 6);
}

std::string help_first_row(const tui::Terminal &terminal)
{
    return toolkit::cells(terminal, WINDOW_ROW + 4, WINDOW_COL + 1, 10);
}

// A help text of 100 lines, 22 a page: End shows lines 79 to 100.
TEST(ScrollPagingKeys, HelpScreenTakesTheSameKeys)
{
    scratch::Folder dir;
    std::string help = dir.write("help", items(100));
    tui::Terminal terminal(toolkit::demo({"help", help}));
    ASSERT_TRUE(terminal.wait_for_text("Show a form"));
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Toolkit Demo Help"));
    ASSERT_TRUE(terminal.wait_until([&] { return help_first_row(terminal) == "item 1    "; }));

    const struct {
        const char *key;
        const char *first;
        const char *marker;
    } steps[] = {
        {PAGE_DOWN, "item 23   ", " MORE "}, {END, "item 79   ", "  UP  "},
        {PAGE_DOWN, "item 79   ", "  UP  "}, {PAGE_UP, "item 57   ", " MORE "},
        {HOME, "item 1    ", " DOWN "},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.first);
        terminal.send(step.key);
        ASSERT_TRUE(terminal.wait_until(
            [&] {
                return help_first_row(terminal) == step.first &&
                       help_marker(terminal) == step.marker;
            },
            5000, step.first));
    }
    terminal.key(tui::Key::Enter); // any other key returns to the menu
    ASSERT_TRUE(terminal.wait_for_text_gone("Toolkit Demo Help"));
}

} // namespace
