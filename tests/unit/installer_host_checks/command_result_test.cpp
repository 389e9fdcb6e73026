// How an outside run ended (status, keyboard signals), the quiet child of the
// progress-bar runs, and the wait for Enter after a failed visible run.
#include "child_process.h"
#include "host/run_command.h"
#include "scratch.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace
{

// One row of the outcome table: a CommandResult, given in the order started, status,
// keyboardSignal as the later checks name them, and the outcome command_outcome must map it to.
struct OutcomeCase {
    const char *name;
    CommandResult result;
    CommandOutcome outcome;
};

// Traced through the rows: status 0 is Succeeded even when a key came, any other status becomes
// Interrupted only when a key came and is Failed otherwise (128 + SIGTERM and the unwaited -1
// included), and started false is NotStarted whatever the status.
const OutcomeCase outcomeCases[] = {
    {"exit 0", {true, 0, false}, CommandOutcome::Succeeded},
    {"exit 0 after a key the command ignored", {true, 0, true}, CommandOutcome::Succeeded},
    {"exit 2", {true, 2, false}, CommandOutcome::Failed},
    {"killed by SIGTERM from elsewhere", {true, 128 + SIGTERM, false}, CommandOutcome::Failed},
    {"killed after Ctrl+C", {true, 128 + SIGINT, true}, CommandOutcome::Interrupted},
    {"exit 1 after Ctrl+\\", {true, 1, true}, CommandOutcome::Interrupted},
    {"not waited for", {true, -1, false}, CommandOutcome::Failed},
    {"no child", {false, -1, false}, CommandOutcome::NotStarted},
};

TEST(CommandOutcome, SuccessIsStatusZeroAndAKeyMakesAFailureAnInterruption)
{
    for (const OutcomeCase &c : outcomeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(command_outcome(c.result), c.outcome);
    }
}

// The script text follows a "#!/bin/sh" line; status and keyboardSignal are what
// execute_cmd_result must report for it.
struct StatusCase {
    const char *name;
    const char *script;
    int status;
    bool keyboardSignal;
};

// $PPID is the process that called execute_cmd_result, so the two keyboard rows hit the caller,
// not the script, and the script's own exit code still comes through. The sleep only runs if the
// kill failed, and a death by signal is expected as 128 plus the signal number.
const StatusCase statusCases[] = {
    {"exit 3", "exit 3\n", 3, false},
    {"killed by SIGTERM", "kill -TERM $$\nsleep 5\n", 128 + SIGTERM, false},
    {"Ctrl+C reached the installer, then exit 4", "kill -INT $PPID\nexit 4\n", 4, true},
    {"Ctrl+\\ reached the installer, then success", "kill -QUIT $PPID\nexit 0\n", 0, true},
};

// Run in a child of the test, so a signal that got through would end only that.
TEST(ExecuteCmdResult, GivesTheExitStatusAndWhetherAKeyboardSignalCame)
{
    for (const StatusCase &c : statusCases) {
        SCOPED_TRACE(c.name);
        scratch::Folder folder;
        std::string script = folder.write("script", std::string("#!/bin/sh\n") + c.script, true);
        // A SIGINT or SIGQUIT that the hold did not catch would end this child, and the check on
        // the outcome below would then fail instead of the whole test binary dying.
        child_process::Outcome outcome = child_process::run([&] {
            CommandResult result = execute_cmd_result(script.c_str(), "", nullptr);
            EXPECT_TRUE(result.started);
            EXPECT_EQ(result.status, c.status);
            EXPECT_EQ(result.keyboardSignal, c.keyboardSignal);
            // The next run starts without the last one's key.
            std::string quiet = folder.write("quiet", "#!/bin/sh\nexit 0\n", true);
            EXPECT_FALSE(execute_cmd_result(quiet.c_str(), "", nullptr).keyboardSignal);
        });
        EXPECT_EQ(outcome, child_process::Outcome::passed);
    }
}

TEST(ExecuteCmdResult, ProgramThatCannotRunFailsWithStatusOne)
{
    scratch::Folder folder;
    // The fork succeeds, so started is true; only the exec fails, and that child ends with status
    // 1. This makes the outcome Failed, not NotStarted.
    CommandResult result = execute_cmd_result(folder.at("absent").c_str(), "", nullptr);
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(command_outcome(result), CommandOutcome::Failed);
}

// The handling the installer had is back after release, whatever came meanwhile.
TEST(KeyboardSignalHold, NotesTheKeysAndGivesTheHandlingBack)
{
    child_process::Outcome outcome = child_process::run([] {
        // Set here: an earlier test in this process may have started curses,
        // which puts its own handler in place.
        struct sigaction usual = {};
        usual.sa_handler = SIG_DFL;
        sigemptyset(&usual.sa_mask);
        // SIGINT is set to default and SIGQUIT to ignore on purpose, so the release can be checked
        // against two different earlier settings.
        ASSERT_EQ(sigaction(SIGINT, &usual, nullptr), 0);
        usual.sa_handler = SIG_IGN;
        ASSERT_EQ(sigaction(SIGQUIT, &usual, nullptr), 0);

        KeyboardSignalHold hold;
        hold_keyboard_signals(&hold);
        EXPECT_FALSE(keyboard_signal_arrived());
        // With SIGINT at its default this raise would end the child; it survives only because the
        // hold has put its own handler in place.
        ASSERT_EQ(raise(SIGINT), 0);
        EXPECT_TRUE(keyboard_signal_arrived());
        // It returns true because a key arrived during the hold.
        EXPECT_TRUE(release_keyboard_signals(&hold));

        struct sigaction after = {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_DFL);
        ASSERT_EQ(sigaction(SIGQUIT, nullptr, &after), 0);
        EXPECT_EQ(after.sa_handler, SIG_IGN);

        // A second hold with no signal raised releases false, so each hold starts with the flag
        // cleared.
        hold_keyboard_signals(&hold);
        EXPECT_FALSE(release_keyboard_signals(&hold));
    });
    EXPECT_EQ(outcome, child_process::Outcome::passed);
}

// The command itself gets the keys' usual meaning; one the installer was started
// with ignored stays ignored.
TEST(KeyboardSignalHold, TheCommandGetsTheUsualHandling)
{
    child_process::Outcome outcome = child_process::run([] {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // SIGQUIT is ignored before the hold, so the command inherits it as ignored, while SIGINT
        // goes back to its default.
        ASSERT_EQ(sigaction(SIGQUIT, &ignore, nullptr), 0);
        KeyboardSignalHold hold;
        hold_keyboard_signals(&hold);
        char *const vector[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                                const_cast<char *>("kill -QUIT $$; kill -INT $$; exit 9"), nullptr};
        // The -1 is the error descriptor, as in the StartQuietCommand test below; the hold is
        // passed so the child can undo it before exec.
        pid_t child = start_quiet_command("/bin/sh", vector, -1, &hold);
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(child_process::wait_bounded(child, &status), child);
        // The shell survives its ignored QUIT and is killed by its INT before "exit 9", which
        // gives 128 + SIGINT.
        EXPECT_EQ(command_exit_status(status), 128 + SIGINT);
        // Signals that the command sends to itself are not keys reaching the installer, so the
        // release reports none.
        EXPECT_FALSE(release_keyboard_signals(&hold));
    });
    EXPECT_EQ(outcome, child_process::Outcome::passed);
}

TEST(StartQuietCommand, StandardErrorGoesToTheGivenFileAndOutputNowhere)
{
    scratch::Folder folder;
    std::string errors = folder.at("errors.txt");
    std::string streams = folder.at("streams.txt");
    // With O_CLOEXEC the descriptor is not left open in the child under its own number; the
    // expected "to-error" shows that it still becomes the child's standard error.
    int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(errorFd, 0);
    char *const vector[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                            const_cast<char *>("echo to-output; echo to-error >&2"), nullptr};
    {
        scratch::CapturedOutput capture(streams);
        // The first run sends standard error to the file and the second passes -1. The captured
        // streams stay empty in both runs, so neither output stream reaches the test's terminal.
        for (int fd : {errorFd, -1}) {
            pid_t child = start_quiet_command("/bin/sh", vector, fd, nullptr);
            ASSERT_GT(child, 0);
            int status = 0;
            ASSERT_EQ(child_process::wait_bounded(child, &status), child);
            EXPECT_EQ(command_exit_status(status), 0);
        }
    }
    close(errorFd);
    EXPECT_EQ(scratch::read_file(errors), "to-error\n");
    EXPECT_EQ(scratch::read_file(streams), "");
}

struct EnterCase {
    const char *name;
    const char *typed; // written to the input, which is then closed
    bool enter;
    const char *left; // what the wait did not read
};

// The wait consumes input up to and including the first line end and leaves the rest. Without a
// line end it reads to the end of input and returns false.
const EnterCase enterCases[] = {
    {"Enter alone", "\n", true, ""},
    {"a line", "yes please\nnext", true, "next"},
    {"input closed at once", "", false, ""},
    {"input closed without a line end", "half a line", false, ""},
};

TEST(WaitForEnter, PromptsThenReadsUpToTheLineEndOrTheEndOfInput)
{
    for (const EnterCase &c : enterCases) {
        SCOPED_TRACE(c.name);
        int input[2];
        int output[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        std::string typed = c.typed;
        // The text is tiny and fits in the pipe buffer, so this single write cannot block before
        // anything reads it.
        ASSERT_EQ(write(input[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        close(input[1]);

        EXPECT_EQ(wait_for_enter(input[0], output[1]), c.enter);
        // Closing the write end makes the read below return 0 on an empty pipe instead of
        // blocking.
        close(output[1]);
        char shown[128] = {};
        ssize_t length = read(output[0], shown, sizeof shown - 1);
        EXPECT_EQ(std::string(shown, length > 0 ? static_cast<size_t>(length) : 0),
                  "Press Enter to return to the installer.\n");
        char rest[64] = {};
        // The input's write end is already closed, so this read gives exactly what the wait did
        // not consume, or 0 bytes.
        length = read(input[0], rest, sizeof rest - 1);
        EXPECT_EQ(std::string(rest, length > 0 ? static_cast<size_t>(length) : 0), c.left);
        close(input[0]);
        close(output[0]);
    }
}

// A prompt no one can see does not stop the wait from ending.
TEST(WaitForEnter, EndsWhenTheOutputIsGone)
{
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    close(input[1]);
    // With no output descriptor the wait still ends at end of input and returns false.
    EXPECT_FALSE(wait_for_enter(input[0], -1));
    close(input[0]);
}

} // namespace
