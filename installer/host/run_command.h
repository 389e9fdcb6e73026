// Running outside programs: visible runs on the plain terminal, quiet runs whose
// output must never reach the curses screen, and the hold on Ctrl+C and Ctrl+Backslash
// that keeps the user's choices alive while a command has the keyboard.
#ifndef ORIM_HOST_RUN_COMMAND_H
#define ORIM_HOST_RUN_COMMAND_H

#include <curses.h>
#include <signal.h>
#include <sys/types.h>

enum : int {
    COMMAND_LINE_LENGTH = 1024, // an argument line is cut at 1023 characters
    COMMAND_VECTOR_SLOTS = 64,  // program, at most 62 words, the closing null
    COMMAND_MAX_WORDS = COMMAND_VECTOR_SLOTS - 2,
};

// Runs `program` (a path, used as given: no shell, no PATH search) with
// `arguments` split at blanks into at most 62 words; a run of blanks is one
// separator and there is no quoting. Without a window the program's output is
// discarded; with one, curses is left while it runs and restored afterwards.
// Returns 0 when the program exited with status 0, 1 when it failed, was killed
// or could not be started, -1 when no child process could be created.
int execute_cmd(const char *program, const char *arguments, WINDOW *win);

// Same as execute_cmd, but each entry of the null-terminated `words` reaches the
// program as one argument exactly as written, blanks included (at most 62 words;
// a null `words` runs the program without arguments). For a word that may hold a
// blank, such as an install prefix typed by the user.
int execute_cmd_words(const char *program, const char *const *words, WINDOW *win);

// How a run of an outside command ended.
struct CommandResult {
    bool started;        // a child process was created
    int status;          // its exit status, 128 + signal when a signal ended it, -1 when
                         // it could not be waited for or was never started
    bool keyboardSignal; // Ctrl+C or Ctrl+\ came while it ran
};

enum class CommandOutcome {
    Succeeded,   // exit status 0, whatever keys came meanwhile
    Failed,      // any other status
    Interrupted, // it did not succeed, and Ctrl+C or Ctrl+\ came while it ran
    NotStarted,  // no child process could be created
};

// What the message line should make of a run.
CommandOutcome command_outcome(const CommandResult &result);

// execute_cmd with the whole result, so a caller can name the exit status.
CommandResult execute_cmd_result(const char *program, const char *arguments, WINDOW *win);

// A run the user watches on the plain terminal (install or uninstall by the kit's
// script): as execute_cmd with `win`, but when it fails the terminal stays as it is
// below the command's output, with "Press Enter to return to the installer.", until
// Enter is pressed, so the script's reasons can be read before curses comes back.
// Ctrl+C or a closed input returns at once as well.
CommandResult execute_cmd_visible(const char *program, const char *arguments, WINDOW *win);

// execute_cmd_visible for a run whose words may hold blanks: each entry of the
// null-terminated `words` reaches the program as one argument, as in
// execute_cmd_words.
CommandResult execute_cmd_words_visible(const char *program, const char *const *words, WINDOW *win);

// Prints the prompt on `output`, drops keys typed before it, and reads `input`
// until a line end. False when the input is gone (end of file, a hang-up) or a
// Ctrl+C ended the wait; true after Enter.
bool wait_for_enter(int input, int output);

// ---------------------------------------------------------------------------
// Keyboard signals while an outside command runs
// ---------------------------------------------------------------------------

// Ctrl+C and Ctrl+\ reach the whole foreground process group. While a command runs
// they are the command's to act on; the installer only notes that one came, so the
// menus, with the user's choices, go on afterwards. Every way of running a command
// holds them from before fork until the command has been waited for.
struct KeyboardSignalHold {
    struct sigaction savedInterrupt; // the installer's own handling, back on release
    struct sigaction savedQuit;
    bool interruptSaved;
    bool quitSaved;
};

void hold_keyboard_signals(KeyboardSignalHold *hold);
// In the child before exec: the keys get their usual meaning back (kept ignored
// where the installer itself was started with them ignored).
void child_keyboard_signals(const KeyboardSignalHold *hold);
// True once Ctrl+C or Ctrl+\ has come while the keys are held; for a wait that
// stops a quiet command the user asked to stop.
bool keyboard_signal_arrived();
// Gives the installer its own handling back. True when Ctrl+C or Ctrl+\ came while
// the keys were held.
bool release_keyboard_signals(KeyboardSignalHold *hold);

// Starts `program` with the argument vector `vector` in a child that does not
// touch the screen: standard output goes to /dev/null, standard error to
// `errorFd` (to /dev/null when it is negative). Call between hold and release.
// The child's id, or -1 when fork failed.
pid_t start_quiet_command(const char *program, char *const vector[], int errorFd,
                          const KeyboardSignalHold *hold);

// The exit status a wait status stands for: the exit code, or 128 + signal.
int command_exit_status(int waitStatus);

#endif
