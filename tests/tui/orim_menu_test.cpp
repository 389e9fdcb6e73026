// The stack options menu as a user sees it: switching the stack on, the detected
// GPU preselected, the device and component choices and the target path with the
// status check's verdicts.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using menus::Kit;
using menus::mark_beside;
using menus::move_to_item;
using menus::open_orim_menu;
using menus::switch_stack;
using menus::text_at;
using tui::Key;

// Drives the stack options menu in a terminal and reads its screen back by position. Each test
// builds a Kit, starts a Terminal from its options, opens the Orim menu and, for most checks,
// switches the stack on first, because the device, component and path items do nothing while it is
// off. The choices are read from column 29: row 5 holds on or off, row 6 the devices, row 7 the
// components and row 8 the target path. The helpers below pair each key with a wait until the
// screen settles, so every later read sees a finished screen. Two tests need a private mount
// namespace and go through SKIP_UNLESS_CI when one is not allowed.
constexpr int RED = 1;
constexpr int GREEN = 2;
constexpr int YELLOW = 3;

// Opens the device or component menu from the stack options.
bool open_list(tui::Terminal &terminal, const char *item, const char *title)
{
    // Returns false when the item cannot be reached or the menu's title never settles on screen,
    // which lets callers stop with ASSERT_TRUE instead of reading a stale screen.
    if (!move_to_item(terminal, item))
        return false;
    terminal.key(Key::Enter);
    return menus::wait_text_settled(terminal, title);
}

// `mark` is the mark expected after Space: "X" once chosen, " " once unselected. Toggling an
// already chosen item therefore expects " ", as the last device step does.
bool toggle(tui::Terminal &terminal, const std::string &name, const char *mark)
{
    if (!move_to_item(terminal, name))
        return false;
    terminal.key(Key::Space);
    return menus::wait_settled(terminal, [&] { return mark_beside(terminal, name) == mark; });
}

// The wait for "Uninstall Orim", an item of the stack options menu, confirms that the list has
// closed before the caller reads the summary rows.
bool leave_list(tui::Terminal &terminal)
{
    if (!move_to_item(terminal, "<DONE>"))
        return false;
    terminal.key(Key::Enter);
    return menus::wait_text_settled(terminal, "Uninstall Orim");
}

// The && short-circuits, so the verdict is not awaited when typing the path failed.
bool edit_path(tui::Terminal &terminal, const std::string &path, const std::string &verdict)
{
    return menus::type_install_path(terminal, path) && menus::wait_message(terminal, verdict);
}

TEST(OrimMenu, StartsOffWithGreyItemsYetItemZeroSwitchesTheStackOn)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    // Before switching on, row 5 reads "no" and row 8 already shows the default target "/opt".
    EXPECT_EQ(text_at(terminal, 5, 29), "no");
    EXPECT_EQ(text_at(terminal, 8, 29), "/opt");
    for (const char *item : {"Install Orim", "Orim Device", "Orim Components", "Orim Install Path",
                             "Uninstall Orim"}) {
        SCOPED_TRACE(item);
        EXPECT_TRUE(menus::is_grey(terminal, item));
    }

    // Items 1 to 3 do nothing while the stack is off.
    ASSERT_TRUE(move_to_item(terminal, "Orim Device"));
    terminal.key(Key::Enter);
    // There is no change to wait for here, so a fixed settle gives the menu time to open before
    // the test checks that it did not.
    terminal.settle(500);
    EXPECT_FALSE(terminal.screen_contains("Orim Device Configuration"));

    ASSERT_TRUE(switch_stack(terminal, "yes"));
    EXPECT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: Install Path valid."));
    EXPECT_EQ(menus::colour_of(terminal, "Orim 7.0.1: Install Path valid."), GREEN);
    for (const char *item :
         {"Install Orim", "Orim Device", "Orim Components", "Orim Install Path"}) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(menus::is_grey(terminal, item));
    }
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim")); // nothing found under /opt

    ASSERT_TRUE(switch_stack(terminal, "no"));
    // Switching off clears the message line on row 28, where the path verdict was shown.
    EXPECT_EQ(text_at(terminal, 28, 1, 60), "");
    EXPECT_TRUE(menus::is_grey(terminal, "Orim Device"));
}

TEST(OrimMenu, SwitchingOnPreselectsTheDetectedGpu)
{
    Kit kit;
    kit.gpu("gfx1210");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    // The device row stays empty until the stack is on, even with a GPU detected.
    EXPECT_EQ(text_at(terminal, 6, 29), "");
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    EXPECT_EQ(text_at(terminal, 6, 29), "gfx1210 : Vela X300");

    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    // Two items carry gfx1210, yet only the first one is preselected.
    EXPECT_EQ(mark_beside(terminal, "Vela X300 (gfx1210)"), "X");
    EXPECT_EQ(mark_beside(terminal, "Vela X300 Cluster Edition (gfx1210)"), " ");
    ASSERT_TRUE(leave_list(terminal));

    // Switching off empties the choice and every mark.
    ASSERT_TRUE(switch_stack(terminal, "no"));
    EXPECT_EQ(text_at(terminal, 6, 29), "");
}

TEST(OrimMenu, DeviceChoiceKeepsCodesWholeOnceAndAllExclusive)
{
    Kit kit;
    kit.gpu("gfx1210");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));

    // The same code twice is listed once.
    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    // Choosing the Cluster Edition adds gfx1210 a second time, and row 6 still shows it once with
    // its name.
    ASSERT_TRUE(toggle(terminal, "Vela X300 Cluster Edition (gfx1210)", "X"));
    ASSERT_TRUE(leave_list(terminal));
    EXPECT_EQ(text_at(terminal, 6, 29), "gfx1210 : Vela X300");

    // Two codes: the list alone, in menu order.
    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(toggle(terminal, "Lumen Pro 9 (gfx1130)", "X"));
    ASSERT_TRUE(leave_list(terminal));
    // With two codes the names are dropped and the codes are joined with commas in menu order, not
    // in the order they were chosen.
    EXPECT_EQ(text_at(terminal, 6, 29), "gfx1210,gfx1130");

    // "all" unselects every other device, and a device unselects "all".
    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(toggle(terminal, "All supported devices (all)", "X"));
    EXPECT_EQ(mark_beside(terminal, "Vela X300 (gfx1210)"), " ");
    EXPECT_EQ(mark_beside(terminal, "Vela X300 Cluster Edition (gfx1210)"), " ");
    EXPECT_EQ(mark_beside(terminal, "Lumen Pro 9 (gfx1130)"), " ");
    ASSERT_TRUE(leave_list(terminal));
    // "all" alone is shown in the same "code : name" form as a single device.
    EXPECT_EQ(text_at(terminal, 6, 29), "all : All supported devices");

    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(toggle(terminal, "Lumen 880 (gfx1140)", "X"));
    EXPECT_EQ(mark_beside(terminal, "All supported devices (all)"), " ");
    // A code-less item can be chosen but adds nothing.
    ASSERT_TRUE(toggle(terminal, "Lumen Classic (legacy)", "X"));
    ASSERT_TRUE(leave_list(terminal));
    EXPECT_EQ(text_at(terminal, 6, 29), "gfx1140 : Lumen 880");

    // Leaving with no code chosen brings the detected GPU back.
    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(toggle(terminal, "Lumen 880 (gfx1140)", " "));
    ASSERT_TRUE(leave_list(terminal));
    EXPECT_EQ(text_at(terminal, 6, 29), "gfx1210 : Vela X300");
}

TEST(OrimMenu, ACodeWithNoRoomForTheNameStandsAlone)
{
    Kit kit;
    // The code is 3 + 43 = 46 characters long.
    const std::string code = "gfx" + std::string(43, '7'); // 46 characters
    kit.write("UI/orim_menus/orim_device_items_multiarch", "Long one (" + code + ")\n");
    kit.write("UI/orim_menus/orim_device_items_desc_multiarch", "A device with a long code.\n");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    ASSERT_TRUE(open_list(terminal, "Orim Device", "Orim Device Configuration"));
    // The item is reached by the start of its text.
    ASSERT_TRUE(toggle(terminal, "Long one (", "X"));
    ASSERT_TRUE(leave_list(terminal));
    // Row 6 holds the bare code, with no " : " and no name.
    EXPECT_EQ(text_at(terminal, 6, 29), code);
}

TEST(OrimMenu, TheFifthComponentLocksTheFirstFour)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    ASSERT_TRUE(open_list(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(toggle(terminal, "orim-runtime", "X"));
    ASSERT_TRUE(toggle(terminal, "orim-compiler", "X"));
    // Choosing orim-full unmarks orim-runtime and orim-compiler, both chosen just before.
    ASSERT_TRUE(toggle(terminal, "orim-full", "X"));
    EXPECT_EQ(mark_beside(terminal, "orim-runtime"), " ");
    EXPECT_EQ(mark_beside(terminal, "orim-compiler"), " ");

    // Locked: Space on a part of the whole does nothing.
    ASSERT_TRUE(move_to_item(terminal, "orim-compiler"));
    terminal.key(Key::Space);
    // Space on a locked item changes nothing, so a fixed settle stands in for a wait before the
    // mark is checked.
    terminal.settle(400);
    EXPECT_EQ(mark_beside(terminal, "orim-compiler"), " ");
    ASSERT_TRUE(toggle(terminal, "orim-samples", "X"));
    ASSERT_TRUE(leave_list(terminal));
    // The row joins only the marked components: orim-full and orim-samples.
    EXPECT_EQ(text_at(terminal, 7, 29), "orim-full,orim-samples");

    // Unlocked again once the whole stack is unselected.
    ASSERT_TRUE(open_list(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(toggle(terminal, "orim-full", " "));
    ASSERT_TRUE(toggle(terminal, "orim-compiler", "X"));
    // orim-runtime stays unmarked after the unlock, as orim-full had cleared it and unselecting
    // orim-full does not bring it back.
    EXPECT_EQ(mark_beside(terminal, "orim-runtime"), " ");
    ASSERT_TRUE(leave_list(terminal));
    EXPECT_EQ(text_at(terminal, 7, 29), "orim-compiler,orim-samples");
}

TEST(OrimMenu, EmptyItemFilesAreSaidInsteadOfOpeningNothing)
{
    Kit kit;
    for (const char *file : {"orim_device_items_multiarch", "orim_device_items_desc_multiarch",
                             "orim_compo_items", "orim_compo_items_desc"})
        kit.write(std::string("UI/orim_menus/") + file, "\n");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    ASSERT_TRUE(move_to_item(terminal, "Orim Device"));
    terminal.key(Key::Enter);
    EXPECT_TRUE(menus::wait_message(terminal, "No devices are listed in this kit."));
    ASSERT_TRUE(move_to_item(terminal, "Orim Components"));
    terminal.key(Key::Enter);
    EXPECT_TRUE(menus::wait_message(terminal, "No components are listed in this kit."));
    // Enter on either empty list shows a message and leaves the program running.
    EXPECT_FALSE(terminal.exited());
}

TEST(OrimMenu, PathEditChecksTheNewTarget)
{
    Kit kit;
    scratch::Folder targets;
    // The "with copy" target holds an orim/core-7.0.0 folder and "older" holds orim/core-6.4.2;
    // the two folders give different verdicts below.
    std::filesystem::create_directories(targets.at("with copy/orim/core-7.0.0"));
    std::filesystem::create_directories(targets.at("older/orim/core-6.4.2"));
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));

    const std::string runfile = "WARNING: Orim 7.0.1 runfile install found.  Uninstall optional.";
    ASSERT_TRUE(edit_path(terminal, targets.at("with copy"), runfile));
    EXPECT_EQ(menus::colour_of(terminal, runfile), YELLOW);
    EXPECT_EQ(text_at(terminal, 8, 29), targets.at("with copy"));
    // The copy found under the target is what makes "Uninstall Orim" available.
    EXPECT_FALSE(menus::is_grey(terminal, "Uninstall Orim"));

    // Another version only: valid, and nothing to uninstall from here.
    ASSERT_TRUE(edit_path(terminal, targets.at("older"), "Orim 7.0.1: Install Path valid."));
    EXPECT_EQ(menus::colour_of(terminal, "Orim 7.0.1: Install Path valid."), GREEN);
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim"));

    // A folder that does not exist and a path containing ";" both get the red error.
    for (const std::string &bad : {targets.at("missing"), targets.path() + "/a;b"}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(edit_path(terminal, bad, "ERROR: Orim Install Path Invalid"));
        EXPECT_EQ(menus::colour_of(terminal, "ERROR: Orim Install Path Invalid"), RED);
    }
}

TEST(OrimMenu, ResizeWhileEditingThePathKeepsTheTypedText)
{
    Kit kit;
    scratch::Folder targets;
    std::filesystem::create_directories(targets.at("fresh target"));
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    ASSERT_TRUE(move_to_item(terminal, "Orim Install Path"));
    terminal.key(Key::Enter);
    const std::string &control = menus::PATH_FORM_CONTROL;
    ASSERT_TRUE(terminal.wait_for_text(control));
    // Ctrl-D goes before typing; the final row-8 check shows that the field ends up holding only
    // what was typed.
    terminal.key(Key::CtrlD);
    terminal.type(targets.at("fresh"));
    ASSERT_TRUE(terminal.wait_for_text(targets.at("fresh")));

    // Too small for a moment, then back: the notice stands in for the screen, and
    // the screen comes back with the form and what was typed.
    terminal.resize(24, 80);
    ASSERT_TRUE(terminal.wait_for_text("Resize it"));
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.wait_for_text(control));
    ASSERT_TRUE(terminal.wait_for_text("Uninstall Orim"));
    ASSERT_TRUE(terminal.wait_for_text(targets.at("fresh")));

    // Typing goes on where it stopped, and Enter checks the whole text.
    terminal.type(" target");
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: Install Path valid."));
    EXPECT_EQ(text_at(terminal, 8, 29), targets.at("fresh target"));
}

TEST(OrimMenu, PackageManagerCopyBlocksTheTarget)
{
    if (!menus::mount_namespace_allowed())
        SKIP_UNLESS_CI() << "a private mount namespace needs CAP_SYS_ADMIN (run as root)";
    Kit kit;
    menus::HostState host;
    // The host state lists an installed package, and the namespace mounts a tmpfs over /opt
    // holding orim/core-7.0.0, so the kit sees both the package and its folder.
    host.extraInstalled = "orim-core7.0.0/stable,now 7.0.0 amd64 [installed]\n";
    kit.host(host);
    tui::Terminal terminal(
        kit.namespace_options("mount -t tmpfs none /opt && mkdir -p /opt/orim/core-7.0.0"));
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes"));
    const std::string verdict =
        "ERROR: Orim 7.0.1 package manager install found. Uninstall required.";
    ASSERT_TRUE(menus::wait_message(terminal, verdict));
    EXPECT_EQ(menus::colour_of(terminal, verdict), RED);
    // Uninstall stays grey even though a copy is present under /opt.
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim"));
}

// These os-release texts are written into the kit and bind-mounted over /etc/os-release inside the
// namespace.
const char *UBUNTU_2204 = "PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"\nVERSION_ID=\"22.04\"\nID=ubuntu\n";
const char *UBUNTU_2404 = "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nVERSION_ID=\"24.04\"\nID=ubuntu\n";

TEST(OrimMenu, Row24WarnsOffUbuntu2404WhileTheStackIsOn)
{
    if (!menus::mount_namespace_allowed())
        SKIP_UNLESS_CI() << "a private mount namespace needs CAP_SYS_ADMIN (run as root)";
    const std::string warning =
        "WARNING: gfx1210 requires Ubuntu 24.04. Orim will not be installed.";
    // Each pass builds its own Kit and Terminal, so the 22.04 and 24.04 runs share no state.
    for (bool supported : {false, true}) {
        SCOPED_TRACE(supported ? "ubuntu 24.04" : "ubuntu 22.04");
        Kit kit;
        kit.gpu("gfx1210");
        kit.write("os-release", supported ? UBUNTU_2404 : UBUNTU_2204);
        tui::Terminal terminal(
            kit.namespace_options("mount --bind " + kit.path() + "/os-release /etc/os-release"));
        ASSERT_TRUE(open_orim_menu(terminal));
        // Row 24 is empty before the stack is on, whichever release is mounted.
        EXPECT_EQ(text_at(terminal, 24, 3), "");
        ASSERT_TRUE(switch_stack(terminal, "yes"));
        // With gfx1210 detected, the warning appears only on 22.04 and only while the stack is on;
        // switching off clears it in both passes.
        EXPECT_EQ(text_at(terminal, 24, 3), supported ? "" : warning);
        if (!supported) {
            EXPECT_EQ(terminal.cell(menus::row(24), menus::col(3)).fg, YELLOW);
        }
        ASSERT_TRUE(switch_stack(terminal, "no"));
        EXPECT_EQ(text_at(terminal, 24, 3), "");
    }
}

} // namespace
