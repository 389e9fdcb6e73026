// Keyboard signals and hang-ups as a user meets them: during the dependency
// Validate run they stop the run and the installer goes on with the choices made;
// in a menu they end the installer, which gives the terminal back first (echo,
// line editing, the normal screen) and ends with status 128 + signal.
#include "outside_run_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{

using menus::Kit;
using tui::Key;

// The terminal as the shell needs it back.
void expect_terminal_given_back(tui::Terminal &terminal)
{
    tui::Terminal::Modes modes = terminal.modes();
    ASSERT_TRUE(modes.known);
    EXPECT_TRUE(modes.echo);
    EXPECT_TRUE(modes.canonical);
    EXPECT_FALSE(terminal.on_alternate_screen());
}

// The terminal as curses keeps it while a menu is shown.
void expect_screen_mode(tui::Terminal &terminal)
{
    tui::Terminal::Modes modes = terminal.modes();
    ASSERT_TRUE(modes.known);
    EXPECT_FALSE(modes.echo);
    EXPECT_FALSE(modes.canonical);
    EXPECT_TRUE(terminal.on_alternate_screen());
}

struct KeyCase {
    const char *name;
    const char *bytes; // what the key sends through the terminal
};

const KeyCase keyboardKeys[] = {
    {"Ctrl+C", "\x03"},
    {"Ctrl+\\", "\x1c"},
};

TEST(Interrupt, KeyDuringValidateStopsTheRunAndKeepsTheChoices)
{
    for (const KeyCase &c : keyboardKeys) {
        SCOPED_TRACE(c.name);
        Kit kit;
        outside_run::use_gated_script(kit);
        kit.write("deps_missing.txt", "libdrm2\n");
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(outside_run::start_validate(terminal));

        terminal.send(c.bytes);
        ASSERT_TRUE(menus::wait_message(
            terminal, "WARNING: Validate Dependencies interrupted; nothing was checked."));
        EXPECT_FALSE(terminal.exited());
        EXPECT_TRUE(terminal.screen_contains("Settings:"));
        EXPECT_EQ(outside_run::mark_of(terminal, "Orim    "), "X");
        EXPECT_EQ(outside_run::mark_of(terminal, "Driver  "), " ");
        EXPECT_EQ(outside_run::mark_of(terminal, "Graphics"), "X");
        // The run stopped where it waited: it never wrote its list.
        EXPECT_FALSE(kit.exists("deps_list.txt"));
        EXPECT_EQ(kit.calls(), std::vector<std::string>{"[deps=validate][orim][graphics]"});
        expect_screen_mode(terminal);

        // The menu still answers, and leaving it the usual way ends with status 0.
        menus::press(terminal, Key::Down, 3); // Install, <HELP>, <DONE>
        terminal.key(Key::Enter);
        ASSERT_TRUE(terminal.wait_for_text("Orim Runfile Installer"));
        terminal.key(Key::F1);
        EXPECT_EQ(terminal.wait_exit(), 0);
        expect_terminal_given_back(terminal);
    }
}

TEST(Interrupt, HangUpDuringValidateGivesTheTerminalBack)
{
    Kit kit;
    outside_run::use_gated_script(kit);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(outside_run::start_validate(terminal));
    terminal.signal(SIGHUP);
    EXPECT_EQ(terminal.wait_exit(), 128 + SIGHUP);
    expect_terminal_given_back(terminal);
}

struct ExitCase {
    const char *name;
    const char *bytes; // a key sent through the terminal, or null
    int signal;        // else this signal, sent to the program
    bool inSubmenu;    // in the pre-install menu rather than the main menu
    int status;
};

const ExitCase exitCases[] = {
    {"Ctrl+C in the main menu", "\x03", 0, false, 128 + SIGINT},
    {"Ctrl+\\ in the main menu", "\x1c", 0, false, 128 + SIGQUIT},
    {"hang-up in the main menu", nullptr, SIGHUP, false, 128 + SIGHUP},
    {"termination in the main menu", nullptr, SIGTERM, false, 128 + SIGTERM},
    {"Ctrl+\\ in the pre-install menu", "\x1c", 0, true, 128 + SIGQUIT},
    {"hang-up in the pre-install menu", nullptr, SIGHUP, true, 128 + SIGHUP},
};

TEST(Interrupt, ExitSignalInAMenuGivesTheTerminalBack)
{
    for (const ExitCase &c : exitCases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        tui::Terminal terminal(kit.options());
        if (c.inSubmenu)
            ASSERT_TRUE(outside_run::open_pre_menu(terminal));
        else
            ASSERT_TRUE(menus::wait_main_menu(terminal));
        expect_screen_mode(terminal);

        if (c.bytes != nullptr)
            terminal.send(c.bytes);
        else
            terminal.signal(c.signal);
        EXPECT_EQ(terminal.wait_exit(), c.status);
        expect_terminal_given_back(terminal);
        EXPECT_TRUE(kit.calls().empty());
        // Whoever looks for what happened is told where the session's log is.
        EXPECT_NE(terminal.output_after_curses().find("Session log: " + terminal.workdir() +
                                                      "/logs/orim_ui.log"),
                  std::string::npos)
            << terminal.output_after_curses();
    }
}

} // namespace
