// Outside programs, package checks, path checks and text helpers of the installer.
#include "host/utils.h"

#include "common/bounded_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Only this command's own status counts as success: a normal exit with code 0.
bool wait_status_succeeded(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Set by the handler that stands in for the installer's own while a command runs.
volatile sig_atomic_t gKeyboardSignal = 0;

void note_keyboard_signal(int signal)
{
    (void)signal;
    gKeyboardSignal = 1;
}

const char *const ENTER_PROMPT = "Press Enter to return to the installer.\n";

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
        _exit(1);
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
    // Only keys that came while the command ran say it was interrupted; the keys
    // stay held through the wait, where Ctrl+C just returns to the installer.
    result.keyboardSignal = gKeyboardSignal != 0;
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

// 1 when the shell command succeeded; a shell that cannot be started counts as
// "not installed".
int run_package_check(const char *command)
{
    int status = system(command);
    if (status == -1) {
        perror("system");
        return 0;
    }
    return wait_status_succeeded(status) ? 1 : 0;
}

bool is_ascii_alnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Name of the first driver source folder under /usr/src, or false.
bool find_driver_source(char *output, size_t size)
{
    FILE *pipe = popen("ls -d /usr/src/vazire-* 2>/dev/null | head -1", "r");
    if (pipe == nullptr)
        return false;
    output[0] = '\0';
    char line[COMMAND_LINE_LENGTH] = {};
    bool found = false;
    if (fgets(line, sizeof line, pipe) != nullptr) {
        line[strcspn(line, "\n")] = '\0';
        const char *slash = strrchr(line, '/');
        if (slash != nullptr && slash[1] != '\0') {
            orim::copy_text(output, size, slash + 1);
            found = true;
        }
    }
    // The listing has been read; how the short pipeline ended changes nothing.
    (void)pclose(pipe);
    return found;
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
    _exit(1);
}

int command_exit_status(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

int is_dkms_pkg_installed(int family)
{
    return run_package_check(family == 0 ? "apt list --installed 2>&1 | grep dkms  > /dev/null 2>&1"
                                         : "rpm -q dkms > /dev/null 2>&1");
}

int is_vazire_dkms_pkg_installed(int family)
{
    return run_package_check(family == 0
                                 ? "apt list --installed 2>&1 | grep vazire-dkms  > /dev/null 2>&1"
                                 : "rpm -q vazire-dkms > /dev/null 2>&1");
}

int check_dkms_status(char *output, size_t size)
{
    if (output == nullptr || size == 0)
        return -1;
    if (find_driver_source(output, size))
        return 0;

    FILE *pipe = popen("dkms status 2>&1", "r");
    if (pipe == nullptr) {
        perror("popen failed");
        return -1;
    }
    output[0] = '\0';
    char chunk[COMMAND_LINE_LENGTH];
    // Read to the end even once the output is full, so dkms never writes into a
    // closed pipe.
    while (fgets(chunk, sizeof chunk, pipe) != nullptr)
        orim::append_text(output, size, chunk);
    int status = pclose(pipe);
    if (status == -1) {
        perror("pclose");
        return -1;
    }
    if (!wait_status_succeeded(status) || output[0] == '\0')
        return -1;
    char *architecture = strstr(output, ", x86_64:");
    if (architecture != nullptr)
        *architecture = '\0';
    return 0;
}

bool validate_install_path(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(path); *c != '\0'; ++c) {
        if (!is_ascii_alnum(*c) && strchr("/-_. ", *c) == nullptr)
            return false;
    }
    return true;
}

int check_path_exists(char *path, int max)
{
    if (path == nullptr)
        return -1;
    remove_end_spaces(path, max);
    struct stat info;
    return stat(path, &info) == 0 ? 0 : -1;
}

int is_dir_exist(const char *path)
{
    if (path == nullptr)
        return 0;
    DIR *dir = opendir(path);
    if (dir == nullptr)
        return 0;
    closedir(dir);
    return 1;
}

int check_url(const char *url)
{
    // The URL goes through the shell, so it is always quoted; one that would make
    // the command longer than 255 characters is refused.
    char quoted[256];
    char command[256];
    if (url == nullptr || !quote_for_shell(url, quoted, sizeof quoted) ||
        !orim::format_text(command, "wget -q --spider %s", quoted))
        return -1;
    return system(command);
}

void field_trim(const char *source, char *destination, int width)
{
    if (destination == nullptr)
        return;
    if (source == nullptr)
        source = "";
    memset(destination, 0, FIELD_TRIM_LENGTH);
    // Whatever is cut ends in "...": a value shown short without a mark would
    // read as another, existing value ("/home/user/my " for "/home/user/my stack").
    const size_t mark = 3;
    size_t room = width > static_cast<int>(mark) ? static_cast<size_t>(width) - mark : 0;
    size_t length = strlen(source);
    if (length <= room && length < FIELD_TRIM_LENGTH) {
        orim::copy_text_n(destination, FIELD_TRIM_LENGTH, source, length);
        return;
    }
    size_t keep = room < FIELD_TRIM_LENGTH - 1 - mark ? room : FIELD_TRIM_LENGTH - 1 - mark;
    // Never end inside a UTF-8 sequence: step back over its continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(source[keep]) & 0xC0) == 0x80)
        --keep;
    orim::copy_text_n(destination, FIELD_TRIM_LENGTH, source, keep);
    orim::append_text(destination, FIELD_TRIM_LENGTH, "...");
}

int get_field_length(const char *text, int width)
{
    if (text == nullptr || width <= 0)
        return 0;
    char copy[FIELD_TRIM_LENGTH];
    orim::copy_text(copy, text);
    int length = 0;
    while (length < width && copy[length] != '\0' && copy[length] != ' ')
        ++length;
    return length;
}

void remove_end_spaces(char *text, int max)
{
    if (text == nullptr || max < 0)
        return;
    size_t length = strnlen(text, static_cast<size_t>(max));
    text[length] = '\0';
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
}

int clear_str(char *text)
{
    if (text == nullptr)
        return -1;
    memset(text, 0, strlen(text));
    return 0;
}

int is_field_empty(const char *text)
{
    if (text == nullptr)
        return 1;
    for (; *text != '\0'; ++text) {
        if (*text != ' ')
            return 0;
    }
    return 1;
}

void remove_slash(char *text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text) {
        if (*text == '/')
            *text = '-';
    }
}

int calculate_text_height(const char *text, int width)
{
    // A width below one column would divide by zero; one column is the least.
    if (width < 1)
        width = 1;
    int length = text == nullptr ? 0 : static_cast<int>(strlen(text));
    return (length + width - 1) / width + 1;
}

int get_char_array_size(const char *const *array)
{
    int count = 0;
    while (array != nullptr && array[count] != nullptr)
        ++count;
    return count;
}

bool needs_shell_quoting(const char *text)
{
    if (text == nullptr)
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c != '\0'; ++c) {
        if (!is_ascii_alnum(*c) && strchr("/._-,+=:@%", *c) == nullptr)
            return true;
    }
    return false;
}

bool quote_for_shell(const char *text, char *destination, size_t size)
{
    if (destination == nullptr || size == 0)
        return false;
    if (text == nullptr)
        text = "";
    size_t used = 0;
    auto put = [&](const char *piece) {
        size_t length = strlen(piece);
        if (used + length >= size)
            return false;
        memcpy(destination + used, piece, length);
        used += length;
        return true;
    };
    bool fits = put("'");
    for (const char *c = text; fits && *c != '\0'; ++c) {
        char single[2] = {*c, '\0'};
        fits = put(*c == '\'' ? "'\\''" : single);
    }
    fits = fits && put("'");
    destination[fits ? used : 0] = '\0';
    return fits;
}
