#include "host/run_command.h"

#include "common/bounded_copy.h"
#include "host/session_log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

// Set by the handler that stands in for the installer's own while a command runs.
volatile sig_atomic_t gKeyboardSignal = 0;

void note_keyboard_signal(int signal)
{
    (void)signal;
    gKeyboardSignal = 1;
}

const char *const ENTER_PROMPT = "Press Enter to return to the installer.\n";

// In the child, after exec failed: the reason on its standard error ("./x.sh:
// Permission denied"), so a visible run says why before the Enter prompt and a
// quiet one leaves it where its errors go. Then the child ends with status 1.
[[noreturn]] void exit_exec_failed(const char *program)
{
    char line[COMMAND_LINE_LENGTH];
    int length =
        snprintf(line, sizeof line, "%s: %s\n", program != nullptr ? program : "", strerror(errno));
    if (length > 0)
        (void)!write(STDERR_FILENO, line, strnlen(line, sizeof line - 1));
    _exit(1);
}

// Runs a built argument vector. The child's standard output and error go to
// /dev/null when there is no window, so a silent run cannot scribble over the
// curses screen.
CommandResult run_command_vector(const char *program, char *const vector[], WINDOW *win,
                                 bool pauseOnFailure)
{
    CommandResult result = {false, -1, false};
    if (win != nullptr) {
        def_prog_mode();
        endwin();
    }

    KeyboardSignalHold hold;
    hold_keyboard_signals(&hold);
    long startedMs = session_log_clock_ms();
    pid_t child = fork();
    if (child == 0) {
        child_keyboard_signals(&hold);
        if (win == nullptr) {
            int null_fd = open("/dev/null", O_WRONLY);
            if (null_fd >= 0) {
                // A failed redirect leaves the inherited descriptor: the command
                // still runs, only less quietly.
                (void)dup2(null_fd, STDOUT_FILENO);
                (void)dup2(null_fd, STDERR_FILENO);
                if (null_fd > STDERR_FILENO)
                    close(null_fd);
            }
        }
        if (program != nullptr)
            execv(program, vector);
        // _exit: the parent's stdio buffers and exit handlers are not ours to run.
        exit_exec_failed(program);
    }

    if (child >= 0) {
        result.started = true;
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited == child)
            result.status = command_exit_status(status);
    }
    // Keys typed during the run were the command's or no one's; left in the
    // queue, an Enter would start the same run again from the menu.
    if (isatty(STDIN_FILENO))
        (void)tcflush(STDIN_FILENO, TCIFLUSH);
    // Only keys that came while the command ran say it was interrupted; the keys
    // stay held through the wait, where Ctrl+C just returns to the installer.
    result.keyboardSignal = gKeyboardSignal != 0;
    session_log_run({vector, win != nullptr ? SessionRunMode::Visible : SessionRunMode::Quiet,
                     result.started, result.status, result.keyboardSignal,
                     session_log_clock_ms() - startedMs,
                     win != nullptr ? "the terminal" : "/dev/null"});
    if (win != nullptr && pauseOnFailure && result.status != 0)
        (void)wait_for_enter(STDIN_FILENO, STDOUT_FILENO);
    (void)release_keyboard_signals(&hold);

    if (win != nullptr) {
        reset_prog_mode();
        wrefresh(win);
    }
    return result;
}

int execute_cmd_code(const CommandResult &result)
{
    if (!result.started)
        return -1;
    return result.status == 0 ? 0 : 1;
}

// Splits the line into `vector` after the program in slot 0; `line` holds the words.
void split_arguments(const char *program, const char *arguments, char (&line)[COMMAND_LINE_LENGTH],
                     char *(&vector)[COMMAND_VECTOR_SLOTS])
{
    orim::copy_text(line, arguments);
    vector[0] = const_cast<char *>(program);
    int count = 0;
    char *save = nullptr;
    for (char *word = strtok_r(line, " ", &save); word != nullptr && count < COMMAND_MAX_WORDS;
         word = strtok_r(nullptr, " ", &save))
        vector[++count] = word;
}

// The program in slot 0, then each word whole; the vector keeps its closing null.
void words_to_vector(const char *program, const char *const *words,
                     char *(&vector)[COMMAND_VECTOR_SLOTS])
{
    // execv takes char *const[] but does not change the strings.
    vector[0] = const_cast<char *>(program);
    int count = 0;
    while (words != nullptr && words[count] != nullptr && count < COMMAND_MAX_WORDS) {
        vector[count + 1] = const_cast<char *>(words[count]);
        ++count;
    }
}
} // namespace

int execute_cmd(const char *program, const char *arguments, WINDOW *win)
{
    return execute_cmd_code(execute_cmd_result(program, arguments, win));
}

int execute_cmd_words(const char *program, const char *const *words, WINDOW *win)
{
    char *vector[COMMAND_VECTOR_SLOTS] = {};
    words_to_vector(program, words, vector);
    return execute_cmd_code(run_command_vector(program, vector, win, false));
}

CommandResult execute_cmd_words_visible(const char *program, const char *const *words, WINDOW *win)
{
    char *vector[COMMAND_VECTOR_SLOTS] = {};
    words_to_vector(program, words, vector);
    return run_command_vector(program, vector, win, true);
}

CommandOutcome command_outcome(const CommandResult &result)
{
    if (!result.started)
        return CommandOutcome::NotStarted;
    if (result.status == 0)
        return CommandOutcome::Succeeded;
    return result.keyboardSignal ? CommandOutcome::Interrupted : CommandOutcome::Failed;
}

CommandResult execute_cmd_result(const char *program, const char *arguments, WINDOW *win)
{
    char line[COMMAND_LINE_LENGTH] = {};
    char *vector[COMMAND_VECTOR_SLOTS] = {};
    split_arguments(program, arguments, line, vector);
    return run_command_vector(program, vector, win, false);
}

CommandResult execute_cmd_visible(const char *program, const char *arguments, WINDOW *win)
{
    char line[COMMAND_LINE_LENGTH] = {};
    char *vector[COMMAND_VECTOR_SLOTS] = {};
    split_arguments(program, arguments, line, vector);
    return run_command_vector(program, vector, win, true);
}

bool wait_for_enter(int input, int output)
{
    // Keys pressed while the command ran were meant for it, not for this prompt.
    if (isatty(input))
        (void)tcflush(input, TCIFLUSH);
    size_t length = strlen(ENTER_PROMPT);
    const char *rest = ENTER_PROMPT;
    while (length > 0) {
        ssize_t written = write(output, rest, length);
        if (written < 0 && errno == EINTR && gKeyboardSignal == 0)
            continue;
        if (written <= 0)
            break; // no one to read it; the input decides alone
        rest += written;
        length -= static_cast<size_t>(written);
    }
    for (;;) {
        char key = '\0';
        ssize_t got = read(input, &key, 1);
        if (got == 1) {
            if (key == '\n' || key == '\r')
                return true;
            continue;
        }
        // A resize or another quiet signal only interrupts the read; Ctrl+C ends the wait.
        if (got < 0 && errno == EINTR && gKeyboardSignal == 0)
            continue;
        return false;
    }
}

void hold_keyboard_signals(KeyboardSignalHold *hold)
{
    struct sigaction note = {};
    note.sa_handler = note_keyboard_signal;
    sigemptyset(&note.sa_mask);
    gKeyboardSignal = 0;
    hold->interruptSaved = sigaction(SIGINT, &note, &hold->savedInterrupt) == 0;
    hold->quitSaved = sigaction(SIGQUIT, &note, &hold->savedQuit) == 0;
}

void child_keyboard_signals(const KeyboardSignalHold *hold)
{
    struct sigaction usual = {};
    sigemptyset(&usual.sa_mask);
    usual.sa_handler =
        hold->interruptSaved && hold->savedInterrupt.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL;
    (void)sigaction(SIGINT, &usual, nullptr);
    usual.sa_handler = hold->quitSaved && hold->savedQuit.sa_handler == SIG_IGN ? SIG_IGN : SIG_DFL;
    (void)sigaction(SIGQUIT, &usual, nullptr);
}

bool keyboard_signal_arrived()
{
    return gKeyboardSignal != 0;
}

bool release_keyboard_signals(KeyboardSignalHold *hold)
{
    if (hold->interruptSaved)
        (void)sigaction(SIGINT, &hold->savedInterrupt, nullptr);
    if (hold->quitSaved)
        (void)sigaction(SIGQUIT, &hold->savedQuit, nullptr);
    bool seen = gKeyboardSignal != 0;
    gKeyboardSignal = 0;
    return seen;
}

pid_t start_quiet_command(const char *program, char *const vector[], int errorFd,
                          const KeyboardSignalHold *hold)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    if (hold != nullptr)
        child_keyboard_signals(hold);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0)
        _exit(1);
    // Anything written to the terminal would land over the curses screen.
    if (dup2(errorFd >= 0 ? errorFd : null_fd, STDERR_FILENO) < 0)
        _exit(1);
    if (null_fd > STDERR_FILENO)
        close(null_fd);
    if (errorFd > STDERR_FILENO)
        close(errorFd);
    if (program != nullptr)
        execv(program, vector);
    exit_exec_failed(program);
}

int command_exit_status(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}
