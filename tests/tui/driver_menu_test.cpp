// The driver options menu against stand-in package tools: the status check on
// the first Enter, its messages, the runfile uninstall and the greying rules.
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

// Values of "Install Driver" and "Start on install" at window column 29.
std::string install_value(const tui::Terminal &terminal)
{
    return menus::text_at(terminal, 5, 29);
}
std::string start_value(const tui::Terminal &terminal)
{
    return menus::text_at(terminal, 6, 29);
}

using menus::open_driver_menu;

struct StatusCase {
    const char *name;
    HostState host;
    const char *usrSrcEntry; // made under a private /usr/src, or null
    const char *message;
    int messageColour;
    bool turnsOn;
    bool uninstallSelectable;
};

const StatusCase statusCases[] = {
    {"no dkms",
     {false, false, ""},
     nullptr,
     "ERROR: dkms is not installed. Unable to install vazire driver.",
     1,
     false,
     false},
    {"driver package installed",
     {true, true, ""},
     nullptr,
     "ERROR: vazire driver package install found. Uninstall required.",
     1,
     false,
     false},
    {"dkms listing names the driver",
     {true, false, "vazire/6.12.4, 6.1.0-28-amd64, x86_64: installed\n"},
     nullptr,
     "ERROR: vazire driver runfile install found.  Uninstall required.",
     1,
     false,
     true},
    {"nothing installed",
     {true, false, "zfs/2.1.11, 6.1.0-28-amd64, x86_64: installed\n"},
     nullptr,
     "vazire driver not installed.",
     2,
     true,
     false},
};

// Opens the driver menu on the host of `c`, presses Enter on "Install Driver"
// and checks what the status check shows.
void check_status(const StatusCase &c)
{
    SCOPED_TRACE(c.name);
    Kit kit;
    kit.host(c.host);
    tui::LaunchOptions options =
        c.usrSrcEntry == nullptr
            ? kit.options()
            : kit.namespace_options(std::string("mount -t tmpfs none /usr/src && mkdir /usr/src/") +
                                    c.usrSrcEntry);
    tui::Terminal terminal(options);
    ASSERT_TRUE(open_driver_menu(terminal));
    // Nothing is checked when the menu opens; every item but the help and
    // done entries starts grey.
    EXPECT_EQ(kit.apt_runs(), 0);
    EXPECT_EQ(install_value(terminal), "no");
    EXPECT_TRUE(menus::is_grey(terminal, "Install Driver"));
    EXPECT_TRUE(menus::is_grey(terminal, "Start on install"));
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Driver"));

    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, c.message));
    EXPECT_EQ(terminal.cell(menus::MESSAGE_ROW, menus::col(1)).fg, c.messageColour);
    EXPECT_EQ(install_value(terminal), c.turnsOn ? "yes" : "no");
    EXPECT_EQ(menus::is_grey(terminal, "Install Driver"), !c.turnsOn);
    EXPECT_EQ(menus::is_grey(terminal, "Start on install"), !c.turnsOn);
    EXPECT_EQ(menus::is_grey(terminal, "Uninstall Driver"), !c.uninstallSelectable);
    // The runfile copy shows the kit's driver version (sixth VERSION line).
    EXPECT_EQ(menus::text_at(terminal, 8, 29), c.uninstallSelectable ? "6.12.4" : "");
}

TEST(DriverMenu, FirstEnterChecksTheHost)
{
    for (const StatusCase &c : statusCases)
        check_status(c);
}

// A runfile copy is also found by its source folder under /usr/src.
TEST(DriverMenu, RunfileSourceUnderUsrSrcBlocksTheInstall)
{
    if (!menus::mount_namespace_allowed())
        SKIP_UNLESS_CI() << "a private mount namespace needs CAP_SYS_ADMIN (run as root)";
    // The dkms listing names other modules only: the folder alone decides.
    check_status({"runfile source under /usr/src",
                  {true, false, "zfs/2.1.11, 6.1.0-28-amd64, x86_64: installed\n"},
                  "vazire-x",
                  "ERROR: vazire driver runfile install found.  Uninstall required.",
                  1,
                  false,
                  true});
}

TEST(DriverMenu, EveryEnterChecksAgainWhileDkmsIsMissing)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_driver_menu(terminal));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "ERROR: dkms is not installed."));
    int runs = kit.apt_runs();
    EXPECT_GE(runs, 1);

    // dkms arrives: the next Enter sees it and turns the driver on.
    kit.host(HostState{true, false, ""});
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
    EXPECT_GT(kit.apt_runs(), runs);
    EXPECT_EQ(install_value(terminal), "yes");
}

TEST(DriverMenu, SecondEnterTurnsTheDriverOffAndGreysItsItems)
{
    Kit kit;
    kit.host(HostState{true, false, ""});
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_driver_menu(terminal));

    // Start on install is ignored while the driver is off.
    terminal.key(Key::Down);
    terminal.key(Key::Enter);
    terminal.settle();
    EXPECT_EQ(start_value(terminal), "no");

    terminal.key(Key::Up);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return install_value(terminal) == "yes"; }));
    terminal.key(Key::Down);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return start_value(terminal) == "yes"; }));

    terminal.key(Key::Up);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return install_value(terminal) == "no"; }));
    EXPECT_EQ(menus::text_at(terminal, 28, 1, 60), ""); // the message line is cleared
    EXPECT_TRUE(menus::is_grey(terminal, "Install Driver"));
    EXPECT_TRUE(menus::is_grey(terminal, "Start on install"));
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Driver"));
    // The start choice is kept but cannot be changed while the driver is off.
    EXPECT_EQ(start_value(terminal), "yes");
    terminal.key(Key::Down);
    terminal.key(Key::Enter);
    terminal.settle();
    EXPECT_EQ(start_value(terminal), "yes");
}

TEST(DriverMenu, UninstallingTheRunfileCopy)
{
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "uninstall succeeds" : "uninstall fails");
        Kit kit;
        kit.host(HostState{true, false, "vazire/6.12.4, 6.1.0-28-amd64, x86_64: installed\n"});
        if (!succeeds)
            kit.write("uninstall_fails", "");
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(open_driver_menu(terminal));
        terminal.key(Key::Enter);
        ASSERT_TRUE(menus::wait_message(terminal, "ERROR: vazire driver runfile install found."));
        press(terminal, Key::Down, 2); // Start on install, Uninstall Driver
        terminal.key(Key::Enter);

        if (succeeds) {
            ASSERT_TRUE(menus::wait_message(terminal, "Uninstall Complete. Reboot required."));
            EXPECT_EQ(terminal.cell(menus::MESSAGE_ROW, menus::col(1)).fg, 2);
            EXPECT_EQ(menus::text_at(terminal, 8, 29), "");
            EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Driver"));
        } else {
            // The failed run keeps the plain terminal until Enter.
            ASSERT_TRUE(terminal.wait_for_text("Press Enter to return to the installer."));
            terminal.key(Key::Enter);
            ASSERT_TRUE(menus::wait_message(terminal, "ERROR: Uninstall Failed."));
            EXPECT_EQ(menus::text_at(terminal, 8, 29), "6.12.4");
            EXPECT_FALSE(menus::is_grey(terminal, "Uninstall Driver"));
        }
        EXPECT_EQ(kit.calls(), std::vector<std::string>{"[uninstall-vazire]"});
        EXPECT_NE(terminal.raw_output().find("stand-in: removing the runfile driver"),
                  std::string::npos);
        EXPECT_EQ(install_value(terminal), "no");

        // The copy is gone from the listing: the next Enter on "Install Driver"
        // checks again after a successful uninstall, and not after a failed one.
        kit.host(HostState{true, false, ""});
        press(terminal, Key::Up, 2);
        terminal.key(Key::Enter);
        if (succeeds) {
            ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
            EXPECT_EQ(install_value(terminal), "yes");
        } else {
            ASSERT_TRUE(
                menus::wait_message(terminal, "ERROR: vazire driver runfile install found."));
            EXPECT_EQ(install_value(terminal), "no");
        }
    }
}

TEST(DriverMenu, HelpShowsTheDriverHelp)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_driver_menu(terminal));
    press(terminal, Key::Down, 3); // Start on install, Uninstall Driver, <HELP>
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Press the Up/Down arrows keys to scroll"));
    EXPECT_TRUE(terminal.screen_contains("Driver Options Help"));
    terminal.key(Key::Right);
    EXPECT_TRUE(menus::wait_text_settled(terminal, "Uninstall Driver"));
    EXPECT_EQ(kit.apt_runs(), 0); // the help item runs no check
}

TEST(DriverMenu, ArchitectureWarningFollowsTheDriver)
{
    Kit kit;
    kit.host(HostState{true, false, ""});
    kit.gpu("gfx1210"); // the kit holds a dependency list for it
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_driver_menu(terminal));
    EXPECT_EQ(menus::text_at(terminal, 24, 3), "");

    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] {
        return menus::text_at(terminal, 24, 3) ==
               "WARNING: Driver installation not supported for gfx1210 architecture.";
    }));
    EXPECT_EQ(terminal.cell(menus::row(24), menus::col(3)).fg, 3); // yellow
    EXPECT_EQ(install_value(terminal), "yes");

    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return menus::text_at(terminal, 24, 3).empty(); }));
    EXPECT_EQ(install_value(terminal), "no");
}

} // namespace
