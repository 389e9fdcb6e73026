// What a terminal resize must leave behind: the screen mode the shell had, every
// menu drawn at its full size, scroll windows put back, and messages not lost.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using menus::press;
using tui::Key;

constexpr const char *kTitle = "Orim Runfile Installer";

// Starts the installer from a shell line that first prints a marker, so the
// screen the shell had is there to compare against once the installer ends.
tui::LaunchOptions after_shell_output(const menus::Kit &kit, int rows, int cols)
{
    tui::LaunchOptions options = kit.options();
    options.rows = rows;
    options.cols = cols;
    options.program = "/bin/sh";
    options.args = {"-c", "echo BEFORE; exec " + menus::orim_ui()};
    return options;
}

// Started too small, grown to fit, left with F1 from the main menu: the shell's
// screen comes back as it was, with nothing of the menus on it. Terminals keep the
// shell's screen at the size it had when the installer entered its own screen;
// grown since, some put it back under what the menus drew outside that size. So
// the installer must have entered its screen anew at the size it leaves at.
TEST(ResizeRestore, StartUpNoticeThenF1LeavesTheShellScreenUntouched)
{
    menus::Kit kit;
    tui::Terminal terminal(after_shell_output(kit, 24, 80));
    ASSERT_TRUE(terminal.wait_for_text("Terminal is 24 rows by 80 columns"));
    size_t beforeResize = terminal.raw_output().size();
    terminal.resize(36, 89);
    ASSERT_TRUE(terminal.wait_for_text(kTitle));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(35) == "F1 to exit"; }, 5000,
                                    "the main menu's control line"));
    terminal.key(Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_FALSE(terminal.on_alternate_screen());
    EXPECT_EQ(terminal.row_text(0), "BEFORE");
    EXPECT_FALSE(terminal.screen_contains("Pre-Install"));
    EXPECT_FALSE(terminal.screen_contains("│"));
    const std::string &raw = terminal.raw_output();
    size_t left = raw.find("\x1b[?1049l", beforeResize);
    size_t entered = left == std::string::npos ? left : raw.find("\x1b[?1049h", left);
    EXPECT_NE(entered, std::string::npos) << "the screen mode was not entered anew at 36x89";
    EXPECT_LT(entered, raw.find(kTitle, beforeResize)) << "the menu was drawn before it";
}

} // namespace
