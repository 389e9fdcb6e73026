/*
 * Checks the pty harness against the small curses probe, which draws a red bold "probe ready",
 * echoes key codes and exits with status 3 on "q". Each test starts the probe in a 24x80 terminal,
 * waits for its first drawing, then drives it with keys, a resize or the silent "b"/"c" commands.
 * It then reads back cells, screen text or the output printed after curses ends.
 */
#include "pty_terminal.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{

tui::LaunchOptions probe_options()
{
    tui::LaunchOptions options;
    options.program = tui::build_dir() + "/tests/tui/harness_probe";
    // The probe prints its size as "size 24x80", which the resize test waits for before changing
    // it.
    options.rows = 24;
    options.cols = 80;
    return options;
}

TEST(PtyHarness, ReadsTextColourAndAttributesPerCell)
{
    tui::Terminal terminal(probe_options());
    ASSERT_TRUE(terminal.wait_for_text("probe ready"));
    EXPECT_EQ(terminal.find_text("probe ready"), std::make_pair(2, 5));
    tui::Cell cell = terminal.cell(2, 5);
    EXPECT_EQ(cell.text, "p");
    EXPECT_EQ(cell.fg, COLOR_RED);
    EXPECT_EQ(cell.bg, COLOR_BLACK);
    EXPECT_TRUE(cell.bold);
    // Row 3 is drawn after attroff, so it is neither bold nor red.
    EXPECT_FALSE(terminal.cell(3, 5).bold);
    EXPECT_NE(terminal.cell(3, 5).fg, COLOR_RED);
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 3);
}

TEST(PtyHarness, KeysArriveAsCursesKeyCodes)
{
    tui::Terminal terminal(probe_options());
    ASSERT_TRUE(terminal.wait_for_text("probe ready"));
    const tui::Key keys[] = {tui::Key::Up,    tui::Key::Down,      tui::Key::F1,
                             tui::Key::Enter, tui::Key::Backspace, tui::Key::CtrlD,
                             tui::Key::Space, tui::Key::Delete};
    for (tui::Key key : keys)
        terminal.key(key);
    // Enter, Ctrl-D and Space come back as plain byte values 10, 4 and 32; the others come back as
    // curses key codes from keypad mode.
    std::string expected = std::to_string(KEY_UP) + " " + std::to_string(KEY_DOWN) + " " +
                           std::to_string(KEY_F(1)) + " 10 " + std::to_string(KEY_BACKSPACE) +
                           " 4 32 " + std::to_string(KEY_DC) + " ";
    ASSERT_TRUE(terminal.wait_for_text("keys: " + expected));
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 3);
    // After endwin the probe prints the same keys again, so the text after curses must hold them
    // too.
    EXPECT_NE(terminal.output_after_curses().find("probe keys: " + expected), std::string::npos)
        << terminal.output_after_curses();
}

TEST(PtyHarness, ResizeReachesTheProgram)
{
    tui::Terminal terminal(probe_options());
    ASSERT_TRUE(terminal.wait_for_text("size 24x80"));
    terminal.resize(30, 90);
    EXPECT_TRUE(terminal.wait_for_text("size 30x90"));
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 3);
}

// settle() stands for "the key has had its effect": a program that computes
// silently before it draws, on its own or through a child, is waited for.
TEST(PtyHarness, SettleWaitsForARedrawThatComesAfterASilentComputation)
{
    tui::Terminal terminal(probe_options());
    ASSERT_TRUE(terminal.wait_for_text("probe ready"));
    for (const char *answer : {"busy done", "child done"}) {
        SCOPED_TRACE(answer);
        terminal.send(answer[0] == 'b' ? "b" : "c");
        // Each command computes for 400 ms with no output before it draws, so settle must wait
        // through that silence.
        terminal.settle(5000);
        EXPECT_TRUE(terminal.screen_contains(answer));
    }
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 3);
}

TEST(PtyHarness, RunsInATemporaryCopyOfTheKit)
{
    std::string workdir;
    {
        tui::Terminal terminal(probe_options());
        workdir = terminal.workdir();
        EXPECT_NE(workdir.find("orim-kit."), std::string::npos);
        EXPECT_EQ(access((workdir + "/VERSION").c_str(), F_OK), 0);
        ASSERT_TRUE(terminal.wait_for_text("probe ready"));
    }
    // Destroying the Terminal at the end of the block must remove its temporary kit folder.
    EXPECT_NE(access(workdir.c_str(), F_OK), 0) << "temporary kit left behind";
}

} // namespace
