// Preparing the terminal: the terminal database fallback, curses with its colour
// pairs, the size check before the main window exists, and the main window.
#ifndef ORIM_TERMINAL_SETUP_H
#define ORIM_TERMINAL_SETUP_H

#include <curses.h>

#include <cstddef>

// Directory to set TERMINFO to when the environment has none: "/lib/terminfo" or
// "/usr/share/terminfo", the first that `isDirectory` accepts; null to leave it unset
// (also when TERMINFO is already set, whatever it names).
const char *terminfo_fallback(const char *terminfo, bool (*isDirectory)(const char *path));
// True when TERM must become "linux" (unset or empty).
bool term_needs_fallback(const char *term);
// Applies both fallbacks to the process environment.
void apply_terminal_database_fallback();

// True when the terminal description's cursor-addressing string (what tigetstr
// gives for "cup") can place the cursor: neither absent, cancelled nor empty.
bool cursor_addressing_usable(const char *cup);
// Whether the menus can run on TERM, and if not, which of two different faults
// the user has to mend: a type this host's terminal database has no entry for
// (often a terminal's own name, carried over by ssh), or a known type that
// cannot place the cursor (TERM=dumb).
enum class TerminalSupport { Usable, UnknownType, NoCursorMovement };
// From the database's answer: `entryFound` false when TERM has no entry here;
// `cup` the cursor-addressing string of the entry (see cursor_addressing_usable).
TerminalSupport terminal_support_from(bool entryFound, const char *cup);
// Looks TERM up in the terminal database before curses starts: curses on a
// terminal that cannot move the cursor to a row and column would draw nonsense.
TerminalSupport terminal_support();
// The one line that refuses the terminal, naming TERM and what to do.
void format_terminal_refusal(char *out, size_t size, TerminalSupport support, const char *term);

// Whether the terminal holds the main window at (4, 4) and the control line.
bool terminal_size_fits(int rows, int cols);
// The notice shown while the terminal is too small, as one text.
void format_terminal_size_notice(char *out, size_t size, int rows, int cols);

enum : int {
    NOTICE_ROW_LENGTH = 160, // bytes of one wrapped row, terminator included
    NOTICE_MAX_ROWS = 24,
};
// A text broken into rows of at most `width` columns at its blanks; a word longer
// than a row is cut across rows. Rows past NOTICE_MAX_ROWS are dropped.
struct WrappedText {
    char rows[NOTICE_MAX_ROWS][NOTICE_ROW_LENGTH];
    int count;
};
void wrap_text(const char *text, int width, WrappedText *out);
// Draws the size notice for the terminal's current size over the whole screen.
void show_terminal_size_notice();

// initscr, colours, cbreak, noecho, keypad, hidden cursor, the thirteen pairs.
void start_curses();
// Shows the size notice until a resize makes the terminal fit (true) or the user
// presses F1 or the terminal goes away (false).
bool wait_for_terminal_size();
// The 30 by 85 main window at row 4, column 4 with its keypad on; null on failure.
WINDOW *create_main_window();

struct MenuData;
// After a quiet run of an outside command, before anything is drawn: keys typed
// meanwhile are dropped; curses takes up the size the terminal has now (it reads
// no keys during a run, so it heard of no resize), shows the size notice until
// the terminal fits, puts the menu's window back at its own size and place, and
// has the next refresh paint every cell, as a resize on the way may have cut or
// cleared the terminal's screen behind curses' back.
void resume_screen_after_run(MenuData *data);

// Hang-up, Ctrl+C, Ctrl+\ and termination end the installer from any menu, but
// only after the terminal is given back as the shell had it: modes (echo, line
// editing), attributes, cursor and the normal screen. The exit status is 128 plus
// the signal. Call before start_curses, so the modes saved are the shell's and
// curses leaves these signals alone; one the installer was started with ignored
// (as under nohup) stays ignored.
void install_exit_signal_handlers();
// A line the handlers write on the plain terminal once it is restored (where the
// session's log is, say); cut to 511 bytes.
void set_exit_signal_note(const char *text);
// After start_curses: notes the terminal's own sequences that leave the screen
// mode, for the handlers to write.
void note_terminal_restore_sequences();

// Ends curses, writes the message and a line end to standard error, exits 1.
[[noreturn]] void exit_error(const char *message);

// True when a key read failed because the terminal has gone (hang-up, closed
// input), so key loops end instead of spinning on errors.
bool terminal_input_lost();

// Reads one key from the window for a key loop. A resize that lands just before
// curses starts waiting would otherwise go unnoticed until the next key, so the
// wait is cut into short slices; ERR only when the terminal has gone. A terminal
// that is, or becomes, too small shows the size notice until it fits again, then
// KEY_RESIZE is returned so the caller draws its screen anew; F1 on the notice
// ends the installer with status 0, as at start-up.
int read_menu_key(WINDOW *win);

#endif
