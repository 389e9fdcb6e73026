// Pieces shared by the help screens and the scroll windows: the growing array of
// file lines, and the small rules that decide what a page shows. The rules take
// plain numbers so they are tested without a terminal.
#ifndef ORIM_SCROLL_WINDOW_H
#define ORIM_SCROLL_WINDOW_H

#include <cstddef>
#include <cstdio>

// Every line of a text file, each read whole (any length) and owned by the array.
struct TextLines {
    char **lines;    // count entries, each a heap string with its line end
    size_t count;    // lines stored
    size_t capacity; // slots allocated in lines
};

// Grows the array of line pointers; realloc unless a test wants to run out of memory.
using TextLinesGrow = void *(*)(void *block, size_t size);

enum : int {
    TEXT_LINES_OK = 0,
    TEXT_LINES_NO_MEMORY = 1, // everything read so far has been freed
};

// Reads the file to its end into `out` (which must start zero-filled). A line
// written with "\r\n" is stored with "\n" alone, so files from other systems show
// no stray carriage return. TEXT_LINES_NO_MEMORY leaves `out` empty and freed.
int read_text_lines(FILE *file, TextLines *out, TextLinesGrow grow = nullptr);
void free_text_lines(TextLines *lines);

// Which of the scroll markers a page shows.
enum class ScrollMarker { None, Up, Down, Both };

// First line a page may start at: 0 when everything fits.
int scroll_last_top(int lineCount, int pageRows);
ScrollMarker scroll_marker(int top, int lastTop);
// " MORE ", "  UP  ", " DOWN ", or null for no marker.
const char *scroll_marker_text(ScrollMarker marker);
// The top after Up (-1) or Down (+1); stays put at either end.
int scroll_step(int top, int lastTop, int direction);
// The top after a key of a page of `pageRows` lines: Up and Down move a line, PgUp
// and PgDn a page, Home and End to either end, never past them, so a list of
// thousands of lines is read in a few keys. False for any other key, which
// leaves the window.
bool scroll_top_after_key(int key, int top, int lastTop, int pageRows, int *newTop);

// A scroll window shows 24 lines at a time; the position "<< last, total >>"
// appears whenever some line is out of sight, so from 25 lines on.
enum : int {
    SCROLL_WINDOW_PAGE_ROWS = 24,
    SCROLL_WINDOW_FIRST_ROW = 5,
    SCROLL_TOTAL_COL = 1,    // "Total %d" on row 3
    SCROLL_HEADING_COL = 10, // the heading on row 3, unless the total reaches it
};
bool scroll_window_shows_position(int lineCount);
// Column of the heading beside a "Total %d" text of `totalLength` characters: at
// least one blank between the two, so a long count never runs into the heading.
int scroll_heading_col(int totalLength);
// Number of the last visible line for the position indicator.
int scroll_window_last_visible(int lineCount, int top);

// Copies one file line for a row of `maxCols` cells: the line end is dropped, tabs
// become blanks up to the next multiple of 8, other control characters '?', and the
// text is cut where it would pass `maxCols` columns (a wide character counts two
// under a UTF-8 locale; never cut inside a UTF-8 sequence), so a row never runs
// into the border or the next row. Returns the columns used.
int fit_line_to_row(const char *line, int maxCols, char *out, size_t outSize);

// Shows the file at `path` in a window over the main window until a key other
// than Up and Down is pressed; keys typed before it appeared and terminal resizes
// (after which it is drawn again) do not close it. `count` receives the number of
// lines shown.
int display_scroll_window(const char *title, const char *heading, const char *path, int *count);

#endif
