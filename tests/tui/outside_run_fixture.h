// What the interrupt and outside-run suites share: a stand-in installer script
// whose dependency runs wait for the test, and the steps to reach the actions
// of the pre-install menu.
#ifndef ORIM_TESTS_OUTSIDE_RUN_FIXTURE_H
#define ORIM_TESTS_OUTSIDE_RUN_FIXTURE_H

#include "menus_fixture.h"

#include <string>

namespace outside_run
{

// Each run is recorded in calls.log as the menus fixture's stand-in does. A
// validate run waits until the test writes "go" (or the installer is gone, so
// it never outlives a test); then it writes errors.txt to standard error when
// present, leaves deps_missing.txt as the list, and exits with the number in
// validate_status (0 without it). A list run exits with list_status when present.
inline const char *GATED_SCRIPT = R"(#!/bin/sh
line=""
for word in "$@"; do line="$line[$word]"; done
echo "$line" >> calls.log
case "$1" in
deps=list)
  if [ -f list_status ]; then read status < list_status; exit "$status"; fi
  cp deps_required.txt deps_list.txt
  exit 0 ;;
deps=validate)
  while [ ! -f go ] && kill -0 "$PPID" 2>/dev/null; do sleep 0.05; done
  [ -f errors.txt ] && cat errors.txt >&2
  [ -f deps_missing.txt ] && cp deps_missing.txt deps_list.txt
  if [ -f validate_status ]; then read status < validate_status; exit "$status"; fi
  exit 0 ;;
esac
exit 0
)";

// The menus fixture's kit with the gated script in place of the stand-in.
inline void use_gated_script(const menus::Kit &kit)
{
    kit.write("orim-installer.sh", GATED_SCRIPT); // keeps the stand-in's modes
}

// The steps into the pre-install menu live in the menus fixture; these names
// stay for the suites that use them from here.
using menus::choose;
using menus::mark_of;
using menus::open_pre_menu;

// True while the progress bar stands over the bottom rows of the window.
inline bool progress_bar_shown(const tui::Terminal &terminal)
{
    return terminal.row_text(menus::row(28)).find("[#") != std::string::npos;
}

// Starts Validate with Orim and Graphics chosen and waits until its run is under way.
inline bool start_validate(tui::Terminal &terminal)
{
    if (!open_pre_menu(terminal))
        return false;
    choose(terminal, true, false, true);
    terminal.key(tui::Key::Down); // Validate
    terminal.key(tui::Key::Enter);
    return terminal.wait_until([&] { return progress_bar_shown(terminal); }, 5000,
                               "the progress bar");
}

} // namespace outside_run

#endif
