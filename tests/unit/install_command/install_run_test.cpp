// The exit path's run of the installer script: the printed command, the words
// the script receives through the shell, and the rejected path.
#include "config_builder.h"
#include "host/install_command.h"
#include "scratch.h"

#include <csignal>
#include <unistd.h>

#include <string>

namespace
{

using namespace config_builder;

// A stand-in installer script that records each argument as "[word]" and ends
// with the status given.
std::string write_script(const scratch::Folder &folder, const std::string &name, int status)
{
    // The file the recording script writes each argument into, one "[word]" per line.
    std::string record = folder.at("argv.txt");
    return folder.write(
        name, scratch::argument_recorder(record) + "exit " + std::to_string(status) + "\n", true);
}

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Both streams go to files only while the capture objects live. They must be gone before the files
// are read, hence the inner block.
RunResult run(const scratch::Folder &folder, const OfflineConfig &config, const std::string &script)
{
    RunResult result{};
    {
        scratch::CapturedOutput out(folder.at("stdout.txt"), STDOUT_FILENO);
        scratch::CapturedOutput err(folder.at("stderr.txt"), STDERR_FILENO);
        result.status = run_install_script(&config, script.c_str());
    }
    result.out = scratch::read_file(folder.at("stdout.txt"));
    result.err = scratch::read_file(folder.at("stderr.txt"));
    return result;
}

// The exact stderr text expected when the script ends with a nonzero status.
std::string failure_line(const std::string &script, int status)
{
    return "ERROR: " + script + " ended with exit status " + std::to_string(status) +
           "; the installation is not complete.\n";
}

struct ScriptCase {
    const char *name;
    OfflineConfig config;
    int scriptStatus;
    std::string printedLine; // after the script path
    std::string words;       // as recorded by the script
};

TEST(RunInstallScript, PrintsTheCommandAndTheScriptGetsEachWordWhole)
{
    // The printed line is the line as built, quoting included. The recorded words show what the
    // script received after the shell removed that quoting.
    const ScriptCase cases[] = {
        {"stack only", stack("/opt", "gfx1100", "core,libs"), 0,
         "orim target=/opt gfx=gfx1100 compo=core,libs nopostorim",
         "[orim]\n[target=/opt]\n[gfx=gfx1100]\n[compo=core,libs]\n[nopostorim]\n"},
        {"a failing script's status is passed on", with_post_setup(stack("/opt", "gfx942", "core")),
         7, "orim target=/opt gfx=gfx942 compo=core",
         "[orim]\n[target=/opt]\n[gfx=gfx942]\n[compo=core]\n"},
        // Two blanks after the script name: the shell still sees vazire first.
        {"driver only", with_access(with_driver(fresh(), true), true, false), 0,
         " vazire vazire-start gpu-access=user", "[vazire]\n[vazire-start]\n[gpu-access=user]\n"},
        {"blank in the path, quotes and marks in the lists",
         stack("/home/user/my stack", "gfx'942", " core;touch x"), 0,
         "orim target='/home/user/my stack' gfx='gfx'\\''942' compo=' core;touch x' nopostorim",
         "[orim]\n[target=/home/user/my stack]\n[gfx=gfx'942]\n[compo= core;touch "
         "x]\n[nopostorim]\n"},
        {"driver only skips the path check",
         [] {
             // installOrim is 0, so the path with a dollar sign is never checked and the driver
             // run goes ahead.
             OfflineConfig config = with_driver(stack("/opt/$bad", "", ""), false);
             config.orimConfig.installOrim = 0;
             return config;
         }(),
         0, " vazire", "[vazire]\n"},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so argv.txt holds only this run's words.
        scratch::Folder folder;
        std::string script = write_script(folder, "orim-installer.sh", c.scriptStatus);
        RunResult result = run(folder, c.config, script);
        EXPECT_EQ(result.status, c.scriptStatus);
        // Printed as "Running: ", the script path, one blank, then the argument line.
        EXPECT_EQ(result.out, "Running: " + script + " " + c.printedLine + "\n");
        // stderr stays empty on success; otherwise it carries the failure line with the script's
        // own status.
        EXPECT_EQ(result.err,
                  c.scriptStatus == 0 ? std::string() : failure_line(script, c.scriptStatus));
        EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), c.words);
    }
}

TEST(RunInstallScript, AScriptEndedByASignalIsAFailureWithTheShellsStatus)
{
    scratch::Folder folder;
    // The script signals its own shell with SIGTERM, so its exit 0 is never reached.
    std::string script =
        folder.write("orim-installer.sh", "#!/bin/sh\nkill -TERM $$\nexit 0\n", true);
    RunResult result = run(folder, stack("/opt", "gfx942", "core"), script);
    // Where SIGTERM is 15, as on Linux, the expected status is 143.
    EXPECT_EQ(result.status, 128 + SIGTERM);
    // The shell may say "Terminated" first; our line comes last.
    std::string line = failure_line(script, 128 + SIGTERM);
    // Checked first so the substr below never starts past the end.
    ASSERT_GE(result.err.size(), line.size());
    EXPECT_EQ(result.err.substr(result.err.size() - line.size()), line);
}

TEST(RunInstallScript, RejectsAPathWithOtherCharactersWithoutRunningTheScript)
{
    // A dollar sign, a semicolon, an empty path, a quote, and bytes outside ASCII: each must be
    // refused.
    const char *paths[] = {"/opt/$HOME", "/opt;touch x", "", "/opt/it's", "/opt/caf\xc3\xa9"};
    for (const char *path : paths) {
        SCOPED_TRACE(path);
        scratch::Folder folder;
        std::string script = write_script(folder, "orim-installer.sh", 0);
        RunResult result = run(folder, stack(path, "gfx942", "core"), script);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "ERROR: Install path contains invalid characters. Aborting.\n");
        // No argv.txt means the script never started.
        EXPECT_FALSE(scratch::exists(folder.at("argv.txt")));
    }
}

TEST(RunInstallScript, FullListsRunWholeAndAnOverlongCommandIsRefusedNotCut)
{
    // Both lists at their longest, every character one the shell must see quoted.
    const std::string full(sizeof OrimConfig::gfxList - 1, ' ');
    OfflineConfig config = stack("/opt", full.c_str(), full.c_str());
    {
        scratch::Folder folder;
        std::string script = write_script(folder, "orim-installer.sh", 0);
        RunResult result = run(folder, config, script);
        EXPECT_EQ(result.status, 0);
        // Both full lists arrive whole, blanks and all.
        EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "[orim]\n[target=/opt]\n[gfx=" + full +
                                                                 "]\n[compo=" + full +
                                                                 "]\n[nopostorim]\n");
    }
    // A command past its room: nothing runs, nothing is cut, and the line says why.
    scratch::Folder folder;
    write_script(folder, "orim-installer.sh", 0);
    // The extra slashes still name the same script, but the path alone exceeds
    // INSTALL_COMMAND_LENGTH.
    std::string script =
        folder.path() + "/" + std::string(INSTALL_COMMAND_LENGTH, '/') + "orim-installer.sh";
    RunResult result = run(folder, config, script);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "ERROR: Install command too long. Aborting.\n");
    // Refused outright, so no cut-down command ran the script.
    EXPECT_FALSE(scratch::exists(folder.at("argv.txt")));
}

TEST(RunInstallCommand, RunsTheKitsScriptFromTheWorkingDirectory)
{
    scratch::Folder folder;
    write_script(folder, "orim-installer.sh", 3);
    OfflineConfig config = with_access(with_driver(fresh(), false), false, true);
    OfflineConfig *saved = g_pConfig;
    g_pConfig = &config;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    int status;
    {
        scratch::CapturedOutput out(folder.at("stdout.txt"), STDOUT_FILENO);
        status = run_install_command();
    }
    EXPECT_EQ(chdir(previous), 0);
    g_pConfig = saved;
    // The script's status 3 is passed back unchanged.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(scratch::read_file(folder.at("stdout.txt")),
              "Running: ./orim-installer.sh  vazire gpu-access=all\n");
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "[vazire]\n[gpu-access=all]\n");
}

} // namespace
