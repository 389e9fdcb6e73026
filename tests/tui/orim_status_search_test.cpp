// The stack's installation status check as a user meets it behind the progress
// bar: a terminal resized while the search runs, and a search that fails.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using menus::bar_running;
using menus::Kit;
using menus::move_to_item;
using menus::text_at;
using tui::Key;

constexpr int RED = 1;

const std::string RUNFILE_COPY = "WARNING: Orim 7.0.1 runfile install found.  Uninstall optional.";
// What went wrong is kept in the kit's log folder, and the message line says where.
const std::string SEARCH_FAILED =
    "ERROR: Orim 7.0.1: search failed, see logs/orim-search-errors.log";

// A find first on PATH in place of the host's: `script` is its body.
void put_find(const Kit &kit, const std::string &script)
{
    const std::string path = kit.bin() + "/find";
    std::ofstream(path) << "#!/bin/sh\n" << script;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// A find that takes its time, so the bar is still running when the test acts.
const char *SLOW_FIND = "sleep 2\nexec /usr/bin/find \"$@\"\n";

bool open_orim_menu_with_stack_on(tui::Terminal &terminal)
{
    if (!menus::open_orim_menu(terminal))
        return false;
    terminal.key(Key::Enter);
    return terminal.wait_until([&] { return text_at(terminal, 5, 29) == "yes"; }, 8000,
                               "the stack switched on") &&
           menus::wait_message(terminal, "Orim 7.0.1: Install Path valid.");
}

TEST(OrimStatusSearch, AResizeWhileSearchingKeepsTheVerdict)
{
    Kit kit;
    put_find(kit, SLOW_FIND);
    scratch::Folder targets;
    const std::string target = targets.at("with copy");
    std::filesystem::create_directories(target + "/orim/core-7.0.1");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu_with_stack_on(terminal));

    ASSERT_TRUE(menus::type_install_path(terminal, target));
    ASSERT_TRUE(terminal.wait_until([&] { return bar_running(terminal); }, 5000, "the bar"));
    terminal.resize(42, 102);
    ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
    EXPECT_FALSE(terminal.screen_contains("Install Path valid."));
    EXPECT_FALSE(menus::is_grey(terminal, "Uninstall Orim"));
}

TEST(OrimStatusSearch, ATerminalTooSmallDuringTheSearchShowsTheNoticeThenTheBar)
{
    Kit kit;
    // The search under the target waits until the test writes "go" (at most
    // ten seconds, so it never outlives a failed test).
    const std::string gate = kit.bin() + "/go";
    put_find(kit, "case \"$*\" in *with*)\n  n=0\n  while [ ! -f '" + gate +
                      "' ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done ;;\nesac\n"
                      "exec /usr/bin/find \"$@\"\n");
    scratch::Folder targets;
    const std::string target = targets.at("with copy");
    std::filesystem::create_directories(target + "/orim/core-7.0.1");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu_with_stack_on(terminal));

    ASSERT_TRUE(menus::type_install_path(terminal, target));
    ASSERT_TRUE(terminal.wait_until([&] { return bar_running(terminal); }, 5000, "the bar"));
    // While the search still runs: the notice, then the bar again.
    terminal.resize(24, 80);
    ASSERT_TRUE(terminal.wait_for_text("Resize it"));
    terminal.resize(40, 100);
    ASSERT_TRUE(terminal.wait_until([&] { return bar_running(terminal); }, 5000, "the bar back"));
    EXPECT_FALSE(terminal.screen_contains("Resize it"));
    std::ofstream(gate) << "go\n";

    // Once it ends, the screen behind comes back whole, with the verdict.
    ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
    ASSERT_TRUE(menus::wait_settled(terminal, [&] {
        return terminal.screen_contains("Orim Options") &&
               terminal.screen_contains("Uninstall Orim") && terminal.screen_contains("<DONE>") &&
               text_at(terminal, 8, 29) == target;
    }));
    EXPECT_FALSE(terminal.screen_contains("Resize it"));
}

TEST(OrimStatusSearch, AFailedSearchIsAnErrorAndKeepsInstallClosed)
{
    Kit kit;
    kit.gpu("gfx1100");
    // Only the search under the broken target dies; the others run as usual.
    put_find(kit, "case \"$*\" in *broken*) kill -KILL $$ ;; esac\nexec /usr/bin/find \"$@\"\n");
    scratch::Folder targets;
    const std::string target = targets.at("broken");
    std::filesystem::create_directories(target + "/orim/core-7.0.1");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_orim_menu_with_stack_on(terminal));

    // A component, so nothing else keeps "< INSTALL >" closed.
    ASSERT_TRUE(menus::enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(menus::choose_item(terminal, "orim-runtime"));
    ASSERT_TRUE(menus::enter_and_wait(terminal, "<DONE>", "Uninstall Orim"));

    ASSERT_TRUE(menus::type_install_path(terminal, target));
    ASSERT_TRUE(menus::wait_message(terminal, SEARCH_FAILED));
    EXPECT_EQ(menus::colour_of(terminal, SEARCH_FAILED), RED);
    EXPECT_EQ(scratch::read_file(kit.path() + "/logs/orim-search-errors.log"),
              "find: the search did not run to its end\n");
    EXPECT_TRUE(menus::is_grey(terminal, "Uninstall Orim"));

    ASSERT_TRUE(move_to_item(terminal, "<DONE>"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Orim Runfile Installer"));
    EXPECT_TRUE(menus::is_grey(terminal, "< INSTALL >"));

    // A target whose search runs opens it.
    ASSERT_TRUE(move_to_item(terminal, "Orim Options"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Orim"));
    ASSERT_TRUE(menus::type_install_path(terminal, targets.path()));
    ASSERT_TRUE(menus::wait_message(terminal, RUNFILE_COPY));
    ASSERT_TRUE(move_to_item(terminal, "<DONE>"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] {
        return terminal.screen_contains("Orim Runfile Installer") &&
               !menus::is_grey(terminal, "< INSTALL >");
    }));
}

} // namespace
