// What a terminal resize must leave behind: the screen mode the shell had, every
// menu drawn at its full size, scroll windows put back, and messages not lost.
#include "menus_fixture.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Leaves the uninstall menu through "<DONE>" and opens it again.
bool reopen_uninstall(tui::Terminal &terminal)
{
    if (!menus::move_to_item(terminal, "<DONE>"))
        return false;
    terminal.key(Key::Enter);
    if (!terminal.wait_for_text_gone("Install Locations:") ||
        !menus::wait_text_settled(terminal, "Uninstall Orim") ||
        !menus::move_to_item(terminal, "Uninstall Orim"))
        return false;
    terminal.key(Key::Enter);
    return menus::wait_text_settled(terminal, "Install Locations:");
}

void shrink_and_grow(tui::Terminal &terminal, int rows, int cols)
{
    terminal.resize(rows, cols);
    ASSERT_TRUE(terminal.wait_for_text("Terminal is " + std::to_string(rows) + " rows"));
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.wait_for_text_gone("Terminal is"));
}

// The uninstall list shows 17 rows above its legend; 30 copies make it scroll.
constexpr size_t VISIBLE_PATHS = 17;

struct ShrinkCase {
    const char *name;
    int rows;
    int cols;
    bool whileClosed; // shrunk in "Orim Options" after the menu was shown once
};

// Curses cuts every window down to a terminal too small for it, the item window
// of menus not on screen included; grown back, a menu shows all its items, each
// path whole, whether it was on screen during the shrink or opened later.
TEST(ResizeRestore, UninstallMenuShowsEveryPathWholeAfterATooSmallTerminal)
{
    const ShrinkCase cases[] = {
        {"shown, 80x24", 24, 80, false},
        {"shown, 30x10", 10, 30, false},
        {"opened again, 80x24", 24, 80, true},
    };
    for (const ShrinkCase &shrink : cases) {
        SCOPED_TRACE(shrink.name);
        menus::Kit kit;
        kit.use_kit_script();
        scratch::Folder targets;
        const std::string target = targets.at("stack copies");
        std::vector<std::string> paths;
        for (int n = 0; n < 30; ++n) {
            std::string path =
                target + "/c" + std::to_string(n) + "/orim/core-7.0." + std::to_string(n);
            std::filesystem::create_directories(path);
            paths.push_back(path);
        }
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(menus::open_uninstall(terminal, target));
        if (shrink.whileClosed) {
            ASSERT_TRUE(menus::move_to_item(terminal, "<DONE>"));
            terminal.key(Key::Enter);
            ASSERT_TRUE(terminal.wait_for_text_gone("Install Locations:"));
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Orim"));
            shrink_and_grow(terminal, shrink.rows, shrink.cols);
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Orim"));
            ASSERT_TRUE(menus::move_to_item(terminal, "Uninstall Orim"));
            terminal.key(Key::Enter);
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Install Locations:"));
        } else {
            shrink_and_grow(terminal, shrink.rows, shrink.cols);
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Install Locations:"));
        }
        // More copies than rows: the list shows its first rows, each path whole.
        for (size_t n = 0; n < VISIBLE_PATHS; ++n)
            EXPECT_TRUE(terminal.wait_for_text(paths[n])) << paths[n];
        if (!shrink.whileClosed) {
            // Opened again, it is still whole.
            ASSERT_TRUE(reopen_uninstall(terminal));
            for (size_t n = 0; n < VISIBLE_PATHS; ++n)
                EXPECT_TRUE(terminal.screen_contains(paths[n])) << paths[n];
        }
    }
}

} // namespace
