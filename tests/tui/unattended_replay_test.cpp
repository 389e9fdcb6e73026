// The central promise of saved answers: an interactive session, driven in the
// pseudo-terminal up to Enter on "< INSTALL >", and an unattended run of the
// answers it saved, started with no terminal at all, give the kit's own script
// byte-identical argument vectors, every call of the session included.
#include "unattended_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using menus::choose_item;
using menus::enter_and_wait;
using menus::move_to_item;
using menus::text_at;
using tui::Key;

// The steps of one session on the main menu, with the folder the target is in.
using Session = std::function<void(tui::Terminal &, const std::string &targets)>;

void stack_on(tui::Terminal &terminal)
{
    // The Orim Options menu is shown once its "Uninstall Orim" item appears.
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Options", "Uninstall Orim"));
    terminal.key(Key::Enter);
    // Enter on the first item switches the stack on, and row 6 then shows the GPU that was given
    // to the kit.
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return text_at(terminal, 6, 29) == "gfx1210 : Vela X300"; }));
}

void components(tui::Terminal &terminal, const std::vector<std::string> &names)
{
    // Each name is chosen once, then "<DONE>" goes back to the menu with "Uninstall Orim".
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
    for (const std::string &name : names)
        ASSERT_TRUE(choose_item(terminal, name));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Uninstall Orim"));
}

void devices(tui::Terminal &terminal, const std::vector<std::string> &names)
{
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Device", "Orim Device Configuration"));
    for (const std::string &name : names)
        ASSERT_TRUE(choose_item(terminal, name));
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Uninstall Orim"));
}

void target(tui::Terminal &terminal, const std::string &path)
{
    // The folder is created before its path is typed, so the path is valid at once.
    std::filesystem::create_directories(path);
    ASSERT_TRUE(move_to_item(terminal, "Orim Install Path"));
    terminal.key(Key::Enter);
    terminal.key(Key::CtrlD);
    terminal.type(path);
    terminal.key(Key::Enter);
    // The path is accepted only when the message line says it is valid.
    ASSERT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: Install Path valid."));
}

void done_to_main(tui::Terminal &terminal)
{
    // "<DONE>" goes back to the main menu, which shows "Orim Runfile Installer".
    ASSERT_TRUE(enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"));
}

void driver_on(tui::Terminal &terminal, bool start)
{
    ASSERT_TRUE(enter_and_wait(terminal, "Driver Options", "Uninstall Driver"));
    // Enter on the first item; the message says the driver is not installed.
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "vazire driver not installed."));
    if (start) {
        // Enter on "Start on install" turns it to "yes" in row 6, column 29.
        ASSERT_TRUE(move_to_item(terminal, "Start on install"));
        terminal.key(Key::Enter);
        ASSERT_TRUE(
            menus::wait_settled(terminal, [&] { return text_at(terminal, 6, 29) == "yes"; }));
    }
    done_to_main(terminal);
}

struct ReplayCase {
    const char *name;
    // The name labels the case in gtest's output and in its test name.
    Session session;
};

// gtest prints a parameter with PrintTo, so a failure names the session rather than printing raw
// bytes.
void PrintTo(const ReplayCase &replay, std::ostream *out)
{
    *out << replay.name;
}

class SavedAnswers : public ::testing::TestWithParam<ReplayCase>
{
};

TEST_P(SavedAnswers, ReplayedWithoutATerminalGiveTheSameScriptCalls)
{
    menus::Kit kit;
    // The kit's own script runs, so the script calls compared at the end are those of its own
    // script.
    kit.use_kit_script();
    kit.gpu("gfx1210");
    kit.host(menus::HostState{true, false, "", ""});
    scratch::Folder targets;
    tui::LaunchOptions options = kit.options();
    // The dpkg-query folder comes first on PATH in both runs, since the replay uses the same
    // options.
    unattended::put_first_on_path(options, unattended::all_installed_tools());

    {
        // The block ends the terminal's life before the unattended run starts.
        tui::Terminal terminal(options);
        ASSERT_TRUE(menus::wait_main_menu(terminal));
        GetParam().session(terminal, targets.path());
        // An ASSERT inside the session returns only from its own helper, so a fatal failure must
        // be checked here to stop the test.
        if (testing::Test::HasFatalFailure())
            return;
        // "< INSTALL >" is waited for until it is no longer grey before it is chosen.
        ASSERT_TRUE(menus::wait_settled(terminal,
                                        [&] { return !menus::is_grey(terminal, "< INSTALL >"); }));
        ASSERT_TRUE(move_to_item(terminal, "< INSTALL >"));
        terminal.key(Key::Enter);
        ASSERT_EQ(terminal.wait_exit(8000), 0);
        std::string after = terminal.output_after_curses();
        const std::string answers = kit.path() + "/logs/orim_ui.answers";
        // Named on the plain terminal, just before the "Running:" line.
        size_t saved = after.find("Answers saved in " + answers);
        ASSERT_NE(saved, std::string::npos) << after;
        // The saved answers must be named before the script's "Running:" line.
        EXPECT_LT(saved, after.find("Running: ./orim-installer.sh")) << after;
    }
    const std::vector<std::vector<std::string>> interactive = kit.script_calls();
    ASSERT_FALSE(interactive.empty());
    std::vector<std::string> sessionEnd =
        unattended::events_of(unattended::events(kit.path() + "/logs/orim_ui.log"), "end:");
    ASSERT_EQ(sessionEnd.size(), 1u);
    EXPECT_EQ(sessionEnd[0].rfind("end: install ran: ./orim-installer.sh ", 0), 0u)
        << sessionEnd[0];
    // "; status 0" has 10 characters, so the event must end with exactly that.
    EXPECT_EQ(sessionEnd[0].substr(sessionEnd[0].size() - 10), "; status 0");

    // The installer log of the interactive run is removed before the replay.
    std::filesystem::remove(kit.path() + "/logs/orim-installer.log");
    // The replay runs from the kit folder, so the relative "logs/orim_ui.answers" points at the
    // file just saved.
    options.workdir = kit.path();
    unattended::Run run =
        unattended::run_without_terminal(options, {"--answers", "logs/orim_ui.answers"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Each argument vector of the replay must equal the interactive one, call for call.
    EXPECT_EQ(kit.script_calls(), interactive) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SavedAnswers,
    ::testing::Values(
        ReplayCase{"stack_only",
                   [](tui::Terminal &terminal, const std::string &targets) {
                       // The smallest session: the stack, one component, and a target.
                       stack_on(terminal);
                       components(terminal, {"orim-runtime"});
                       target(terminal, targets + "/stack");
                       done_to_main(terminal);
                   }},
        ReplayCase{"stack_devices_components_blank_path",
                   [](tui::Terminal &terminal, const std::string &targets) {
                       stack_on(terminal);
                       // Two devices and three components, and a target path with a blank in it.
                       devices(terminal, {"Lumen Pro 9 (gfx1130)", "Lumen 860 (gfx1142)"});
                       components(terminal, {"orim-runtime", "orim-math-libs", "orim-samples"});
                       target(terminal, targets + "/my target");
                       done_to_main(terminal);
                   }},
        ReplayCase{"driver_only", [](tui::Terminal &terminal,
                                     const std::string &) { driver_on(terminal, false); }},
        ReplayCase{"everything_on",
                   [](tui::Terminal &terminal, const std::string &targets) {
                       // Every dependency category, validated.
                       ASSERT_TRUE(
                           enter_and_wait(terminal, "Pre-Install Configuration", "Graphics ["));
                       // The padded labels pick the three dependency items; Enter on each switches
                       // it on.
                       for (const char *item : {"Orim     [", "Driver   [", "Graphics ["}) {
                           ASSERT_TRUE(move_to_item(terminal, item));
                           terminal.key(Key::Enter);
                       }
                       ASSERT_TRUE(move_to_item(terminal, "Validate Dependencies"));
                       terminal.key(Key::Enter);
                       // Validation can take a while, so this wait gets 8000 instead of the usual
                       // time.
                       ASSERT_TRUE(terminal.wait_for_text("All dependencies installed.", 8000));
                       // Enter after the result, then the same text must be on the message line.
                       terminal.key(Key::Enter);
                       ASSERT_TRUE(menus::wait_message(terminal, "All dependencies installed."));
                       done_to_main(terminal);
                       // The stack for every device, the whole stack, a target with a blank.
                       stack_on(terminal);
                       // "All supported devices (all)" is chosen, with both large components.
                       devices(terminal, {"All supported devices (all)"});
                       components(terminal, {"orim-full", "orim-dev-headers"});
                       target(terminal, targets + "/every thing");
                       done_to_main(terminal);
                       // The driver with "Start on install" set to "yes".
                       driver_on(terminal, true);
                       // A rule for all users, and no post-install step of the stack.
                       ASSERT_TRUE(enter_and_wait(terminal, "Post-Install Configuration",
                                                  "Set GPU access permissions"));
                       ASSERT_TRUE(move_to_item(terminal, "Add udev rule"));
                       terminal.key(Key::Enter);
                       ASSERT_TRUE(move_to_item(terminal, "Post Orim setup"));
                       terminal.key(Key::Enter);
                       ASSERT_TRUE(menus::wait_settled(terminal, [&] {
                           // Row 7 turns to "yes" for the udev rule and row 9 to "no" for the
                           // post-install step.
                           return text_at(terminal, 7, 32) == "yes" &&
                                  text_at(terminal, 9, 32) == "no";
                       }));
                       done_to_main(terminal);
                   }}),
    [](const ::testing::TestParamInfo<ReplayCase> &param) {
        // Each case's name becomes its test name, so the names must be valid gtest names.
        return std::string(param.param.name);
    });

} // namespace
