// The progress bar's text, decided apart from the window it is drawn in.
#ifndef ORIM_PROGRESS_BAR_H
#define ORIM_PROGRESS_BAR_H

#include <curses.h>

#include <cstddef>
#include <sys/types.h>

enum : int {
    PROGRESS_BAR_CELLS = 78,
    PROGRESS_BAR_TEXT_LENGTH = PROGRESS_BAR_CELLS + 2, // "[", the cells, "]"
    PROGRESS_WINDOW_ROWS = 3,
    PROGRESS_WINDOW_COLS = 83,
    PROGRESS_WINDOW_ROW = 30, // terminal row, over rows 26 to 28 of the main window
    PROGRESS_WINDOW_COL = 5,
    PROGRESS_BAR_ROW = 2,
    PROGRESS_BAR_COL = 1,
};

// Cells filled at a percentage (clamped to 0..100): percent * 78 / 100, rounded down.
int progress_filled_cells(int percent);

// The bar as it stands on screen: "[", filled cells "#", blank cells, "]", with the
// percentage as "%3d%%" over its first four characters when asked for. `out` needs
// PROGRESS_BAR_TEXT_LENGTH + 1 bytes; returns false when it is smaller.
bool format_progress_bar(int percent, bool withNumber, char *out, size_t outSize);

// The next percentage of the sweep: 0 to 100, then 0 again.
int progress_next_percent(int percent);

// The result reported for a child that has ended: its exit status, or 128 plus
// the signal when a signal ended it (never 0 for a killed child).
int child_result_from_wait_status(int status);

void draw_progress_bar(WINDOW *win, int percent, bool withNumber);
// Sweeps the bar every `pause` microseconds until `child` ends; its result as
// child_result_from_wait_status gives it. Once `stopRequested` (when given)
// answers true, the child is sent SIGTERM, once (its whole process group when it
// leads one), and still waited for: the user asked for the run to stop, and a
// shell running a script would otherwise go on after Ctrl+\ had ended only its
// current command. Keys typed during the wait are discarded when it ends.
int wait_with_progress_bar(pid_t child, useconds_t pause, bool withNumber,
                           bool (*stopRequested)() = nullptr);

#endif
