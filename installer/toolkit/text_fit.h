// Fitting one line of text into a number of screen cells. A text is measured as
// the terminal shows it: a wide character takes two cells, and anything curses
// would draw wider than it looks (a control byte as "^X", a stray byte as "M-x")
// is shown as one '?' instead. No curses here, so the rules are tested alone.
#ifndef ORIM_TOOLKIT_TEXT_FIT_H
#define ORIM_TOOLKIT_TEXT_FIT_H

#include "toolkit/screen_layout.h"

#include <cstddef>

enum : int {
    // Bytes of one row of the main window: up to four per cell and the terminator.
    ROW_TEXT_SIZE = 4 * MAIN_WINDOW_COLS + 1,
};

// Cells `text` takes once shown through fit_text_to_cells (a null text takes none).
int text_cells(const char *text);

// Copies `text` into `out` for at most `maxCells` cells, cut after the last whole
// character that fits (and that fits `outSize`), with the '?' replacements above.
// Returns the cells used; `consumed`, when given, receives the bytes of `text`
// taken, so a caller may go on with the rest on the next row.
int fit_text_to_cells(const char *text, int maxCells, char *out, size_t outSize,
                      size_t *consumed = nullptr);

// Like fit_text_to_cells for a text that fits; a longer text is cut to leave
// room for a closing "...", so a shortened text never reads as a shorter value.
// With fewer than four cells only the dots that fit are shown. Returns the cells
// used.
int fit_text_marked_to_cells(const char *text, int maxCells, char *out, size_t outSize);

// Like fit_text_to_cells for a text that fits; a longer path keeps its end (the
// file name) after a leading "...", so what is shown is never mistaken for a
// shorter, existing path. With fewer than four cells only the dots that fit are
// shown. Returns the cells used.
int fit_path_to_cells(const char *path, int maxCells, char *out, size_t outSize);

#endif
