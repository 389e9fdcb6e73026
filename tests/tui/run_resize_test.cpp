// A terminal made too small and grown back while the kit's script runs for
// Display or Validate: the windows curses cut to the small terminal (and then
// stretched to the large one) must come back at their own size and place, on the
// result window, on the menu behind it and on every screen opened later.
#include "outside_run_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tui::Key;

// Both dependency runs wait until the test writes "go" (or the installer is
// gone); the list run then leaves three packages, the validate run two missing
// (none when the file none_missing is there).
const char *GATED_RUNS = R"(#!/bin/sh
line=""
for word in "$@"; do line="$line[$word]"; done
echo "$line" >> calls.log
case "$1" in
deps=list|deps=validate)
  while [ ! -f go ] && kill -0 "$PPID" 2>/dev/null; do sleep 0.05; done
  rm -f go
  if [ "$1" = deps=list ]; then printf 'libdrm2\nlibelf1\ncmake\n' > deps_list.txt
  elif [ ! -f none_missing ]; then printf 'libdrm2\ncmake\n' > deps_list.txt; fi
  exit 0 ;;
esac
exit 0
)";

constexpr int TOP = menus::WIN_ROW;             // 4
constexpr int LEFT = menus::WIN_COL;            // 4
constexpr int BOTTOM = menus::WIN_ROW + 30 - 1; // 33
constexpr int RIGHT = menus::WIN_COL + 85 - 1;  // 88
constexpr int CONTROL_ROW = 35;

// What is wrong with the frame of the 30 by 85 window at (4, 4): a missing or
// misplaced border cell, or anything drawn outside the window apart from the
// control line and a scroll window's position row. Empty when the frame is whole.
std::string frame_faults(const tui::Terminal &terminal)
{
    std::string faults;
    auto expect = [&](int r, int c, const char *text) {
        std::string got = terminal.cell(r, c).text;
        if (got != text)
            faults += "(" + std::to_string(r) + "," + std::to_string(c) + ") is '" + got +
                      "' not '" + text + "'; ";
    };
    expect(TOP, LEFT, "┌");
    expect(TOP, RIGHT, "┐");
    expect(BOTTOM, LEFT, "└");
    expect(BOTTOM, RIGHT, "┘");
    for (int r = TOP + 1; r < BOTTOM; ++r) {
        expect(r, LEFT, "│");
        expect(r, RIGHT, "│");
    }
    for (int c = LEFT + 1; c < RIGHT; ++c)
        expect(BOTTOM, c, "─");
    for (int r = 0; r < terminal.rows(); ++r) {
        bool outsideRow = r < TOP || r > BOTTOM;
        for (int c = 0; c < terminal.cols(); ++c) {
            bool outside = outsideRow || c < LEFT || c > RIGHT;
            if (!outside || r == CONTROL_ROW || r == CONTROL_ROW - 1)
                continue;
            if (terminal.cell(r, c).text != " ")
                faults += "stray '" + terminal.cell(r, c).text + "' at (" + std::to_string(r) +
                          "," + std::to_string(c) + "); ";
        }
    }
    return faults;
}

bool frame_whole(tui::Terminal &terminal, const char *where)
{
    if (terminal.wait_until([&] { return frame_faults(terminal).empty(); }, 3000, where))
        return true;
    ADD_FAILURE() << where << ": " << frame_faults(terminal);
    return false;
}

struct RunCase {
    const char *name;
    int downs; // from "Display  Dependencies"
    bool noneMissing;
    const char *result; // what the result screen shows
    const char *message;
};

const RunCase runs[] = {
    {"Display", 0, false, "Required:", "3 Dependencies required."},
    {"Validate, two missing", 1, false, "Missing:", "WARNING: 2 Dependencies missing."},
    // Drawn on the menu's own window, which the small terminal cut.
    {"Validate, none missing", 1, true, "All dependencies installed.",
     "All dependencies installed."},
};

// The run is under way when the shrink comes: curses learns of both sizes only
// afterwards (Display) or follows them with its progress bar (Validate).
void shrink_and_grow_during(const RunCase &run)
{
    menus::Kit kit;
    kit.write("orim-installer.sh", GATED_RUNS);
    if (run.noneMissing)
        kit.write("none_missing", "");
    tui::LaunchOptions options = kit.options();
    options.rows = 40; // room below and right of the window for stray pieces to show
    options.cols = 100;
    tui::Terminal terminal(options);
    ASSERT_TRUE(outside_run::open_pre_menu(terminal));
    outside_run::choose(terminal, true, false, false);
    menus::press(terminal, Key::Down, run.downs);
    terminal.key(Key::Enter);
    ASSERT_TRUE(
        terminal.wait_until([&] { return kit.calls().size() == 1; }, 5000, "the script to start"));
    terminal.resize(20, 60);
    // The progress bar of Validate follows the size and gives way to the notice;
    // Display's run leaves curses unaware until it ends.
    if (run.downs > 0) {
        ASSERT_TRUE(terminal.wait_for_text("Terminal is 20 rows by 60 columns"));
    }
    terminal.resize(40, 100);
    if (run.downs > 0) {
        ASSERT_TRUE(terminal.wait_for_text_gone("Terminal is"));
    }
    kit.write("go", "");

    ASSERT_TRUE(terminal.wait_for_text(run.result));
    ASSERT_TRUE(frame_whole(terminal, "the result screen"));
    if (!run.noneMissing) {
        ASSERT_TRUE(terminal.wait_for_text("<UP/DOWN> To scroll | any other key to exit"));
    }
    terminal.key(Key::Right);
    ASSERT_TRUE(menus::wait_message(terminal, run.message));
    ASSERT_TRUE(frame_whole(terminal, "the pre-install menu"));
    EXPECT_EQ(menus::text_at(terminal, 1, 30), "Pre-Install Configuration");

    // Later screens: the help screen of this menu and the main menu.
    ASSERT_TRUE(menus::move_to_item(terminal, "<HELP>"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Pre-Install Configuration Help"));
    ASSERT_TRUE(frame_whole(terminal, "the help screen"));
    terminal.key(Key::Right);
    ASSERT_TRUE(terminal.wait_for_text_gone("Pre-Install Configuration Help"));
    ASSERT_TRUE(menus::wait_text_settled(terminal, "<DONE>"));
    ASSERT_TRUE(menus::move_to_item(terminal, "<DONE>"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Orim Runfile Installer"));
    ASSERT_TRUE(frame_whole(terminal, "the main menu"));
    EXPECT_EQ(kit.calls().size(), 1u);
}

TEST(RunResize, ShrinkAndGrowDuringARunLeavesEveryWindowWhole)
{
    for (const RunCase &run : runs) {
        SCOPED_TRACE(run.name);
        shrink_and_grow_during(run);
    }
}

} // namespace
