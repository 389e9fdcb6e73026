// The kit's script run from the pre-install and driver menus, as a user sees it
// when the run does not go smoothly: a script that writes to standard error, a
// list run that fails, a terminal resized or keys typed while a run is under
// way, and a visible run that fails and leaves its reasons on the plain terminal.
#include "outside_run_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using menus::Kit;
using tui::Key;

const char *SCRIPT_ERROR = "stand-in: the package mirror cannot be reached";
const char *ERRORS_FILE = "logs/deps-validate-errors.log";
const char *ENTER_PROMPT = "Press Enter to return to the installer.";

std::string numbered_packages(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "package-" + std::to_string(i) + "\n";
    return text;
}

// What the script writes to standard error never reaches the terminal behind
// curses' back: it is kept in the log folder and, when the run fails, shown in a
// window of its own before the message line gives the exit status.
TEST(OutsideRun, ValidateErrorsAreKeptAndShownOnlyAfterAFailure)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the run fails" : "the run succeeds");
        Kit kit;
        outside_run::use_gated_script(kit);
        kit.write("errors.txt", std::string(SCRIPT_ERROR) + "\n");
        if (fails)
            kit.write("validate_status", "2\n");
        else
            kit.write("deps_missing.txt", "libdrm2\n");
        kit.write("go", "");
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(outside_run::open_pre_menu(terminal));
        outside_run::choose(terminal, true, false, false);
        terminal.key(Key::Down);
        terminal.key(Key::Enter);

        if (fails) {
            ASSERT_TRUE(terminal.wait_for_text(std::string("Errors, kept in ") + ERRORS_FILE));
            // Inside the window, on its first text row, and nowhere else.
            ASSERT_TRUE(terminal.wait_for_text(SCRIPT_ERROR));
            EXPECT_EQ(terminal.find_text(SCRIPT_ERROR),
                      std::make_pair(menus::row(5), menus::col(1)));
            terminal.key(Key::Right);
            ASSERT_TRUE(menus::wait_message(
                terminal, "ERROR: Failed to validate dependencies. Exit status 2."));
            EXPECT_FALSE(terminal.screen_contains(SCRIPT_ERROR));
        } else {
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Missing:"));
            terminal.key(Key::Right);
            ASSERT_TRUE(
                menus::wait_message(terminal, "WARNING: 1 Dependencies missing. deps_list.txt"));
            // Not one byte of it went to the terminal.
            EXPECT_EQ(terminal.raw_output().find(SCRIPT_ERROR), std::string::npos);
        }
        EXPECT_TRUE(terminal.screen_contains("Settings:"));
        ASSERT_TRUE(kit.exists(ERRORS_FILE));
        std::ifstream kept(kit.path() + "/" + ERRORS_FILE);
        std::string line;
        std::getline(kept, line);
        EXPECT_EQ(line, SCRIPT_ERROR);
    }
}

TEST(OutsideRun, QuietValidateLeavesNoEmptyErrorLog)
{
    Kit kit;
    outside_run::use_gated_script(kit);
    kit.write("go", "");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(outside_run::open_pre_menu(terminal));
    outside_run::choose(terminal, true, false, false);
    terminal.key(Key::Down);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return menus::text_at(terminal, 3, 1) == "All dependencies installed."; }));
    EXPECT_FALSE(kit.exists(ERRORS_FILE));
    terminal.key(Key::Right);
    ASSERT_TRUE(menus::wait_message(terminal, "All dependencies installed."));
}

struct DisplayFailure {
    const char *name;
    const char *status; // what the list run exits with
    const char *message;
};

const DisplayFailure displayFailures[] = {
    {"exit status 3", "3\n", "ERROR: Failed to list dependencies. Exit status 3."},
    {"exit status 127", "127\n", "ERROR: Failed to list dependencies. Exit status 127."},
};

// A failed list run wrote no list: no count and no "written" claim, the status instead.
TEST(OutsideRun, FailedDisplayNamesTheExitStatus)
{
    for (const DisplayFailure &c : displayFailures) {
        SCOPED_TRACE(c.name);
        Kit kit;
        outside_run::use_gated_script(kit);
        kit.write("list_status", c.status);
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(outside_run::open_pre_menu(terminal));
        outside_run::choose(terminal, false, false, true);
        terminal.key(Key::Enter);
        ASSERT_TRUE(menus::wait_message(terminal, c.message));
        EXPECT_FALSE(terminal.screen_contains("written"));
        EXPECT_FALSE(terminal.screen_contains("Total"));
        EXPECT_EQ(menus::text_at(terminal, 7, 5), "File:");
        EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=list][graphics]"});
    }
}

// A resize during the run and one while the list is shown are not keys: the list
// stays, is drawn again and still scrolls.
TEST(OutsideRun, ResizeDuringValidateKeepsTheListOpen)
{
    Kit kit;
    outside_run::use_gated_script(kit);
    kit.write("deps_missing.txt", numbered_packages(30));
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(outside_run::start_validate(terminal));
    terminal.resize(42, 102);
    kit.write("go", "");
    ASSERT_TRUE(terminal.wait_for_text("Missing:"));
    ASSERT_TRUE(terminal.wait_for_text("<< 24, 30 >>"));
    terminal.key(Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("<< 25, 30 >>"));

    terminal.resize(44, 104);
    terminal.key(Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("<< 26, 30 >>"));
    EXPECT_TRUE(terminal.screen_contains("Total 30"));
    EXPECT_TRUE(terminal.screen_contains("package-26"));
    EXPECT_TRUE(terminal.screen_contains("<UP/DOWN> To scroll | any other key to exit"));

    terminal.key(Key::Right);
    ASSERT_TRUE(menus::wait_message(terminal, "WARNING: 30 Dependencies missing."));
    EXPECT_EQ(kit.calls().size(), 1u);
}

// Keys typed while the run goes on were not meant for the window that shows its
// result. Enter among them would otherwise close the window and, back in the
// menu, start Validate again.
TEST(OutsideRun, KeysTypedDuringValidateDoNotCloseItsResult)
{
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "the list of missing packages" : "the all-installed screen");
        Kit kit;
        outside_run::use_gated_script(kit);
        if (missing)
            kit.write("deps_missing.txt", numbered_packages(30));
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(outside_run::start_validate(terminal));
        terminal.send("x\r");
        kit.write("go", "");

        if (missing) {
            ASSERT_TRUE(terminal.wait_for_text("<< 24, 30 >>"));
            terminal.key(Key::Down);
            ASSERT_TRUE(terminal.wait_for_text("<< 25, 30 >>"));
            terminal.key(Key::Right);
            ASSERT_TRUE(menus::wait_message(terminal, "WARNING: 30 Dependencies missing."));
        } else {
            ASSERT_TRUE(terminal.wait_until(
                [&] { return menus::text_at(terminal, 3, 1) == "All dependencies installed."; }));
            terminal.key(Key::Right);
            ASSERT_TRUE(menus::wait_message(terminal, "All dependencies installed."));
        }
        // The menu is back and answers the next key: the highlight moves to Install.
        terminal.key(Key::Down);
        ASSERT_TRUE(terminal.wait_for_text("Install required dependencies."));
        EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=validate][orim][graphics]"});
    }
}

using menus::open_driver_menu;

struct VisibleRun {
    const char *name;
    bool driverMenu;    // Uninstall Driver, else Install Dependencies
    const char *output; // what the failing stand-in prints
    const char *message;
};

const VisibleRun visibleRuns[] = {
    {"install dependencies", false, "stand-in: installing dependencies",
     "ERROR: Failed to install dependencies. Exit status 1."},
    {"uninstall driver", true, "stand-in: removing the runfile driver",
     "ERROR: Uninstall Failed. Exit status 1."},
};

// After a failed visible run the plain terminal, with the script's output, stays
// until Enter: only then does the menu come back with the error.
TEST(OutsideRun, FailedVisibleRunWaitsForEnter)
{
    for (const VisibleRun &c : visibleRuns) {
        SCOPED_TRACE(c.name);
        Kit kit;
        if (c.driverMenu) {
            kit.host(menus::HostState{true, false,
                                      "vazire/6.12.4, 6.1.0-28-amd64, x86_64: installed\n"});
            kit.write("uninstall_fails", "");
        } else {
            kit.write("install_fails", "");
        }
        tui::Terminal terminal(kit.options());
        if (c.driverMenu) {
            ASSERT_TRUE(open_driver_menu(terminal));
            terminal.key(Key::Enter);
            ASSERT_TRUE(
                menus::wait_message(terminal, "ERROR: vazire driver runfile install found."));
            menus::press(terminal, Key::Down, 2); // Uninstall Driver
        } else {
            ASSERT_TRUE(outside_run::open_pre_menu(terminal));
            outside_run::choose(terminal, true, false, false);
            menus::press(terminal, Key::Down, 2); // Install
        }
        terminal.key(Key::Enter);

        ASSERT_TRUE(terminal.wait_for_text(ENTER_PROMPT));
        // The program waits on the plain terminal, in its usual modes.
        EXPECT_TRUE(terminal.screen_contains(c.output));
        EXPECT_FALSE(terminal.screen_contains("Settings:"));
        EXPECT_FALSE(terminal.on_alternate_screen());
        tui::Terminal::Modes modes = terminal.modes();
        EXPECT_TRUE(modes.echo);
        EXPECT_TRUE(modes.canonical);

        terminal.key(Key::Enter);
        ASSERT_TRUE(menus::wait_message(terminal, c.message));
        EXPECT_TRUE(terminal.screen_contains("Settings:"));
        EXPECT_TRUE(terminal.on_alternate_screen());
        EXPECT_EQ(kit.calls().size(), 1u);
    }
}

} // namespace
