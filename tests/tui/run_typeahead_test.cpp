// Keys typed while the kit's script runs belong to that run or to no one: once
// it has ended, the menus must not act on them. Enter typed during Install
// Dependencies would otherwise start the script a second time.
#include "outside_run_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using tui::Key;

// The kit's own script stamps each call with date; this stand-in holds the run
// while the file "busy" is in the kit, so the test can type during it.
const char *HELD_DATE = R"(#!/bin/sh
while [ -f busy ] && kill -0 "$PPID" 2>/dev/null; do sleep 0.05; done
exec /bin/date "$@"
)";

struct TypeaheadCase {
    const char *name;
    int downs;        // from "Display  Dependencies"
    const char *fail; // ORIM_KIT_FAIL, or null
    const char *message;
    int rowAbove; // window row of the item above the one run
};

const TypeaheadCase typeaheadCases[] = {
    // Visible: the plain terminal, whose line discipline keeps the Enter.
    {"Install Dependencies", 2, nullptr, "All dependencies installed.", 14},
    // Quiet: a failed list run shows no window that would swallow the key.
    {"Display Dependencies, failing", 0, "deps=list",
     "ERROR: Failed to list dependencies. Exit status 1.", 11},
};

void enter_during_run(const TypeaheadCase &c)
{
    menus::Kit kit;
    kit.use_kit_script();
    if (c.fail != nullptr)
        kit.env("ORIM_KIT_FAIL", c.fail);
    scratch::Folder bin;
    bin.write("date", HELD_DATE, true);
    tui::LaunchOptions options = kit.options();
    for (auto &[name, value] : options.env) {
        if (name == "PATH")
            value = bin.path() + ":" + value;
    }
    tui::Terminal terminal(options);
    ASSERT_TRUE(outside_run::open_pre_menu(terminal));
    outside_run::choose(terminal, true, false, false);
    menus::press(terminal, Key::Down, c.downs);
    kit.write("busy", "");
    terminal.key(Key::Enter);
    // The script is under way, held in its first step.
    ASSERT_TRUE(terminal.wait_until([&] { return kit.exists("logs"); }, 5000, "the script"));
    // Written to the pty, the key is in the terminal's input queue at once.
    terminal.key(Key::Enter);
    kit.remove("busy");

    ASSERT_TRUE(menus::wait_message(terminal, c.message));
    // The next key is acted on: anything queued before it has been read by then.
    terminal.key(Key::Up);
    ASSERT_TRUE(terminal.wait_until([&] { return menus::current_item_row(terminal) == c.rowAbove; },
                                    5000, "the highlight one item up"));
    EXPECT_EQ(kit.script_calls().size(), 1u);
}

TEST(RunTypeahead, EnterTypedDuringARunIsNotActedOnAfterwards)
{
    for (const TypeaheadCase &c : typeaheadCases) {
        SCOPED_TRACE(c.name);
        enter_during_run(c);
    }
}

} // namespace
