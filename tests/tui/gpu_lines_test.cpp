// The main menu's GPU lines as a user sees them: a host with more GPUs than the
// lines show, and a detection script that prints control and invalid bytes.
#include "menus_fixture.h"
#include "pty_terminal.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr int kWindowRow = 4;
constexpr int kWindowCol = 4;
constexpr int kRightBorder = 84;

tui::LaunchOptions options_with_gpus(const std::string &fixture)
{
    tui::LaunchOptions options;
    options.program = tui::build_dir() + "/installer/orim_ui";
    options.env.emplace_back("ORIM_GPU_FIXTURE", fixture);
    return options;
}

using menus::window_text;

bool shows_main_menu(tui::Terminal &terminal)
{
    return terminal.wait_for_text("Orim Runfile Installer") &&
           terminal.wait_for_text("F1 to exit") &&
           terminal.wait_until(
               [&] { return terminal.cell(kWindowRow + 29, kWindowCol + 84).text != " "; }, 5000,
               "the window's frame");
}

// The frame's right edge and what stands beyond it on a window row.
void expect_row_inside_frame(const tui::Terminal &terminal, int row)
{
    const std::string border = terminal.cell(kWindowRow + 20, kWindowCol + kRightBorder).text;
    EXPECT_EQ(terminal.cell(kWindowRow + row, kWindowCol + kRightBorder).text, border)
        << "right border of row " << row;
    for (int c = kWindowCol + kRightBorder + 1; c < terminal.cols(); ++c)
        EXPECT_EQ(terminal.cell(kWindowRow + row, c).text, " ") << "row " << row << " col " << c;
}

TEST(GpuLines, EightGpusShowTheTrueCountTheFirstFourAndHowManyAreNotShown)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-8.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));
    const std::vector<std::string> lines = {
        " GPUs: 8 detected",
        "   GPU 1: Vela X300 (0x7410, gfx1210)",
        "   GPU 2: Vela X320 (0x7412, gfx1212)",
        "   GPU 3: Lumen Pro 9 (0x7530, gfx1130)",
        "   GPU 4: Lumen Pro 7 (0x7531, gfx1131)",
        "   ... and 4 more not shown",
    };
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(window_text(terminal, 4 + static_cast<int>(i)), lines[i]) << "row " << 4 + i;
    EXPECT_EQ(terminal.cell(kWindowRow + 9, kWindowCol + 2).fg, COLOR_MAGENTA);
    // The items keep their rows: the lines end above the first one.
    EXPECT_EQ(terminal.find_text("Pre-Install Configuration").first, kWindowRow + 10);
    EXPECT_FALSE(terminal.screen_contains("Lumen 880"));
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(GpuLines, ControlAndInvalidBytesShowAsOneMarkEachAndStayInsideTheFrame)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-control.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));
    EXPECT_EQ(window_text(terminal, 4), " GPUs: 2 detected");
    // Each control byte (ESC included) and each byte that starts no character
    // is one '?'; the line is cut at the frame, so the device id runs into it.
    EXPECT_EQ(window_text(terminal, 5),
              "   GPU 1: Vela X300 ?[1m?????????????????? rev ???????? board A1 long name tail "
              "(0x");
    EXPECT_EQ(window_text(terminal, 6), "   GPU 2: Lumen ??? Pro 9 (0x7530, gfx1130)");
    for (int row = 4; row <= 9; ++row)
        expect_row_inside_frame(terminal, row);
    EXPECT_EQ(window_text(terminal, 7), "");
    EXPECT_EQ(terminal.find_text("Pre-Install Configuration").first, kWindowRow + 10);
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

} // namespace
