// The post-install menu: its defaults, the two exclusive access options and the
// independent post-install step.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

using menus::Kit;
using menus::press;
using tui::Key;

bool open_post_menu(tui::Terminal &terminal)
{
    if (!menus::wait_main_menu(terminal))
        return false;
    press(terminal, Key::Down, 3); // Orim Options, Driver Options, Post-Install Configuration
    terminal.key(Key::Enter);
    return menus::wait_text_settled(terminal, "Set GPU access permissions");
}

// Values of the group, udev and setup items (window rows 6, 7 and 9, column 32).
std::array<std::string, 3> values(const tui::Terminal &terminal)
{
    return {menus::text_at(terminal, 6, 32), menus::text_at(terminal, 7, 32),
            menus::text_at(terminal, 9, 32)};
}

bool wait_values(tui::Terminal &terminal, const std::array<std::string, 3> &expected)
{
    return menus::wait_settled(
        terminal, [&] { return values(terminal) == expected; }, 5000, "values");
}

TEST(PostMenu, StartsWithoutAccessAndWithTheSetupStep)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_post_menu(terminal));
    ASSERT_TRUE(wait_values(terminal, {"no", "no", "yes"}));
    EXPECT_EQ(terminal.cell(menus::row(6), menus::col(32)).fg, 1); // red "no "
    EXPECT_EQ(terminal.cell(menus::row(9), menus::col(32)).fg, 2); // green "yes "
    EXPECT_EQ(menus::text_at(terminal, 5, 4), "Set GPU access permissions");
    EXPECT_FALSE(menus::is_grey(terminal, "Add video,render group"));
    EXPECT_FALSE(menus::is_grey(terminal, "Add udev rule"));
    EXPECT_FALSE(menus::is_grey(terminal, "Post Orim setup"));
}

TEST(PostMenu, HelpShowsThePostInstallHelp)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_post_menu(terminal));
    press(terminal, Key::Down, 3); // Add udev rule, Post Orim setup, <HELP>
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Press the Up/Down arrows keys to scroll"));
    EXPECT_TRUE(terminal.screen_contains("Post-Install Configuration Help"));
    terminal.key(Key::Right);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Set GPU access permissions"));
    EXPECT_EQ(values(terminal), (std::array<std::string, 3>{"no", "no", "yes"}));
}

TEST(PostMenu, AccessOptionsExcludeEachOther)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_post_menu(terminal));

    terminal.key(Key::Enter); // group on: udev greyed
    ASSERT_TRUE(wait_values(terminal, {"yes", "no", "yes"}));
    EXPECT_TRUE(menus::is_grey(terminal, "Add udev rule"));

    terminal.key(Key::Down); // Enter on the greyed udev item changes nothing
    terminal.key(Key::Enter);
    terminal.settle();
    EXPECT_EQ(values(terminal), (std::array<std::string, 3>{"yes", "no", "yes"}));
    EXPECT_TRUE(menus::is_grey(terminal, "Add udev rule"));

    terminal.key(Key::Up); // group off: udev selectable again, still off
    terminal.key(Key::Enter);
    ASSERT_TRUE(wait_values(terminal, {"no", "no", "yes"}));
    EXPECT_FALSE(menus::is_grey(terminal, "Add udev rule"));

    terminal.key(Key::Down); // udev on: group greyed
    terminal.key(Key::Enter);
    ASSERT_TRUE(wait_values(terminal, {"no", "yes", "yes"}));
    EXPECT_TRUE(menus::is_grey(terminal, "Add video,render group"));
    terminal.key(Key::Up);
    terminal.key(Key::Enter);
    terminal.settle();
    EXPECT_EQ(values(terminal), (std::array<std::string, 3>{"no", "yes", "yes"}));

    // The setup step toggles on its own, and the choices survive leaving the menu.
    press(terminal, Key::Down, 2);
    terminal.key(Key::Enter);
    ASSERT_TRUE(wait_values(terminal, {"no", "yes", "no"}));
    press(terminal, Key::Down, 2); // <HELP>, <DONE>
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text_gone("Set GPU access permissions"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Set GPU access permissions"));
    ASSERT_TRUE(wait_values(terminal, {"no", "yes", "no"}));
    EXPECT_TRUE(menus::is_grey(terminal, "Add video,render group"));
}

} // namespace
