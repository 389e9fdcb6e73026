// The session log of a session driven in the pseudo-terminal: one line for its
// start, for each outside run, for each verdict and for its end, and the log's
// path on the plain terminal afterwards. A kit whose logs folder cannot be
// written logs elsewhere and says so once on the message line.
#include "unattended_fixture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

using menus::enter_and_wait;
using menus::move_to_item;
using tui::Key;

// Durations differ from run to run.
std::vector<std::string> without_durations(const std::vector<std::string> &events)
{
    std::vector<std::string> out;
    for (const std::string &event : events)
        out.push_back(std::regex_replace(event, std::regex("; [0-9]+ ms"), "; N ms"));
    return out;
}

TEST(SessionLogScreen, EveryRunVerdictAndTheEndOfASessionIsOneLine)
{
    menus::Kit kit;
    kit.gpu("gfx1210");
    kit.host(menus::HostState{true, false, "", ""});
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));

    // Pre-install: list the stack's dependencies (a quiet run), then validate
    // them (a run behind the progress bar).
    ASSERT_TRUE(enter_and_wait(terminal, "Pre-Install Configuration", "Graphics ["));
    ASSERT_TRUE(move_to_item(terminal, "Orim     ["));
    terminal.key(Key::Enter);
    ASSERT_TRUE(enter_and_wait(terminal, "Display  Dependencies", "Required:"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "3 Dependencies required."));
    ASSERT_TRUE(move_to_item(terminal, "Validate Dependencies"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("All dependencies installed.", 8000));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "All dependencies installed."));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));

    // The stack's status check and the driver check, each a verdict.
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Options", "Uninstall Orim"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: "));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));
    ASSERT_TRUE(enter_and_wait(terminal, "Driver Options", "Uninstall Driver"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));
    terminal.key(Key::F1);
    ASSERT_EQ(terminal.wait_exit(), 0);

    const std::string log = kit.path() + "/logs/orim_ui.log";
    std::string after = terminal.output_after_curses();
    EXPECT_NE(after.find("Session log: " + log), std::string::npos) << after;

    std::vector<std::string> events = without_durations(unattended::events(log));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(),
              "start: orim_ui v1.3-7.0.1, interactive, terminal 100x40, TERM=xterm-256color; 1 "
              "GPU(s) detected: Vela X300 (0x7410, gfx1210) (detection script status 0)");
    // The kit's script twice, then the driver check's package queries.
    EXPECT_EQ(unattended::events_of(events, "run"),
              (std::vector<std::string>{
                  "run (quiet): ./orim-installer.sh deps=list orim; exit 0; N ms; standard error "
                  "to /dev/null",
                  "run (with the progress bar): bash ./orim-installer.sh deps=validate orim; exit "
                  "0; N ms; standard error to logs/deps-validate-errors.log",
                  "run (with the progress bar): find -H /opt -maxdepth 4 -type d -print; exit 0; "
                  "N ms; standard error to logs/orim-search-errors.log",
                  "run (quiet): sh -c 'apt list --installed 2>&1 | grep dkms  > /dev/null 2>&1'; "
                  "exit 0; N ms; standard error to /dev/null",
                  "run (quiet): sh -c 'apt list --installed 2>&1 | grep vazire-dkms  > /dev/null "
                  "2>&1'; exit 1; N ms; standard error to /dev/null",
                  "run (quiet): sh -c 'ls -d /usr/src/vazire-* 2>/dev/null | head -1'; exit 0; N "
                  "ms; standard error to /dev/null",
                  "run (quiet): sh -c 'dkms status 2>&1'; exit 0; N ms; standard error to its "
                  "output, read by the installer"}));
    std::vector<std::string> verdicts = unattended::events_of(events, "verdict");
    ASSERT_EQ(verdicts.size(), 4u);
    EXPECT_EQ(verdicts[0], "verdict (dependencies): list orim: listed");
    EXPECT_EQ(verdicts[1], "verdict (dependencies): validate orim: all dependencies installed");
    EXPECT_EQ(verdicts[2].rfind("verdict (stack status): target /opt: Orim 7.0.1", 0), 0u)
        << verdicts[2];
    EXPECT_EQ(verdicts[3], "verdict (driver): vazire driver not installed.");
    EXPECT_EQ(events.back(), "end: F1; nothing installed");
    EXPECT_EQ(unattended::events_of(events, "end").size(), 1u);
    // The runs the log names are the runs the script saw.
    EXPECT_EQ(kit.calls(),
              (std::vector<std::string>{"[deps=list][orim]", "[deps=validate][orim]"}));
}

TEST(SessionLogScreen, ALogsFolderThatCannotBeWrittenIsSaidOnceAndTheLogGoesToTmpdir)
{
    menus::Kit kit;
    scratch::Folder tmp;
    kit.write("logs", "a file where the folder should be\n");
    kit.env("TMPDIR", tmp.path());
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    const std::string notice = "WARNING: Cannot write logs/; log in " + tmp.at("orim_ui.log");
    ASSERT_TRUE(menus::wait_message(terminal, notice));
    // Once: the next screen's message line no longer holds it.
    ASSERT_TRUE(enter_and_wait(terminal, "Post-Install Configuration", "Set GPU access"));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));
    EXPECT_EQ(menus::text_at(terminal, 28, 1, 60), "");
    terminal.key(Key::F1);
    ASSERT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("Session log: " + tmp.at("orim_ui.log")),
              std::string::npos)
        << terminal.output_after_curses();
    std::vector<std::string> events = unattended::events(tmp.at("orim_ui.log"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0],
              "note: cannot write " + kit.path() + "/logs/orim_ui.log (Not a directory)");
    EXPECT_EQ(events[1].rfind("start: orim_ui v1.3-7.0.1, interactive", 0), 0u) << events[1];
    EXPECT_EQ(events[2], "end: F1; nothing installed");
}

} // namespace
