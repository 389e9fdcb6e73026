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

// Whether the terminal holds the main window at (4, 4) and the control line.
bool terminal_size_fits(int rows, int cols);
// The one-line notice shown while the terminal is too small.
void format_terminal_size_notice(char *out, size_t size, int rows, int cols);

// initscr, colours, cbreak, noecho, keypad, hidden cursor, the thirteen pairs.
void start_curses();
// Shows the size notice until a resize makes the terminal fit (true) or the user
// presses F1 or the terminal goes away (false).
bool wait_for_terminal_size();
// The 30 by 85 main window at row 4, column 4 with its keypad on; null on failure.
WINDOW *create_main_window();

// Hang-up, Ctrl+C, Ctrl+\ and termination end the installer from any menu, but
// only after the terminal is given back as the shell had it: modes (echo, line
// editing), attributes, cursor and the normal screen. The exit status is 128 plus
// the signal. Call before start_curses, so the modes saved are the shell's and
// curses leaves these signals alone; one the installer was started with ignored
// (as under nohup) stays ignored.
void install_exit_signal_handlers();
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
// wait is cut into short slices; ERR only when the terminal has gone.
int read_menu_key(WINDOW *win);

#endif
