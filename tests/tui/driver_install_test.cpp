// A driver-only install from the first key to the script's run: the driver menu
// decides whether "< INSTALL >" may be taken, and the post-install access choice
// reaches the command line.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using menus::HostState;
using menus::Kit;
using menus::press;
using tui::Key;

// From the main menu's first item: into the driver menu, turn the driver on and
// optionally start it, then leave with <DONE>.
void set_driver(tui::Terminal &terminal, bool start)
{
    press(terminal, Key::Down, 2);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Driver"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
    if (start) {
        terminal.key(Key::Down);
        terminal.key(Key::Enter);
        ASSERT_TRUE(menus::wait_settled(terminal,
                                        [&] { return menus::text_at(terminal, 6, 29) == "yes"; }));
    }
    press(terminal, Key::Down, 6);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Orim Runfile Installer"));
}

TEST(DriverInstall, DriverOnlyInstallRunsTheScriptWithTheDriverWords)
{
    Kit kit;
    kit.host(HostState{true, false, ""});
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    EXPECT_TRUE(menus::is_grey(terminal, "< INSTALL >"));

    set_driver(terminal, true);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return !menus::is_grey(terminal, "< INSTALL >"); }));

    // Post-Install Configuration: group access for the user.
    press(terminal, Key::Up, 5);
    press(terminal, Key::Down, 3);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Set GPU access permissions"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return menus::text_at(terminal, 6, 32) == "yes"; }));
    press(terminal, Key::Down, 6);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Orim Runfile Installer"));

    terminal.key(Key::Down); // < INSTALL >
    terminal.key(Key::Enter);
    ASSERT_EQ(terminal.wait_exit(8000), 0);
    EXPECT_EQ(kit.calls(), std::vector<std::string>{"[vazire][vazire-start][gpu-access=user]"});
    EXPECT_NE(terminal.output_after_curses().find(
                  "Running: ./orim-installer.sh  vazire vazire-start gpu-access=user"),
              std::string::npos)
        << terminal.output_after_curses();
}

TEST(DriverInstall, AFailedInstallRunEndsTheInstallerWithTheScriptsStatus)
{
    Kit kit;
    kit.host(HostState{true, false, ""});
    kit.write("final_install_status", "5\n");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    set_driver(terminal, false);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return !menus::is_grey(terminal, "< INSTALL >"); }));
    press(terminal, Key::Down, 6); // < INSTALL >
    terminal.key(Key::Enter);
    EXPECT_EQ(terminal.wait_exit(8000), 5);
    EXPECT_EQ(kit.calls(), std::vector<std::string>{"[vazire]"});
    EXPECT_NE(terminal.output_after_curses().find(
                  "ERROR: ./orim-installer.sh ended with exit status 5; the installation is not "
                  "complete."),
              std::string::npos)
        << terminal.output_after_curses();
}

TEST(DriverInstall, TurningTheDriverOffTakesTheInstallAway)
{
    Kit kit;
    kit.host(HostState{true, false, ""});
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    set_driver(terminal, false);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return !menus::is_grey(terminal, "< INSTALL >"); }));

    // Back in: Enter on the driver turns it off; leaving greys "< INSTALL >".
    press(terminal, Key::Up, 5);
    press(terminal, Key::Down, 2);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Driver"));
    press(terminal, Key::Up, 6); // the highlight stayed on <DONE>
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return menus::text_at(terminal, 5, 29) == "no"; }));
    press(terminal, Key::Down, 6);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Orim Runfile Installer"));
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return menus::is_grey(terminal, "< INSTALL >"); }));

    // Enter on the grey entry does not start anything.
    press(terminal, Key::Down, 6);
    terminal.key(Key::Enter);
    terminal.settle();
    EXPECT_FALSE(terminal.exited());
    EXPECT_TRUE(kit.calls().empty());
    terminal.key(Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

} // namespace
