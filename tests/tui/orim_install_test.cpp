// A full install from a fresh start: the stack with the detected GPU and two
// components into a target with a blank, the driver started on install, group
// access for the user. Every word reaches the kit's script as one argument.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using menus::choose_item;
using menus::enter_and_wait;
using menus::Kit;
using menus::move_to_item;
using menus::text_at;
using tui::Key;

TEST(OrimInstall, StackAndDriverInstallPassesEachWordWhole)
{
    Kit kit;
    kit.use_kit_script();
    kit.gpu("gfx1210");
    kit.host(menus::HostState{true, false, "", ""});
    scratch::Folder targets;
    const std::string target = targets.at("my target");
    std::filesystem::create_directories(target);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));

    // The stack: on, the detected GPU preselected, two components, the target.
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Options", "Uninstall Orim"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return text_at(terminal, 6, 29) == "gfx1210 : Vela X300"; }));
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(choose_item(terminal, "orim-runtime"));
    ASSERT_TRUE(choose_item(terminal, "orim-math-libs"));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Uninstall Orim"));
    ASSERT_TRUE(menus::type_install_path(terminal, target));
    ASSERT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: Install Path valid."));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));

    // The driver, started on install.
    ASSERT_TRUE(enter_and_wait(terminal, "Driver Options", "Uninstall Driver"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
    ASSERT_TRUE(move_to_item(terminal, "Start on install"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return text_at(terminal, 6, 29) == "yes"; }));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));

    // Group access for the user.
    ASSERT_TRUE(
        enter_and_wait(terminal, "Post-Install Configuration", "Set GPU access permissions"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return text_at(terminal, 6, 32) == "yes"; }));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));

    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return !menus::is_grey(terminal, "< INSTALL >"); }));
    ASSERT_TRUE(move_to_item(terminal, "< INSTALL >"));
    terminal.key(Key::Enter);
    ASSERT_EQ(terminal.wait_exit(8000), 0);
    EXPECT_EQ(kit.script_calls(),
              (std::vector<std::vector<std::string>>{
                  {"orim", "vazire", "vazire-start", "target=" + target, "gfx=gfx1210",
                   "compo=orim-runtime,orim-math-libs", "gpu-access=user"}}));
}

} // namespace
