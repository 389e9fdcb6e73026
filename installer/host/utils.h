// Running outside programs, asking the package tools about the driver, checking a
// typed install path, and fitting texts into screen columns. Plain functions over
// caller-owned buffers; nothing here keeps state between calls.
#ifndef ORIM_INSTALLER_UTILS_H
#define ORIM_INSTALLER_UTILS_H

#include <curses.h>
#include <signal.h>
#include <sys/types.h>

#include <cstddef>

enum : int {
    COMMAND_LINE_LENGTH = 1024, // an argument line is cut at 1023 characters
    COMMAND_VECTOR_SLOTS = 64,  // program, at most 62 words, the closing null
    COMMAND_MAX_WORDS = COMMAND_VECTOR_SLOTS - 2,
    FIELD_TRIM_LENGTH = 256, // destination of field_trim
};

// ---------------------------------------------------------------------------
// Running a program
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Package and driver checks. `family` 0 selects the Debian tools, any other
// value the rpm tools.
// ---------------------------------------------------------------------------

// 1 when the package list names dkms (on the Debian family any installed package
// whose name contains "dkms" counts), else 0.
int is_dkms_pkg_installed(int family);
// 1 when the driver's dkms package is installed, else 0.
int is_vazire_dkms_pkg_installed(int family);
// Fills `output` with the name of the first driver source folder under /usr/src,
// or else with the start of the dkms listing up to ", x86_64:". 0 with a text,
// -1 when neither gave one.
int check_dkms_status(char *output, size_t size);

// ---------------------------------------------------------------------------
// Path checks
// ---------------------------------------------------------------------------

// True when `path` is not empty and holds only ASCII letters, digits, "/", "-",
// "_", "." and the blank.
bool validate_install_path(const char *path);
// Strips trailing blanks from `path` in place (as remove_end_spaces with `max`),
// then 0 when something exists at that path, -1 otherwise.
int check_path_exists(char *path, int max);
// 1 when `path` is a directory that can be opened, else 0.
int is_dir_exist(const char *path);
// Raw wait status of a quiet spider request for `url` (0 when it answers); -1
// when the command would not fit its buffer or cannot be run.
int check_url(const char *url);

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

// Fits `source` into `width` columns in `destination` (at least 256 bytes): a
// value of at most width - 3 characters whole; a longer one (or one longer than
// the destination) cut to its first width - 3 characters, never inside a UTF-8
// sequence, and always followed by "...".
void field_trim(const char *source, char *destination, int width);
// Characters before the first blank, counted at most up to `width` (at most 255
// characters are looked at).
int get_field_length(const char *text, int width);
// Keeps at most the first `max` characters and drops trailing blanks; the buffer
// must hold max + 1 bytes.
void remove_end_spaces(char *text, int max);
// Sets the text's characters to NUL; 0, or -1 for a null pointer.
int clear_str(char *text);
// 1 when the text holds only blanks (also when empty), else 0.
int is_field_empty(const char *text);
// Replaces every "/" by "-" in place.
void remove_slash(char *text);
// Lines the text needs wrapped at `width` columns, plus one.
int calculate_text_height(const char *text, int width);
// Entries before the first null of a null-terminated array; 0 for a null array.
int get_char_array_size(const char *const *array);

// True when the shell would not read `text` as one plain word: it holds a blank
// or any character other than ASCII letters, digits and / . _ - , + = : @ %.
bool needs_shell_quoting(const char *text);
// Writes `text` wrapped in single quotes, each single quote inside written as
// '\'' so nothing in it can end the quoting. False (and an empty destination)
// when the quoted text does not fit.
bool quote_for_shell(const char *text, char *destination, size_t size);

#endif
