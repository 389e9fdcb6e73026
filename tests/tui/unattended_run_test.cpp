// `orim_ui --answers FILE [--dry-run]` as a cluster's tools start it: no
// terminal on any stream and no controlling terminal. A file it does not
// understand, or a check that refuses the install, ends it before the kit's
// script is called, with one line saying why and a status saying what kind.
#include "unattended_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Three answers that every test using them expects the kit to accept; tests append orim.path, and
// sometimes driver keys, to make a complete file.
const char *GOOD_STACK = "orim.install = yes\n"
                         "orim.devices = gfx1210\n"
                         "orim.components = orim-runtime\n";

// A kit whose own script records every call, one GPU detected.
struct RunKit {
    // A RunKit is built fresh in each case and each loop pass below, so script_calls() and
    // events() only ever show that one run.
    menus::Kit kit;
    RunKit()
    {
        // The kit's own script is what records calls. Tests that replace orim-installer.sh lose
        // that record, which is why the install test checks the call list only for its "done"
        // case.
        kit.use_kit_script();
        // gfx1210 matches the orim.devices value in GOOD_STACK and the "1 GPU(s) detected" entry
        // the dry-run test expects in its start event.
        kit.gpu("gfx1210");
    }
    // Writes text to answers.txt in the kit folder and runs with "--answers answers.txt" followed
    // by any extra flags, so for the dry run the arguments read "--answers answers.txt --dry-run".
    unattended::Run answers(const std::string &text, std::vector<std::string> extra = {})
    {
        kit.write("answers.txt", text);
        std::vector<std::string> args = {"--answers", "answers.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The file is named by a relative path. The messages in the bad-file table echo it exactly
        // as given, e.g. "answers.txt:2: ...".
        return unattended::run_without_terminal(kit.options(), args);
    }
    std::vector<std::string> events() const
    {
        // The log that the dry run prints as "Session log:" is the one read here, one entry per
        // event line.
        return unattended::events(kit.path() + "/logs/orim_ui.log");
    }
};

// One refused answers file: what to put at the answers path and the exact message expected.
struct BadFile {
    const char *name;
    // When text is null and directory is false, nothing exists at the path, which gives the
    // missing_file case.
    const char *text; // null: no file at all
    // Set only with a null text, so the path is a folder and never a file.
    bool directory;   // the path names a folder
    // Compared against the whole of standard error, including the "orim_ui: " prefix and the
    // trailing newline.
    const char *line; // the whole line on standard error, after "orim_ui: "
};

// gtest prints a parameter through this, so failures name the case rather than dumping the struct.
void PrintTo(const BadFile &bad, std::ostream *out)
{
    *out << bad.name;
}

class BadAnswers : public ::testing::TestWithParam<BadFile>
{
};

// Status 2 is shared with command-line mistakes, while refusing checks give 3 and a missing
// terminal gives 1. The file is refused before the kit's script gets any call, even a dependency
// check.
TEST_P(BadAnswers, EndWithStatusTwoAndOneLineNamingFileLineAndFault)
{
    const BadFile &bad = GetParam();
    RunKit kit;
    // A missing file is produced by writing nothing at all.
    if (bad.text != nullptr)
        kit.kit.write("answers.txt", bad.text);
    // Creating a folder under the answers name makes reading fail with "it is a directory".
    if (bad.directory)
        std::filesystem::create_directories(kit.kit.path() + "/answers.txt");
    unattended::Run run =
        unattended::run_without_terminal(kit.kit.options(), {"--answers", "answers.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("orim_ui: ") + bad.line + "\n");
    // The list must be empty: a refused file may not reach even the deps=validate check.
    EXPECT_TRUE(kit.kit.script_calls().empty()) << "the kit's script ran";
    // Exactly one end event is expected, and it must begin with the refusal text; rfind(prefix, 0)
    // == 0 is a starts-with test.
    std::vector<std::string> ends = unattended::events_of(kit.events(), "end:");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].rfind("end: answers file answers.txt refused", 0), 0u) << ends[0];
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadAnswers,
    ::testing::Values(
        BadFile{"unknown_key", "orim.install = yes\norim.gfx = gfx1210\n", false,
                "answers.txt:2: unknown key 'orim.gfx'"},
        BadFile{"repeated_key", "# once\norim.install = yes\norim.install = yes\n", false,
                "answers.txt:3: orim.install is given twice (first on line 2)"},
        BadFile{"bad_value", "orim.install = maybe\n", false,
                "answers.txt:1: orim.install: 'maybe' is not yes or no"},
        BadFile{"unknown_device_code", "orim.install = yes\n\norim.devices = gfx1210,gfx4242\n",
                false,
                "answers.txt:3: orim.devices: 'gfx4242' is not a device code this kit lists"},
        BadFile{"unknown_component", "orim.components = orim-runtime,orim-debugger\n", false,
                "answers.txt:1: orim.components: 'orim-debugger' is not a component this kit "
                "lists"},
        BadFile{"missing_file", nullptr, false,
                "answers.txt: cannot be read: No such file or directory"},
        BadFile{"a_directory", nullptr, true, "answers.txt: cannot be read: it is a directory"}),
    [](const ::testing::TestParamInfo<BadFile> &param) { return std::string(param.param.name); });

// A dry run does every check and prints the summary and the installer command, but the kit's
// script is never called.
TEST(UnattendedRun, DryRunChecksAndPrintsTheCommandButRunsNothing)
{
    RunKit kit;
    // The host state is set so the driver check reports "vazire driver not installed.", which both
    // the output and the driver verdict event expect.
    kit.kit.host(menus::HostState{true, false, "", ""});
    scratch::Folder targets;
    // The target name holds a blank, which the path rule allows. That blank is why the command
    // shows target='...' in single quotes.
    std::filesystem::create_directories(targets.at("my target"));
    unattended::Run run =
        kit.answers(std::string(GOOD_STACK) + "orim.path = " + targets.at("my target") +
                        "\ndriver.install = yes\ndriver.start = yes\n",
                    {"--dry-run"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // The summary cuts the install path to its first 14 characters plus "...", while the command
    // line carries the full path. The device and component lines echo GOOD_STACK.
    const std::string expected =
        "orim_ui v1.3-7.0.1: dry run from answers.txt\n"
        "Orim 7.0.1: Install Path valid.\n"
        "vazire driver not installed.\n"
        "Install Configuration\n"
        "\n"
        "  Orim Install: yes\n"
        "        Device: gfx1210\n"
        "    Components: orim-runtime\n"
        "  Install Path: " +
        targets.at("my target").substr(0, 14) +
        "...\n"
        "\n"
        "Driver Install: yes\n"
        "Dry run: would run: ./orim-installer.sh orim vazire vazire-start target='" +
        targets.at("my target") +
        "' gfx=gfx1210 compo=orim-runtime\n"
        "Session log: " +
        kit.kit.path() + "/logs/orim_ui.log\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_TRUE(kit.kit.script_calls().empty()) << "the kit's script ran";
    std::vector<std::string> events = kit.events();
    // At least the start event, two verdicts, the quiet find and the end event.
    ASSERT_GE(events.size(), 4u);
    // The start event records the mode, that no terminal is present, TERM, and each detected GPU
    // with its id and device code.
    EXPECT_EQ(events[0].rfind("start: orim_ui v1.3-7.0.1, dry run from answers, no terminal, "
                              "TERM=xterm-256color; 1 GPU(s) detected: Vela X300 (0x7410, gfx1210)",
                              0),
              0u)
        << events[0];
    // The stack verdict names the target, the check's text and how many existing copies were
    // found, here none.
    EXPECT_EQ(unattended::events_of(events, "verdict (stack status): target " +
                                                targets.at("my target") +
                                                ": Orim 7.0.1: Install Path valid.; 0 copies found")
                  .size(),
              1u);
    EXPECT_EQ(
        unattended::events_of(events, "verdict (driver): vazire driver not installed.").size(), 1u);
    // The search's own find has its line; without a screen it runs quietly.
    EXPECT_EQ(unattended::events_of(events, "run (quiet): find -H ").size(), 1u);
    // The end event is last and carries the command that would have run.
    EXPECT_EQ(events.back().rfind("end: dry run; would run: ./orim-installer.sh orim vazire", 0),
              0u)
        << events.back();
}

// Three outcomes of the real run: the kit script's 0, a script exiting 5, and a script killing
// itself with SIGTERM. 143 is the shell's 128 + signal 15, and orim_ui must pass each status on as
// its own.
TEST(UnattendedRun, TheInstallRunsWithTheScriptsStatusAndIsLogged)
{
    struct Case {
        const char *name;
        const char *script; // null: the kit's own
        int status;
    };
    for (Case c : {Case{"done", nullptr, 0}, Case{"failed", "#!/bin/sh\nexit 5\n", 5},
                   Case{"killed", "#!/bin/sh\nkill -TERM $$\nsleep 5\n", 143}}) {
        SCOPED_TRACE(c.name);
        RunKit kit;
        // The replacement script writes no call record, so script_calls() is checked only in the
        // "done" case.
        if (c.script != nullptr)
            kit.kit.write("orim-installer.sh", c.script);
        // "/" exists and uses only allowed characters. With no driver keys, the command is only
        // "orim target=/ gfx=... compo=...".
        unattended::Run run = kit.answers(std::string(GOOD_STACK) + "orim.path = /\n");
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // The "Running:" line appears whatever the script's outcome, because it is printed before
        // the script's status is known.
        EXPECT_NE(run.out.find("Running: ./orim-installer.sh orim target=/ gfx=gfx1210 "
                               "compo=orim-runtime\n"),
                  std::string::npos)
            << run.out;
        std::vector<std::string> events = kit.events();
        ASSERT_FALSE(events.empty());
        // The last event pairs the command with the status, so a failed or killed run can be told
        // apart in the log alone.
        EXPECT_EQ(events.back(), "end: install ran: ./orim-installer.sh orim target=/ gfx=gfx1210 "
                                 "compo=orim-runtime; status " +
                                     std::to_string(c.status));
        // Only a non-zero status adds the "not complete" line to standard error.
        if (c.status != 0)
            EXPECT_NE(run.err.find("ended with exit status " + std::to_string(c.status) +
                                   "; the installation is not complete."),
                      std::string::npos)
                << run.err;
        else
            EXPECT_EQ(kit.kit.script_calls(),
                      (std::vector<std::vector<std::string>>{
                          {"orim", "target=/", "gfx=gfx1210", "compo=orim-runtime"}}));
    }
}

// A copy known to the package manager under the install path blocks the install with status 3,
// before anything runs.
TEST(UnattendedRun, APackageManagerCopyStopsTheInstallWithStatusThree)
{
    // The test mounts a tmpfs on /opt, which needs a private mount namespace.
    if (!menus::mount_namespace_allowed())
        GTEST_SKIP() << "private mount namespaces are not allowed here";
    RunKit kit;
    menus::HostState host;
    // The host's package listing reports orim-core 7.0.1 as installed; together with the folder
    // made below, the verdict counts one copy.
    host.extraInstalled = "orim-core7.0.1/stable,now 7.0.1 amd64 [installed]\n";
    kit.kit.host(host);
    kit.kit.write("answers.txt", std::string(GOOD_STACK) + "orim.path = /opt\n");
    tui::LaunchOptions options = kit.kit.options();
    // orim_ui now starts through sh, so the working directory is set to the kit folder, where
    // answers.txt was written.
    options.workdir = kit.kit.path();
    // unshare -m gives the shell its own mount namespace, so the tmpfs and /opt/orim/core-7.0.1
    // exist for this run only, and exec replaces the shell with orim_ui.
    options.program = "/usr/bin/unshare";
    unattended::Run run = unattended::run_without_terminal(
        options, {"-m", "sh", "-c",
                  "mount -t tmpfs none /opt && mkdir -p /opt/orim/core-7.0.1 && exec " +
                      menus::orim_ui() + " --answers answers.txt"});
    // Status 3 and the two-line refusal match the other refusing checks below.
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(run.err, "ERROR: Orim 7.0.1 package manager install found. Uninstall required.\n"
                       "Nothing was installed.\n");
    // No "Running:" line means the refusal came before the install started.
    EXPECT_EQ(run.out.find("Running:"), std::string::npos) << run.out;
    EXPECT_TRUE(kit.kit.script_calls().empty()) << "the kit's script ran";
    std::vector<std::string> verdicts = unattended::events_of(kit.events(), "verdict (stack");
    ASSERT_EQ(verdicts.size(), 1u);
    // The verdict event lists the folder it found, here the one created inside the private /opt.
    EXPECT_NE(verdicts[0].find("package manager install found. Uninstall required.; 1 copies "
                               "found: /opt/orim/core-7.0.1"),
              std::string::npos)
        << verdicts[0];
}

// The same version folder under the target, without a package-manager record, only warns: status
// 0, the warning on standard output, and one script call.
TEST(UnattendedRun, ARunfileCopyWarnsAndTheInstallGoesOn)
{
    RunKit kit;
    scratch::Folder target;
    std::filesystem::create_directories(target.at("orim/core-7.0.1"));
    unattended::Run run =
        kit.answers(std::string(GOOD_STACK) + "orim.path = " + target.path() + "\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("WARNING: Orim 7.0.1 runfile install found.  Uninstall optional.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(kit.kit.script_calls().size(), 1u);
}

// Each refusal names what the screens would have shown.
TEST(UnattendedRun, ChecksThatRefuseEndWithStatusThreeAndRunNothing)
{
    struct Case {
        const char *name;
        std::string text;
        const char *error;
    };
    // A missing folder and a ';' in the path share one message that lists the allowed characters,
    // while a path to a regular file gets its own message. The last three cases fail checks of the
    // host rather than of the file.
    const std::vector<Case> cases = {
        {"path_missing", std::string(GOOD_STACK) + "orim.path = /no/such/folder\n",
         "ERROR: Orim Install Path Invalid: /no/such/folder (allowed: letters, digits, / - _ . "
         "and the blank; the folder must exist).\n"},
        {"path_characters", std::string(GOOD_STACK) + "orim.path = /tmp/a;b\n",
         "ERROR: Orim Install Path Invalid: /tmp/a;b (allowed: letters, digits, / - _ . and the "
         "blank; the folder must exist).\n"},
        {"path_a_file", std::string(GOOD_STACK) + "orim.path = /etc/os-release\n",
         "ERROR: Orim Install Path Invalid: /etc/os-release is not a folder.\n"},
        {"no_component", "orim.install = yes\norim.devices = gfx1210\norim.path = /\n",
         "ERROR: Orim Install: no component selected (orim.components).\n"},
        {"nothing_chosen", "post.gpu_access = user\n",
         "ERROR: The answers install nothing: orim.install and driver.install are both no.\n"},
        {"no_dkms", "driver.install = yes\n",
         "ERROR: dkms is not installed. Unable to install vazire driver.\n"},
        {"deps_missing", "pre.orim_deps = yes\npre.validate = yes\ndriver.install = yes\n",
         "ERROR: 6 Dependencies missing. deps_list.txt written.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunKit kit;
        scratch::Folder tools;
        // A fake dpkg-query, put first on PATH, prints "not-installed" whatever it is asked, so
        // every package query made through it sees nothing installed.
        tools.write("dpkg-query", "#!/bin/sh\nprintf 'unknown ok not-installed'\n", true);
        tui::LaunchOptions options = kit.kit.options();
        unattended::put_first_on_path(options, tools.path());
        kit.kit.write("answers.txt", c.text);
        unattended::Run run =
            unattended::run_without_terminal(options, {"--answers", "answers.txt"});
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_EQ(run.err, std::string(c.error) + "Nothing was installed.\n");
        EXPECT_EQ(run.out.find("Running:"), std::string::npos) << run.out;
        // The script may be called here only for the dependency check, whose first argument is
        // deps=validate; an install call would fail this.
        for (const auto &call : kit.kit.script_calls())
            EXPECT_EQ(call.front(), "deps=validate") << "only the check may call the script";
    }
}

// --help and --version end with status 0. Each mistake ends with status 2 and the hint "(see
// orim_ui --help)"; a near-miss like "--answer" is not taken as "--answers".
TEST(UnattendedCommandLine, HelpVersionAndMistakes)
{
    RunKit kit;
    unattended::Run help = unattended::run_without_terminal(kit.kit.options(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: orim_ui ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("orim_ui --answers FILE [--dry-run]"), std::string::npos);
    unattended::Run version = unattended::run_without_terminal(kit.kit.options(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "orim_ui v1.3-7.0.1\n");
    struct Case {
        std::vector<std::string> args;
        const char *error;
    };
    for (const Case &c : {Case{{"--answer", "a"}, "orim_ui: unknown argument '--answer'"},
                          Case{{"--answers"}, "orim_ui: --answers needs a file"},
                          Case{{"--dry-run"}, "orim_ui: --dry-run goes with --answers FILE"}}) {
        unattended::Run run = unattended::run_without_terminal(kit.kit.options(), c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string(c.error) + " (see orim_ui --help)\n");
    }
    // None of these command lines reaches the kit's script.
    EXPECT_TRUE(kit.kit.script_calls().empty());
}

// Without --answers and without a terminal, the refusal points the way.
TEST(UnattendedCommandLine, NoTerminalWithoutAnswersNamesTheAnswersOption)
{
    // With no arguments and no terminal, the run ends with status 1 and an error that names
    // --answers. Nothing goes to standard output.
    RunKit kit;
    unattended::Run run = unattended::run_without_terminal(kit.kit.options(), {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ERROR: orim_ui needs a terminal on standard input and output (for an "
                       "unattended install: orim_ui --answers FILE). Exiting.\n");
    EXPECT_EQ(run.out, "");
}

} // namespace
