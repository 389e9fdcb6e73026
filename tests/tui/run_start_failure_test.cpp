// The kit's script cannot be started (it lost its execute bit, say): the plain
// terminal says why before it asks for Enter, and the menu then names the failure.
#include "outside_run_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{

using tui::Key;

TEST(RunStartFailure, VisibleRunSaysWhyBeforeThePrompt)
{
    menus::Kit kit;
    ASSERT_EQ(chmod((kit.path() + "/orim-installer.sh").c_str(), 0644), 0) << strerror(errno);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(outside_run::open_pre_menu(terminal));
    outside_run::choose(terminal, true, false, false);
    menus::press(terminal, Key::Down, 2); // Install
    terminal.key(Key::Enter);

    ASSERT_TRUE(terminal.wait_for_text("Press Enter to return to the installer."));
    std::pair<int, int> reason = terminal.find_text("./orim-installer.sh: Permission denied");
    std::pair<int, int> prompt = terminal.find_text("Press Enter to return to the installer.");
    ASSERT_GE(reason.first, 0) << terminal.screen_text();
    EXPECT_EQ(reason.first + 1, prompt.first) << "the reason stands right above the prompt";
    EXPECT_EQ(reason.second, 0);

    terminal.key(Key::Enter);
    ASSERT_TRUE(
        menus::wait_message(terminal, "ERROR: Failed to install dependencies. Exit status 1."));
    EXPECT_TRUE(kit.calls().empty());
}

} // namespace
