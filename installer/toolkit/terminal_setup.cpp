// Preparing the terminal for the menus.
#include "toolkit/terminal_setup.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

const char *terminfo_fallback(const char *terminfo, bool (*isDirectory)(const char *path))
{
    if (terminfo != nullptr)
        return nullptr;
    static const char *const candidates[] = {"/lib/terminfo", "/usr/share/terminfo"};
    for (const char *candidate : candidates) {
        if (isDirectory(candidate))
            return candidate;
    }
    return nullptr;
}

bool term_needs_fallback(const char *term)
{
    return term == nullptr || term[0] == '\0';
}

static bool is_directory(const char *path)
{
    struct stat info {
    };
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void apply_terminal_database_fallback()
{
    const char *terminfo = terminfo_fallback(getenv("TERMINFO"), is_directory);
    if (terminfo != nullptr && setenv("TERMINFO", terminfo, 1) != 0)
        perror("setenv");
    if (term_needs_fallback(getenv("TERM")) && setenv("TERM", "linux", 1) != 0)
        perror("setenv");
}

bool terminal_size_fits(int rows, int cols)
{
    return rows >= REQUIRED_TERMINAL_ROWS && cols >= REQUIRED_TERMINAL_COLS;
}

bool cursor_addressing_usable(const char *cup)
{
    // tigetstr answers (char *)-1 for a name that is not a string capability.
    return cup != nullptr && cup != reinterpret_cast<const char *>(-1) && cup[0] != '\0';
}

TerminalSupport terminal_support_from(bool entryFound, const char *cup)
{
    if (!entryFound)
        return TerminalSupport::UnknownType;
    return cursor_addressing_usable(cup) ? TerminalSupport::Usable
                                         : TerminalSupport::NoCursorMovement;
}

void format_terminal_refusal(char *out, size_t size, TerminalSupport support, const char *term)
{
    if (term == nullptr)
        term = "";
    switch (support) {
    case TerminalSupport::Usable:
        orim::format_text(out, size, "%s", "");
        return;
    case TerminalSupport::UnknownType:
        // Any common type moves the cursor as the user's terminal does.
        orim::format_text(out, size,
                          "ERROR: the terminal type TERM=%s is unknown on this host (no terminfo "
                          "entry). Start orim_ui with TERM=xterm-256color. Exiting.",
                          term);
        return;
    case TerminalSupport::NoCursorMovement:
        orim::format_text(
            out, size, "ERROR: orim_ui needs a terminal with cursor movement (TERM=%s). Exiting.",
            term);
        return;
    }
}

void format_terminal_size_notice(char *out, size_t size, int rows, int cols)
{
    orim::format_text(out, size,
                      "Terminal is %d rows by %d columns; orim_ui needs %d by %d. "
                      "Resize it, or press F1 to exit.",
                      rows, cols, REQUIRED_TERMINAL_ROWS, REQUIRED_TERMINAL_COLS);
}

void start_curses()
{
    // The terminal's own character set, so a UTF-8 product or OS name shows as
    // written rather than as escaped bytes. Only the character set: the text is
    // English throughout, and each further category is a file to load at start.
    setlocale(LC_CTYPE, "");
    initscr();
    // Until the screen has once been left and taken up again, curses sends its
    // output after every cursor move: the first frame went out in over a hundred
    // writes. Leaving and resuming before anything is drawn lets each refresh go
    // out in one write; nothing is on the screen yet, so nothing is seen.
    endwin();
    refresh();
    start_color();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    // Curses colour numbers: black 0, red 1, green 2, yellow 3, blue 4, magenta 5,
    // cyan 6, white 7.
    static const short pairs[COLOR_PAIR_COUNT][2] = {
        {COLOR_RED, COLOR_BLACK},     {COLOR_CYAN, COLOR_BLACK},  {COLOR_WHITE, COLOR_BLACK},
        {COLOR_GREEN, COLOR_BLACK},   {COLOR_BLUE, COLOR_BLACK},  {COLOR_MAGENTA, COLOR_BLACK},
        {COLOR_YELLOW, COLOR_BLACK},  {COLOR_WHITE, COLOR_RED},   {COLOR_WHITE, COLOR_BLUE},
        {COLOR_WHITE, COLOR_YELLOW},  {COLOR_BLACK, COLOR_GREEN}, {COLOR_BLACK, COLOR_WHITE},
        {COLOR_BLACK, COLOR_MAGENTA},
    };
    for (short pair = 1; pair <= COLOR_PAIR_COUNT; ++pair)
        init_pair(pair, pairs[pair - 1][0], pairs[pair - 1][1]);
}

namespace
{

const int EXIT_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Written by the set-up functions before any handler can run; read by the handler.
struct termios gShellModes;
bool gShellModesSaved = false;
int gModesFd = STDOUT_FILENO;
char gRestoreSequence[256];
size_t gRestoreLength = 0;
char gExitNote[512];
volatile size_t gExitNoteLength = 0;

// Only calls a signal handler may make: write, tcsetattr and _exit. isendwin
// reads one flag, so a screen curses has already left (a command running on the
// plain terminal) is not sent the sequences again.
void restore_terminal_and_exit(int signal)
{
    if (gRestoreLength > 0 && !isendwin()) {
        const char *rest = gRestoreSequence;
        size_t length = gRestoreLength;
        while (length > 0) {
            ssize_t written = write(gModesFd, rest, length);
            if (written <= 0)
                break; // the terminal is gone: nothing left to restore on it
            rest += written;
            length -= static_cast<size_t>(written);
        }
    }
    if (gShellModesSaved)
        (void)tcsetattr(gModesFd, TCSANOW, &gShellModes);
    for (size_t done = 0; done < gExitNoteLength;) {
        ssize_t written = write(STDOUT_FILENO, gExitNote + done, gExitNoteLength - done);
        if (written <= 0)
            break;
        done += static_cast<size_t>(written);
    }
    _exit(128 + signal);
}

void append_capability(const char *name)
{
    const char *sequence = tigetstr(name);
    if (sequence == nullptr || sequence == reinterpret_cast<const char *>(-1))
        return;
    size_t length = strlen(sequence);
    if (gRestoreLength + length >= sizeof gRestoreSequence)
        return;
    memcpy(gRestoreSequence + gRestoreLength, sequence, length);
    gRestoreLength += length;
}

} // namespace

void set_exit_signal_note(const char *text)
{
    // The handler reads the length alone: it is 0 while the text changes.
    gExitNoteLength = 0;
    orim::copy_text(gExitNote, text != nullptr ? text : "");
    gExitNoteLength = strlen(gExitNote);
}

void install_exit_signal_handlers()
{
    gModesFd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    gShellModesSaved = tcgetattr(gModesFd, &gShellModes) == 0;

    struct sigaction restore = {};
    restore.sa_handler = restore_terminal_and_exit;
    sigemptyset(&restore.sa_mask);
    // A second signal must not cut the first one's restoring short.
    for (int signal : EXIT_SIGNALS)
        sigaddset(&restore.sa_mask, signal);
    for (int signal : EXIT_SIGNALS) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) != 0) {
            perror("sigaction");
            continue;
        }
        if (current.sa_handler == SIG_IGN)
            continue;
        if (sigaction(signal, &restore, nullptr) != 0)
            perror("sigaction");
    }
}

void note_terminal_restore_sequences()
{
    // Blocked while the text changes, so a handler never writes half of it.
    sigset_t exits;
    sigset_t previous;
    sigemptyset(&exits);
    for (int signal : EXIT_SIGNALS)
        sigaddset(&exits, signal);
    bool blocked = sigprocmask(SIG_BLOCK, &exits, &previous) == 0;
    gRestoreLength = 0;
    // As endwin does: plain attributes, keypad and cursor back, then the normal screen.
    append_capability("sgr0");
    append_capability("rmkx");
    append_capability("cnorm");
    append_capability("rmcup");
    if (blocked)
        (void)sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void exit_error(const char *message)
{
    // endwin before the message, so it lands on the plain terminal; harmless when
    // curses never started.
    if (!isendwin())
        endwin();
    fprintf(stderr, "%s\n", message != nullptr ? message : "");
    exit(1);
}

bool terminal_input_lost()
{
    struct pollfd input {
    };
    input.fd = STDIN_FILENO;
    input.events = POLLIN;
    int ready = poll(&input, 1, 0);
    if (ready < 0)
        return errno != EINTR;
    return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Waits for a key in short slices (see read_menu_key); ERR only when the terminal
// has gone.
static int read_key_in_slices(WINDOW *win)
{
    enum : int { KEY_WAIT_SLICE_MS = 200 };
    wtimeout(win, KEY_WAIT_SLICE_MS);
    int key;
    do {
        key = wgetch(win);
    } while (key == ERR && !terminal_input_lost());
    wtimeout(win, -1);
    return key;
}

void wrap_text(const char *text, int width, WrappedText *out)
{
    out->count = 0;
    if (text == nullptr || width < 1)
        return;
    if (width > NOTICE_ROW_LENGTH - 1)
        width = NOTICE_ROW_LENGTH - 1;
    const char *p = text;
    while (out->count < NOTICE_MAX_ROWS) {
        while (*p == ' ')
            ++p;
        if (*p == '\0')
            break;
        size_t left = strlen(p);
        size_t take = left;
        size_t next = left;
        if (left > static_cast<size_t>(width)) {
            take = static_cast<size_t>(width);
            // Break at the last blank that keeps the row within the width; a blank
            // right after a full row is as good.
            size_t blank = take;
            while (blank > 0 && p[blank] != ' ')
                --blank;
            if (blank > 0)
                take = blank;
            next = take;
        }
        while (take > 0 && p[take - 1] == ' ')
            --take;
        orim::copy_text_n(out->rows[out->count], NOTICE_ROW_LENGTH, p, take);
        ++out->count;
        p += next;
    }
}

void show_terminal_size_notice()
{
    char notice[NOTICE_ROW_LENGTH];
    format_terminal_size_notice(notice, sizeof notice, LINES, COLS);
    // One column is left free: some terminals wrap a character written into the
    // last one.
    static WrappedText wrapped;
    wrap_text(notice, COLS > 1 ? COLS - 1 : 1, &wrapped);
    werase(stdscr);
    for (int row = 0; row < wrapped.count && row < LINES; ++row)
        mvwaddnstr(stdscr, row, 0, wrapped.rows[row], COLS);
    wrefresh(stdscr);
}

// Shows the notice until the terminal fits (true) or the user presses F1 or the
// terminal goes away (false). `shown` tells whether the notice was ever drawn.
static bool show_notice_until_size_fits(bool *shown)
{
    *shown = false;
    while (!terminal_size_fits(LINES, COLS)) {
        show_terminal_size_notice();
        *shown = true;
        int key = read_key_in_slices(stdscr);
        if (key == KEY_F(1) || key == ERR)
            return false;
    }
    if (*shown) {
        // Leaving the screen mode with the screen blank, and coming back, makes
        // the terminal keep the shell's screen at the size it has now. Kept at the
        // old size, some terminals put it back under whatever the menus drew
        // outside it when the installer ends.
        werase(stdscr);
        wrefresh(stdscr);
        endwin();
        wrefresh(stdscr);
    }
    return true;
}

bool wait_for_terminal_size()
{
    bool shown = false;
    return show_notice_until_size_fits(&shown);
}

namespace
{
enum class SizeHold { Fits, FitsAgain, TerminalGone };
}

// During a session: while the terminal is too small, the notice stands instead of
// a clipped screen without its control line. F1 there leaves without installing,
// with status 0, as from the start-up notice.
static SizeHold hold_while_terminal_too_small()
{
    bool shown = false;
    if (show_notice_until_size_fits(&shown))
        return shown ? SizeHold::FitsAgain : SizeHold::Fits;
    if (terminal_input_lost())
        return SizeHold::TerminalGone;
    endwin();
    exit(0);
}

int read_menu_key(WINDOW *win)
{
    // A resize taken by another screen (a scroll window leaves on it) may have
    // left the terminal too small before this wait begins.
    SizeHold hold = hold_while_terminal_too_small();
    if (hold != SizeHold::Fits)
        return hold == SizeHold::TerminalGone ? ERR : KEY_RESIZE;
    int key = read_key_in_slices(win);
    if (key == KEY_RESIZE && hold_while_terminal_too_small() == SizeHold::TerminalGone)
        return ERR;
    return key;
}

void resume_screen_after_run(MenuData *data)
{
    flushinp();
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
        (size.ws_row != LINES || size.ws_col != COLS))
        (void)resizeterm(size.ws_row, size.ws_col);
    if (hold_while_terminal_too_small() == SizeHold::TerminalGone)
        return; // the next key read ends the menus
    // Curses cut the window to a small terminal and stretched it with the large
    // one; the menus draw on it before their next key.
    if (data != nullptr && data->win != nullptr) {
        if (getbegy(data->win) != MAIN_WINDOW_ROW || getbegx(data->win) != MAIN_WINDOW_COL)
            (void)mvwin(data->win, MAIN_WINDOW_ROW, MAIN_WINDOW_COL);
        resize_and_reposition_window_and_subwindow(data, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS);
    }
    clearok(curscr, TRUE);
}

WINDOW *create_main_window()
{
    WINDOW *win = newwin(MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS, MAIN_WINDOW_ROW, MAIN_WINDOW_COL);
    if (win != nullptr)
        keypad(win, TRUE);
    return win;
}
