// The progress bar: its cells for a percentage, the number form, and the sweep
// while a child process runs.
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

namespace
{

constexpr int BAR_ROW = 30 + 2; // the bar window stands at terminal row 30, column 5
constexpr int BAR_COL = 5 + 1;

// 80 cells from the bar's first column: the bracketed bar or, with the number, the number in place
// of its start.
std::string bar(const tui::Terminal &terminal)
{
    return toolkit::cells(terminal, BAR_ROW, BAR_COL, 80);
}

TEST(ProgressBar, CellsAndNumberForPercentages)
{
    struct Case {
        int percent;
        bool number;
        std::string shown;
    };
    // 78 cells lie between the brackets; 50% fills 39 of them, 100% all 78, and 1% none, since 78
    // × 1 / 100 rounds down to 0. The number form writes " 50%" over the "[" and the first three
    // cells, leaving 36 of the 39 "#" in view; at 5% the three filled cells are all under "  5%".
    const Case cases[] = {
        {50, false, "[" + std::string(39, '#') + std::string(39, ' ') + "]"},
        {100, false, "[" + std::string(78, '#') + "]"},
        {1, false, "[" + std::string(78, ' ') + "]"},
        {50, true, " 50%" + std::string(36, '#') + std::string(39, ' ') + "]"},
        {5, true, "  5%" + std::string(78 - 3, ' ') + "]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << (c.number ? " with number" : ""));
        tui::Terminal terminal(
            toolkit::demo({"bar", std::to_string(c.percent), c.number ? "1" : "0"}));
        ASSERT_TRUE(terminal.wait_for_text("bar drawn, press a key"));
        // The extra settle lets a late redraw arrive before the cells are read.
        terminal.settle(100);
        EXPECT_EQ(bar(terminal), c.shown);
        terminal.send("q");
        EXPECT_EQ(terminal.wait_exit(), 0);
    }
}

TEST(ProgressBar, SweepsWhileTheChildRunsThenGivesItsStatus)
{
    // The last argument is the exit status the child ends with, as the awaited "child status 3"
    // shows.
    tui::Terminal terminal(toolkit::demo({"wait", "1500", "3"}));
    // "##" anywhere in the row shows the bar moving while the child still runs.
    ASSERT_TRUE(terminal.wait_until([&] { return bar(terminal).find("##") != std::string::npos; },
                                    5000, "the bar fills"));
    // Without the number form the bar starts with its bracket.
    EXPECT_EQ(bar(terminal).front(), '[');
    ASSERT_TRUE(terminal.wait_for_text("child status 3, press a key", 10000));
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("child status 3"), std::string::npos);
}

TEST(ProgressBar, ChildKilledByASignalIsNotASuccess)
{
    tui::Terminal terminal(toolkit::demo({"wait", "100", "-9"}));
    // A child told to end with -9 is reported as 137, that is 128 + 9, and not as 0.
    ASSERT_TRUE(terminal.wait_for_text("child status 137, press a key", 10000));
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(ProgressBar, ChildThatHasEndedGivesItsStatusAtOnce)
{
    tui::Terminal terminal(toolkit::demo({"wait-ended", "5"}));
    ASSERT_TRUE(terminal.wait_for_text("child status 5, press a key"));
    terminal.settle(100);
    // All 80 cells stay blank because the child had already ended, so there was nothing to wait
    // for.
    EXPECT_EQ(bar(terminal), std::string(80, ' ')) << "the bar must not be drawn";
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("child status 5"), std::string::npos);
}

} // namespace
