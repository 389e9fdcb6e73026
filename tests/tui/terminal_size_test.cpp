// The terminal as it may be when the installer runs: smaller than the window at
// start, made smaller during a session, or without cursor movement at all.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using menus::press;
using tui::Key;

constexpr const char *kTitle = "Orim Runfile Installer";
constexpr const char *kPreTitle = "Pre-Install Configuration";
constexpr const char *kPreControl = "<DONE> to exit : Enter key to select or toggle";

tui::LaunchOptions at_size(const menus::Kit &kit, int rows, int cols)
{
    tui::LaunchOptions options = kit.options();
    options.rows = rows;
    options.cols = cols;
    return options;
}

bool arrow_keys_ready(tui::Terminal &terminal)
{
    return terminal.wait_for_arrow_keys();
}

// The notice rows as the terminal shows them, from row 0.
bool shows_notice(tui::Terminal &terminal, const std::vector<std::string> &rows)
{
    return terminal.wait_until(
        [&] {
            for (size_t i = 0; i < rows.size(); ++i) {
                if (terminal.row_text(static_cast<int>(i)) != rows[i])
                    return false;
            }
            return true;
        },
        5000, rows.front().c_str());
}

const std::vector<std::string> kNotice24x80 = {
    "Terminal is 24 rows by 80 columns; orim_ui needs 36 by 89. Resize it, or press",
    "F1 to exit."};

struct StartSize {
    int rows;
    int cols;
    std::vector<std::string> notice;
};

// The whole notice, F1 hint included, at the usual 80 by 24 and down to 40 by 10.
TEST(TerminalSizeNotice, IsWholeAtStartUpAndF1Leaves)
{
    const StartSize sizes[] = {
        {24, 80, kNotice24x80},
        {10,
         40,
         {"Terminal is 10 rows by 40 columns;", "orim_ui needs 36 by 89. Resize it, or",
          "press F1 to exit."}},
    };
    for (const StartSize &size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.cols));
        menus::Kit kit;
        tui::Terminal terminal(at_size(kit, size.rows, size.cols));
        ASSERT_TRUE(shows_notice(terminal, size.notice));
        EXPECT_EQ(terminal.row_text(static_cast<int>(size.notice.size())), "");
        EXPECT_FALSE(terminal.screen_contains(kTitle));
        terminal.key(Key::F1);
        EXPECT_EQ(terminal.wait_exit(), 0);
    }
}

bool shows_pre_menu(tui::Terminal &terminal)
{
    return terminal.wait_for_text(kPreTitle) &&
           terminal.wait_until([&] { return terminal.row_text(35) == kPreControl; }, 5000,
                               "the pre-install control line") &&
           terminal.wait_for_text("<DONE>");
}

// Shrunk in a submenu: the notice instead of a clipped window; grown back: the
// submenu is drawn whole again, with its control line and the highlight where it
// was, and keys work as before.
TEST(TerminalSizeNotice, ShrinkInASubmenuShowsTheNoticeUntilItFitsAgain)
{
    menus::Kit kit;
    tui::Terminal terminal(at_size(kit, 40, 100));
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    terminal.key(Key::Enter);
    ASSERT_TRUE(shows_pre_menu(terminal));
    press(terminal, Key::Down); // Orim -> Driver
    ASSERT_TRUE(terminal.wait_for_text("> Driver"));

    terminal.resize(24, 80);
    ASSERT_TRUE(shows_notice(terminal, kNotice24x80));
    EXPECT_FALSE(terminal.screen_contains(kPreTitle));
    EXPECT_FALSE(terminal.screen_contains("Settings:"));

    terminal.resize(30, 88); // still too small: the notice follows the size
    ASSERT_TRUE(shows_notice(
        terminal, {"Terminal is 30 rows by 88 columns; orim_ui needs 36 by 89. Resize it, or "
                   "press F1 to",
                   "exit."}));

    terminal.resize(40, 100);
    ASSERT_TRUE(shows_pre_menu(terminal));
    ASSERT_TRUE(terminal.wait_for_text("> Driver"));
    EXPECT_TRUE(terminal.wait_for_text_gone("Terminal is"));
    ASSERT_TRUE(arrow_keys_ready(terminal));
    press(terminal, Key::Down);
    EXPECT_TRUE(terminal.wait_for_text("> Graphics"));
    press(terminal, Key::Down, 5); // past the actions to "<DONE>"
    ASSERT_TRUE(terminal.wait_for_text("> <DONE>"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(35) == "F1 to exit"; }, 5000,
                                    "the main menu's control line"));
    terminal.key(Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

// The main menu and the help screen come back the same way.
TEST(TerminalSizeNotice, ShrinkInTheMainMenuAndTheHelpScreen)
{
    menus::Kit kit;
    tui::Terminal terminal(at_size(kit, 40, 100));
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    terminal.resize(24, 80);
    ASSERT_TRUE(shows_notice(terminal, kNotice24x80));
    EXPECT_FALSE(terminal.screen_contains(kTitle));
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.wait_for_text(kTitle));
    ASSERT_TRUE(terminal.wait_until([&] { return terminal.row_text(35) == "F1 to exit"; }, 5000,
                                    "the main menu's control line"));

    terminal.key(Key::Enter);
    ASSERT_TRUE(shows_pre_menu(terminal));
    ASSERT_TRUE(arrow_keys_ready(terminal));
    press(terminal, Key::Down, 6); // past the greyed actions to "<HELP>"
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Pre-Install Configuration Help"));
    terminal.resize(10, 40);
    ASSERT_TRUE(shows_notice(terminal, {"Terminal is 10 rows by 40 columns;"}));
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.wait_for_text("Pre-Install Configuration Help"));
    EXPECT_TRUE(terminal.wait_until(
        [&] {
            return terminal.row_text(35) ==
                   "Press the Up/Down arrows keys to scroll : Press any key to exit this menu.";
        },
        5000, "the help screen's control line"));
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_text_gone("Pre-Install Configuration Help"));
    ASSERT_TRUE(shows_pre_menu(terminal));
}

// F1 on the notice ends the installer from any menu, as it does at start-up:
// status 0 and the installer script never runs.
TEST(TerminalSizeNotice, F1OnTheNoticeInASubmenuLeavesWithStatusZero)
{
    menus::Kit kit;
    tui::Terminal terminal(at_size(kit, 40, 100));
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    terminal.key(Key::Enter);
    ASSERT_TRUE(shows_pre_menu(terminal));
    terminal.resize(24, 80);
    ASSERT_TRUE(shows_notice(terminal, kNotice24x80));
    terminal.key(Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_TRUE(kit.calls().empty());
    std::string after = terminal.output_after_curses();
    // Only the session log's path is said on the plain terminal.
    size_t first = after.find_first_not_of(" \r\n");
    size_t last = after.find_last_not_of(" \r\n");
    ASSERT_NE(first, std::string::npos) << after;
    EXPECT_EQ(after.substr(first, last + 1 - first),
              "Session log: " + kit.path() + "/logs/orim_ui.log")
        << after;
}

// A terminal that cannot place the cursor is refused before curses starts; one
// this host has no entry for is named unknown, with a type to use instead.
TEST(TerminalCapability, TerminalWithoutCursorMovementIsRefused)
{
    const struct {
        const char *term;
        std::string refusal;
    } cases[] = {
        {"dumb", "ERROR: orim_ui needs a terminal with cursor movement (TERM=dumb). Exiting."},
        {"no-such-terminal", "ERROR: the terminal type TERM=no-such-terminal is unknown on this "
                             "host (no terminfo entry). Start orim_ui with TERM=xterm-256color. "
                             "Exiting."},
    };
    for (const auto &[term, refusal] : cases) {
        SCOPED_TRACE(term);
        menus::Kit kit;
        tui::LaunchOptions options = kit.options();
        options.env.emplace_back("TERM", term);
        tui::Terminal terminal(options);
        EXPECT_EQ(terminal.wait_exit(), 1);
        const std::string &output = terminal.raw_output();
        EXPECT_NE(output.find(refusal), std::string::npos) << output;
        EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "curses started";
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

} // namespace
