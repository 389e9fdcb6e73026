// The status check at its edges, as a user meets them on the stack options
// screen: targets behind a symbolic link or holding bytes that are no character,
// more copies than the uninstall list holds, a four-number package version, no
// find at all, keys pressed while the search runs, and a file given as target.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using menus::bar_running;
using menus::Kit;
using menus::move_to_item;
using menus::open_orim_menu;
using menus::switch_stack;
using menus::text_at;
using tui::Key;

constexpr int RED = 1;
constexpr int YELLOW = 3;

const std::string RUNFILE_COPY = "WARNING: Orim 7.0.1 runfile install found.  Uninstall optional.";
const std::string PATH_VALID = "Orim 7.0.1: Install Path valid.";
const std::string INTERRUPTED = "WARNING: Orim 7.0.1: search interrupted; Install Orim is off.";

// Switching the stack on searches the target: the stand-in find may be slow.
constexpr int SWITCH_WAIT_MS = 8000;

// The stack switched on with the kit's default target, then `target` typed.
bool check_target(tui::Terminal &terminal, const std::string &target)
{
    return open_orim_menu(terminal) && switch_stack(terminal, "yes", SWITCH_WAIT_MS) &&
           menus::type_install_path(terminal, target);
}

// The window's frame where a stray line of text would land: the right border
// beside the message and description rows, and the bottom border under them.
void expect_frame_whole(const tui::Terminal &terminal)
{
    for (int windowRow : {26, 27, 28})
        EXPECT_EQ(terminal.cell(menus::row(windowRow), menus::col(84)).text, "│") << windowRow;
    for (int windowCol = 1; windowCol < 84; ++windowCol)
        EXPECT_EQ(terminal.cell(menus::row(29), menus::col(windowCol)).text, "─") << windowCol;
    EXPECT_FALSE(terminal.screen_contains("find:"));
    EXPECT_FALSE(terminal.screen_contains("Maximum number"));
}

// A find first on PATH that first runs `before` (a shell line), then the host's.
void put_find(const Kit &kit, const std::string &before)
{
    const std::string path = kit.bin() + "/find";
    std::ofstream(path) << "#!/bin/sh\n" << before << "\nexec /usr/bin/find \"$@\"\n";
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

TEST(OrimSearchEdges, ATargetThatIsALinkToAFolderIsSearched)
{
    Kit kit;
    scratch::Folder disk;
    std::filesystem::create_directories(disk.at("stack/orim/core-7.0.1"));
    const std::string link = disk.at("opt-link");
    ASSERT_EQ(symlink(disk.at("stack").c_str(), link.c_str()), 0);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(check_target(terminal, link));
    ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
    EXPECT_FALSE(menus::is_grey(terminal, "Uninstall Orim"));
}

TEST(OrimSearchEdges, ACopyBelowAFolderNameThatIsNoUtf8IsFound)
{
    Kit kit;
    // The harness runs the installer with LANG=C.UTF-8.
    scratch::Folder target;
    std::filesystem::create_directories(target.path() + "/caf\xe9/orim/core-7.0.1");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(check_target(terminal, target.path()));
    ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
}

TEST(OrimSearchEdges, TheKitsVersionBeyondFiftyOlderCopiesIsFoundAndTheRestCounted)
{
    Kit kit;
    scratch::Folder target;
    for (int n = 0; n < 59; ++n) {
        char folder[64];
        snprintf(folder, sizeof folder, "/o%02d/orim/core-6.%d", n, n);
        std::filesystem::create_directories(target.path() + folder);
    }
    std::filesystem::create_directories(target.path() + "/z/orim/core-7.0.1");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(check_target(terminal, target.path()));
    const std::string verdict = "WARNING: Orim 7.0.1 runfile install found. 10 copies not listed.";
    ASSERT_TRUE(menus::wait_message(terminal, verdict));
    EXPECT_EQ(menus::colour_of(terminal, verdict), YELLOW);
    expect_frame_whole(terminal);
    // The search's warning went to the kit's log folder instead of the screen.
    EXPECT_NE(scratch::read_file(kit.path() + "/logs/orim-search-errors.log").find("Maximum"),
              std::string::npos);

    // The uninstall list holds fifty of them.
    ASSERT_TRUE(move_to_item(terminal, "Uninstall Orim"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Install Locations: 50"));
}

TEST(OrimSearchEdges, AFourNumberPackageVersionIsThePackageManagersCopy)
{
    if (!menus::mount_namespace_allowed())
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    Kit kit;
    menus::HostState host;
    host.extraInstalled = "orim-core/stable,now 7.0.1.70001-1 amd64 [installed]\n";
    kit.host(host);
    // dpkg -l lists the core package by its full version; other calls as before.
    const std::string dpkg = kit.bin() + "/dpkg";
    std::ofstream(dpkg) << "#!/bin/sh\n"
                           "if [ \"$1\" = -l ] && [ $# -eq 1 ]; then\n"
                           "  printf 'ii  orim-core  7.0.1.70001-1  amd64  Orim core\\n'\n"
                           "  exit 0\n"
                           "fi\n"
                           "grep -q \"^$2/\" "
                        << kit.bin() << "/installed.txt\n";
    ASSERT_EQ(chmod(dpkg.c_str(), 0755), 0);
    tui::Terminal terminal(
        kit.namespace_options("mount -t tmpfs none /opt && mkdir -p /opt/orim/core-7.0.1"));
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes", SWITCH_WAIT_MS));
    const std::string verdict =
        "ERROR: Orim 7.0.1 package manager install found. Uninstall required.";
    ASSERT_TRUE(menus::wait_message(terminal, verdict));
    EXPECT_EQ(menus::colour_of(terminal, verdict), RED);
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim"));
}

TEST(OrimSearchEdges, ThePackageManagersCopyCannotBeChosenForRemoval)
{
    if (!menus::mount_namespace_allowed())
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    Kit kit;
    menus::HostState host;
    host.extraInstalled = "orim-core7.0.0/stable,now 7.0.0 amd64 [installed]\n";
    kit.host(host);
    tui::Terminal terminal(
        kit.namespace_options("mount -t tmpfs none /opt && mkdir -p /opt/orim/core-7.0.0 "
                              "/opt/orim-6.4.0/orim/core-6.4.0"));
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes", SWITCH_WAIT_MS));
    ASSERT_TRUE(menus::wait_message(
        terminal, "ERROR: Orim 7.0.1 package manager install found. Uninstall required."));
    // Two copies: the list opens, and only the runfile copy may be chosen.
    ASSERT_TRUE(move_to_item(terminal, "Uninstall Orim"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Install Locations: 2"));
    EXPECT_TRUE(menus::is_grey(terminal, "/opt/orim/core-7.0.0"));
    EXPECT_FALSE(menus::is_grey(terminal, "/opt/orim-6.4.0/orim/core-6.4.0"));
}

TEST(OrimSearchEdges, NoFindOnPathIsSaidOnTheMessageLine)
{
    Kit kit;
    // Every program of the host but find.
    scratch::Folder tools;
    for (const auto &entry : std::filesystem::directory_iterator("/usr/bin")) {
        const std::string name = entry.path().filename();
        if (name != "find")
            std::filesystem::create_symlink(entry.path(), tools.at(name));
    }
    tui::LaunchOptions options = kit.options();
    options.env.push_back({"PATH", kit.bin() + ":" + tools.path()});
    tui::Terminal terminal(options);
    ASSERT_TRUE(open_orim_menu(terminal));
    ASSERT_TRUE(switch_stack(terminal, "yes", SWITCH_WAIT_MS));
    const std::string verdict = "ERROR: Orim 7.0.1: cannot search, no find program on PATH.";
    ASSERT_TRUE(menus::wait_message(terminal, verdict));
    expect_frame_whole(terminal);
    EXPECT_EQ(scratch::read_file(kit.path() + "/logs/orim-search-errors.log"),
              "find: no such program on PATH\n");
}

// A find that, while the flag file `slow` exists in the stand-ins' folder,
// notes its process id and sleeps before it searches.
void put_slow_find(const Kit &kit)
{
    put_find(kit, "if [ -f '" + kit.bin() + "/slow' ]; then echo $$ > '" + kit.bin() +
                      "/find.pid'; sleep 20; fi");
}

bool process_alive(pid_t pid)
{
    return pid > 0 && kill(pid, 0) == 0;
}

TEST(OrimSearchEdges, AKeyboardSignalDuringTheSearchStopsItAndKeepsTheChoices)
{
    const struct {
        const char *name;
        const char *bytes;
    } keys[] = {{"Ctrl+C", "\x03"}, {"Ctrl+\\", "\x1c"}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.name);
        Kit kit;
        put_slow_find(kit);
        scratch::Folder target;
        std::filesystem::create_directories(target.at("orim/core-7.0.1"));
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(open_orim_menu(terminal));
        ASSERT_TRUE(switch_stack(terminal, "yes", SWITCH_WAIT_MS));
        // A component chosen before the search.
        ASSERT_TRUE(menus::enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
        ASSERT_TRUE(menus::choose_item(terminal, "orim-runtime"));
        ASSERT_TRUE(menus::enter_and_wait(terminal, "<DONE>", "Uninstall Orim"));

        std::ofstream(kit.bin() + "/slow") << "";
        ASSERT_TRUE(menus::type_install_path(terminal, target.path()));
        ASSERT_TRUE(terminal.wait_until([&] { return bar_running(terminal); }, 5000, "the bar"));
        ASSERT_TRUE(terminal.wait_until(
            [&] { return std::filesystem::exists(kit.bin() + "/find.pid"); }, 5000, "find"));
        pid_t find = std::stoi(scratch::read_file(kit.bin() + "/find.pid"));
        terminal.send(key.bytes);

        ASSERT_TRUE(menus::wait_message(terminal, INTERRUPTED));
        EXPECT_FALSE(terminal.exited());
        EXPECT_EQ(text_at(terminal, 5, 29), "no");
        EXPECT_TRUE(menus::is_grey(terminal, "Orim Components"));
        // The search's find went with it, long before its sleep was over.
        EXPECT_TRUE(terminal.wait_until([&] { return !process_alive(find); }, 3000, "find gone"));

        // Switched on again, the target is searched anew and the choices are there.
        std::filesystem::remove(kit.bin() + "/slow");
        ASSERT_TRUE(switch_stack(terminal, "yes", SWITCH_WAIT_MS));
        ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
        EXPECT_EQ(text_at(terminal, 7, 29), "orim-runtime");
        EXPECT_EQ(text_at(terminal, 8, 29), target.path());
    }
}

TEST(OrimSearchEdges, AnEnterDuringTheSearchIsNotActedOnAfterwards)
{
    Kit kit;
    // Slow for a second and a half, and only while the flag file is there.
    put_find(kit, "[ -f '" + kit.bin() + "/slow' ] && sleep 1.5");
    std::ofstream(kit.bin() + "/slow") << "";
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu(terminal));
    terminal.key(Key::Enter); // "Install Orim": the search starts
    ASSERT_TRUE(terminal.wait_until([&] { return bar_running(terminal); }, 5000, "the bar"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return !bar_running(terminal) && text_at(terminal, 5, 29) == "yes"; }, 8000,
        "the search over"));
    // Acted on, the Enter would switch the stack off again.
    terminal.settle(700);
    EXPECT_EQ(text_at(terminal, 5, 29), "yes");
    EXPECT_FALSE(menus::is_grey(terminal, "Orim Install Path"));
}

TEST(OrimSearchEdges, AFileAsTargetIsRefusedAsNoFolder)
{
    Kit kit;
    scratch::Folder root;
    root.write("stack", "a file, not a folder");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(check_target(terminal, root.at("stack")));
    const std::string verdict = "ERROR: Orim Install Path Invalid: it is not a folder.";
    ASSERT_TRUE(menus::wait_message(terminal, verdict));
    EXPECT_EQ(menus::colour_of(terminal, verdict), RED);
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim"));
}

} // namespace
