// The pre-install menu as a user sees it: category toggles, the greyed actions,
// and each action's run of the installer script with what it shows afterwards.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using menus::Kit;
using menus::press;
using tui::Key;

// Each label keeps the spacing it has on screen: Display and Install are padded with a second
// space to the width of Validate.
const char *ACTIONS[] = {"Display  Dependencies", "Validate Dependencies", "Install  Dependencies"};

using menus::choose;
using menus::mark_of;
using menus::open_pre_menu;

// Actions stay grey while no category is marked and become selectable once any one is. The test
// walks through one, two, then zero marked categories, and ends by checking that Enter on a grey
// action leaves calls.log empty.
TEST(PreMenu, ActionsAreGreyUntilACategoryIsChosen)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    // Pins where the title sits: find returns 29 only when the title starts at that offset in row
    // 1's text.
    EXPECT_EQ(menus::text_at(terminal, 1, 1).find("Pre-Install Configuration"), 29u);
    for (const char *action : ACTIONS)
        EXPECT_TRUE(menus::is_grey(terminal, action)) << action;

    // The category marks sit at window column 15, between the brackets.
    terminal.key(Key::Down); // Driver
    // One Down from where the menu opens lands on Driver, the second category.
    terminal.key(Key::Enter);
    // Waiting for the mark first lets the redraw finish before the cell and the greying are read.
    // Reading at once could see the screen from before the key.
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return mark_of(terminal, "Driver  ") == "X"; }));
    // The same mark is read through the raw cell at row 10, column 15, and not only through
    // mark_of.
    EXPECT_EQ(terminal.cell(menus::row(10), menus::col(15)).text, "X");
    EXPECT_EQ(mark_of(terminal, "Orim    "), " ");
    for (const char *action : ACTIONS)
        EXPECT_FALSE(menus::is_grey(terminal, action)) << action;

    terminal.key(Key::Down); // Graphics: a second category keeps them selectable
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return mark_of(terminal, "Graphics") == "X"; }));
    // Up returns to Driver. Turning it off while Graphics is still marked shows that the actions
    // follow whether any category is set, not the last one toggled.
    terminal.key(Key::Up);
    terminal.key(Key::Enter); // Driver off, Graphics still on
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return mark_of(terminal, "Driver  ") == " "; }));
    for (const char *action : ACTIONS)
        EXPECT_FALSE(menus::is_grey(terminal, action)) << action;

    terminal.key(Key::Down);
    terminal.key(Key::Enter); // the last category off: grey again
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return mark_of(terminal, "Graphics") == " "; }));
    for (const char *action : ACTIONS)
        EXPECT_TRUE(menus::is_grey(terminal, action)) << action;

    // Enter on a greyed action runs nothing.
    terminal.key(Key::Down);
    // From Graphics one Down reaches Display, the first grey action. settle gives the program time
    // to react before calls.log is read.
    terminal.key(Key::Enter);
    terminal.settle();
    // Every script run appends a line to calls.log, so an empty log means nothing ran.
    EXPECT_TRUE(kit.calls().empty());
}

// Display with all three categories passes each category word as its own argument and shows the
// count. Leaving the list reports the file and fills the File: line.
TEST(PreMenu, DisplayListsTheRequiredPackagesWithTheirCount)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    // Before any run, the File: label has no path after it.
    EXPECT_EQ(menus::text_at(terminal, 7, 5), "File:");

    // choose leaves the cursor on Display, the first action, so Enter runs it. One Down more
    // reaches Validate and two reach Install, as the later tests rely on.
    choose(terminal, true, true, true);
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Orim, vazire driver, and Graphics Dependencies"));
    EXPECT_TRUE(menus::wait_text_settled(terminal, "Total 3"));
    EXPECT_TRUE(terminal.screen_contains("Required:"));
    EXPECT_TRUE(terminal.screen_contains("libelf1"));
    // The script saw the words as separate arguments; the trailing blank of the
    // list leaves no empty argument behind.
    EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=list][orim][vazire][graphics]"});

    terminal.key(Key::Right); // any key leaves the list
    // Only once the list is closed does the message give the count with the file name, and the
    // File: line gain the kit's path.
    ASSERT_TRUE(menus::wait_message(terminal, "3 Dependencies required. deps_list.txt written."));
    EXPECT_EQ(menus::text_at(terminal, 7, 5), "File: " + kit.path() + "/deps_list.txt");
    EXPECT_TRUE(terminal.screen_contains("Settings:"));
}

// No list was written, so none is claimed: the message names the script's status.
TEST(PreMenu, FailedDisplayReportsTheScriptStatus)
{
    Kit kit;
    // With list_fails present, the list run fails, and the expected message shows exit status 1.
    kit.write("list_fails", "");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    // Only Driver is marked, so the recorded call carries the single word vazire.
    choose(terminal, false, true, false);
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_message(terminal, "ERROR: Failed to list dependencies. Exit status 1."));
    EXPECT_FALSE(terminal.screen_contains("Dependencies required"));
    EXPECT_FALSE(terminal.screen_contains("Total"));
    EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=list][vazire]"});
    EXPECT_EQ(menus::text_at(terminal, 7, 5), "File:");
}

// One Validate scenario: the categories to mark, the missing list to seed, whether the run fails,
// the single calls.log line expected and the message shown afterwards.
struct ValidateCase {
    const char *name;
    bool orim, driver, graphics;
    const char *missing; // deps_missing.txt, null when nothing is missing
    bool fails;
    const char *call;
    const char *message;
};

// The cases cover each way Validate can end. No missing list gives the green all-installed screen.
// Two lines in the missing list give a list totalling 2 and a warning saying 2. A failing run goes
// straight back to the menu with the error.
const ValidateCase validateCases[] = {
    {"nothing missing, only graphics", false, false, true, nullptr, false,
     "[deps=validate][graphics]", "All dependencies installed."},
    {"two missing, all three", true, true, true, "libdrm2\ncmake\n", false,
     "[deps=validate][orim][vazire][graphics]",
     "WARNING: 2 Dependencies missing. deps_list.txt written."},
    {"the script fails", true, false, false, nullptr, true, "[deps=validate][orim]",
     "ERROR: Failed to validate dependencies."},
};

TEST(PreMenu, ValidateRunsTheScriptWithEachWordAsAnArgument)
{
    for (const ValidateCase &c : validateCases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        // A list left by an earlier run must not be taken for this run's answer.
        kit.write("deps_list.txt", "stale-package\n");
        if (c.missing != nullptr)
            kit.write("deps_missing.txt", c.missing);
        if (c.fails)
            kit.write("validate_fails", "");
        // validate_slow keeps the run going long enough for the progress bar to be seen.
        kit.write("validate_slow", "");
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(open_pre_menu(terminal));
        choose(terminal, c.orim, c.driver, c.graphics);
        terminal.key(Key::Down); // Validate
        terminal.key(Key::Enter);

        // The case data picks the screen. A missing list means the list window. No list and no
        // failure means the title screen. A failure shows neither, so no key is pressed before its
        // message.
        if (c.missing != nullptr) {
            // A slow run shows the progress bar over the bottom rows meanwhile.
            ASSERT_TRUE(menus::wait_settled(terminal, [&] {
                // The bar is found on window row 28 by its opening "[#".
                return terminal.row_text(menus::row(28)).find("[#") != std::string::npos;
            }));
            ASSERT_TRUE(menus::wait_text_settled(terminal, "Missing:"));
            EXPECT_TRUE(terminal.screen_contains("Total 2"));
            EXPECT_TRUE(terminal.screen_contains("Validate Dependencies"));
            // The window shows the two lines of deps_missing.txt, never the deps_list.txt seeded
            // before the run.
            EXPECT_FALSE(terminal.screen_contains("stale-package"));
            terminal.key(Key::Right);
        } else if (!c.fails) {
            // The title screen waits for one key on the green line.
            ASSERT_TRUE(menus::wait_settled(terminal, [&] {
                return menus::text_at(terminal, 3, 1) == "All dependencies installed.";
            }));
            // Colour 2 is green, and the menu stays hidden while this screen waits for its key.
            EXPECT_EQ(terminal.cell(menus::row(3), menus::col(1)).fg, 2); // green
            EXPECT_FALSE(terminal.screen_contains("Settings:"));
            EXPECT_FALSE(terminal.screen_contains("stale-package"));
            terminal.key(Key::Right);
        }
        ASSERT_TRUE(menus::wait_message(terminal, c.message));
        EXPECT_TRUE(terminal.wait_for_text("Settings:"));
        EXPECT_EQ(kit.calls(), std::vector<std::string>{c.call});
        // The "File:" line names the list only while it exists.
        if (c.missing != nullptr) {
            // deps_list.txt was seeded in every case, yet only the run that wrote a list names it.
            // The File: line therefore follows the run's result, not whether the file exists.
            EXPECT_EQ(menus::text_at(terminal, 7, 5), "File: " + kit.path() + "/deps_list.txt");
        } else {
            EXPECT_EQ(menus::text_at(terminal, 7, 5), "File:");
        }
    }
}

// Install passes deps=install-only. Its output goes straight to the terminal stream rather than
// into a window, and a successful run shows no log folder.
TEST(PreMenu, InstallRunsOnThePlainTerminal)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    choose(terminal, true, false, true);
    press(terminal, Key::Down, 2); // Install
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "All dependencies installed."));
    EXPECT_NE(terminal.raw_output().find("stand-in: installing dependencies"), std::string::npos);
    EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=install-only][orim][graphics]"});
    EXPECT_FALSE(terminal.screen_contains("Install logs:"));
    EXPECT_TRUE(terminal.screen_contains("Settings:"));
}

TEST(PreMenu, FailedInstallShowsTheLogFolder)
{
    Kit kit;
    kit.write("install_fails", "");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    choose(terminal, true, false, false);
    press(terminal, Key::Down, 2);
    terminal.key(Key::Enter);
    // The failed run keeps the plain terminal until Enter.
    ASSERT_TRUE(terminal.wait_for_text("Press Enter to return to the installer."));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "ERROR: Failed to install dependencies."));
    // On failure the File: row turns into Install logs:, and the row below it names the kit's logs
    // folder.
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return menus::text_at(terminal, 7, 5) == "Install logs:"; }, 5000,
        "log label"));
    EXPECT_EQ(menus::text_at(terminal, 8, 5), kit.path() + "/logs");
    EXPECT_TRUE(terminal.screen_contains("Settings:"));

    // The next action draws the "File:" line again in its place.
    press(terminal, Key::Up, 3); // Graphics
    // Three Ups from Install pass Validate and Display to Graphics. Toggling it is enough to clear
    // both the logs label and its path row.
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_settled(terminal, [&] { return mark_of(terminal, "Graphics") == "X"; }));
    EXPECT_EQ(menus::text_at(terminal, 7, 5), "File:");
    EXPECT_EQ(menus::text_at(terminal, 8, 5), "");
}

TEST(PreMenu, HelpShowsThePreInstallHelp)
{
    Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    // Six Downs pass the three categories and the three grey actions, which still take the cursor,
    // to reach <HELP>.
    press(terminal, Key::Down, 6); // past the greyed actions to <HELP>
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Press the Up/Down arrows keys to scroll"));
    EXPECT_TRUE(terminal.screen_contains("Pre-Install Configuration Help"));
    EXPECT_FALSE(terminal.screen_contains("Settings:"));
    terminal.key(Key::Right);
    EXPECT_TRUE(menus::wait_text_settled(terminal, "Settings:"));
    EXPECT_TRUE(terminal.screen_contains("Graphics ["));
}

// row23 and row24 are the expected texts of window rows 23 and 24 from column 3. row23Colour is
// row 23's foreground, with -1 meaning it is not checked.
struct OemCase {
    const char *name;
    const char *osRelease;
    const char *arch;
    const char *row23;
    int row23Colour;
    const char *row24;
};

// The two os-release texts differ only in their release, which is what changes the OEM note
// between the cases.
const char *UBUNTU_2404 = "PRETTY_NAME=\"Ubuntu 24.04.1 LTS\"\nNAME=\"Ubuntu\"\n"
                          "VERSION_ID=\"24.04\"\nID=ubuntu\nID_LIKE=debian\n";
const char *UBUNTU_2204 = "PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"\nNAME=\"Ubuntu\"\n"
                          "VERSION_ID=\"22.04\"\nID=ubuntu\nID_LIKE=debian\n";

// The two gfx1210 cases differ only in Ubuntu release. 24.04 includes the OEM kernel in green (2),
// while 22.04 warns in colour 3, and the driver warning is the same for both. gfx1100 has no
// dependency list, so both rows stay empty.
const OemCase oemCases[] = {
    {"ubuntu 24.04", UBUNTU_2404, "gfx1210",
     "OEM kernel 6.14.0-1018-oem for gfx1210 included in Orim dependencies.", 2,
     "WARNING: Driver installation not supported for gfx1210 architecture."},
    {"ubuntu 22.04", UBUNTU_2204, "gfx1210",
     "WARNING: gfx1210 requires Ubuntu 24.04. OEM kernel will not be installed.", 3,
     "WARNING: Driver installation not supported for gfx1210 architecture."},
    {"no dependency list for the architecture", UBUNTU_2404, "gfx1100", "", -1, ""},
};

TEST(PreMenu, OemKernelNotesFollowTheHost)
{
    // Replacing /etc/os-release needs a private mount namespace. Where one is not allowed, the
    // test goes through SKIP_UNLESS_CI with the reason.
    if (!menus::mount_namespace_allowed())
        SKIP_UNLESS_CI() << "a private mount namespace needs CAP_SYS_ADMIN (run as root)";
    for (const OemCase &c : oemCases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        kit.gpu(c.arch);
        kit.write("os-release", c.osRelease);
        // The bind mount puts the case's os-release over /etc/os-release, so the program reads it
        // as the host's.
        tui::Terminal terminal(
            kit.namespace_options("mount --bind " + kit.path() + "/os-release /etc/os-release"));
        ASSERT_TRUE(open_pre_menu(terminal));
        // No note shows before any category is marked.
        EXPECT_EQ(menus::text_at(terminal, 23, 3), "");
        choose(terminal, true, true, false);
        terminal.key(Key::Up); // back on Graphics: marks are drawn after every move
        ASSERT_TRUE(
            menus::wait_settled(terminal, [&] { return mark_of(terminal, "Driver  ") == "X"; }));
        EXPECT_EQ(menus::text_at(terminal, 23, 3), c.row23);
        EXPECT_EQ(menus::text_at(terminal, 24, 3), c.row24);
        if (c.row23Colour >= 0) {
            EXPECT_EQ(terminal.cell(menus::row(23), menus::col(3)).fg, c.row23Colour);
        }

        // Clearing Orim leaves only the driver note.
        press(terminal, Key::Up, 2);
        // Two Ups from Graphics reach Orim. Clearing it keeps Driver marked, so row 23's OEM note
        // goes while row 24's driver warning stays.
        terminal.key(Key::Enter);
        ASSERT_TRUE(
            menus::wait_settled(terminal, [&] { return mark_of(terminal, "Orim    ") == " "; }));
        EXPECT_EQ(menus::text_at(terminal, 23, 3), "");
        EXPECT_EQ(menus::text_at(terminal, 24, 3), c.row24);
    }
}

} // namespace
