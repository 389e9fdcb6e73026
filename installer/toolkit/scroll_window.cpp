// A window of its own that shows any text file (the dependency list, for example),
// with its line count and, for long files, the position of the page. Also the line
// array and the paging rules that the help screens share.
#include "toolkit/scroll_window.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sys/types.h>

namespace
{

constexpr const char *SCROLL_CONTROL_MSG = "<UP/DOWN> To scroll | any other key to exit";
constexpr int TAB_WIDTH = 8;
constexpr int ROW_TEXT_BYTES = 4 * MAIN_WINDOW_COLS + 1; // a row of UTF-8 sequences

void *default_grow(void *block, size_t size)
{
    return realloc(block, size);
}

void draw_title(WINDOW *win, const char *title)
{
    int length = static_cast<int>(strlen(title));
    int col = (MAIN_WINDOW_COLS - length) / 2;
    if (col < 0)
        col = 0;
    wattron(win, A_BOLD | COLOR_PAIR(PAIR_CYAN));
    mvwaddnstr(win, 1, col, title, MAIN_WINDOW_COLS - 2);
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_CYAN));
    mvwhline(win, RULE_ROW, 2, ACS_HLINE, RULE_LENGTH);
}

void draw_control_line()
{
    move(CONTROL_LINE_ROW, 0);
    clrtoeol();
    mvprintw(CONTROL_LINE_ROW, 0, "%s", SCROLL_CONTROL_MSG);
    refresh();
}

void draw_total_and_heading(WINDOW *win, int lineCount, const char *heading)
{
    char total[32];
    orim::format_text(total, "Total %d", lineCount);
    wattron(win, A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_MAGENTA));
    mvwaddstr(win, 3, SCROLL_TOTAL_COL, total);
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_MAGENTA));
    if (heading == nullptr)
        return;
    int col = scroll_heading_col(static_cast<int>(strlen(total)));
    wattron(win, A_BOLD | COLOR_PAIR(PAIR_MAGENTA));
    mvwaddnstr(win, 3, col, heading, MAIN_WINDOW_COLS - 1 - col);
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_MAGENTA));
}

void draw_page(WINDOW *win, const TextLines &text, int top)
{
    char row[ROW_TEXT_BYTES];
    int width = getmaxx(win) - 2;
    for (int j = 0; j < SCROLL_WINDOW_PAGE_ROWS; ++j) {
        size_t index = static_cast<size_t>(top + j);
        wmove(win, SCROLL_WINDOW_FIRST_ROW + j, 1);
        wclrtoeol(win);
        if (index < text.count) {
            fit_line_to_row(text.lines[index], width, row, sizeof row);
            waddstr(win, row);
        }
    }
}

void draw_position(int lineCount, int top)
{
    char position[48];
    orim::format_text(position, "<< %d, %d >>", scroll_window_last_visible(lineCount, top),
                      lineCount);
    move(SCROLL_POSITION_ROW, 0);
    clrtoeol();
    attron(A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_WHITE));
    mvaddstr(SCROLL_POSITION_ROW, 4, position);
    attroff(A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_WHITE));
    wnoutrefresh(stdscr); // shown together with the page, see the key loop
}

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
int sequence_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Screen columns of a whole UTF-8 sequence: 2 for wide characters, 0 for
// combining marks, -1 for characters that do not print; 1 where the locale does
// not know the character (curses then shows it in one cell as well).
int sequence_columns(const unsigned char *p, int length)
{
    wchar_t wide = 0;
    mbstate_t state = {};
    size_t decoded =
        mbrtowc(&wide, reinterpret_cast<const char *>(p), static_cast<size_t>(length), &state);
    if (decoded != static_cast<size_t>(length))
        return 1;
    return wcwidth(wide);
}

} // namespace

int read_text_lines(FILE *file, TextLines *out, TextLinesGrow grow)
{
    if (grow == nullptr)
        grow = default_grow;
    for (;;) {
        char *line = nullptr;
        size_t size = 0;
        errno = 0;
        ssize_t length = getline(&line, &size, file);
        if (length < 0) {
            // getline may have allocated a buffer even when it read nothing.
            int error = errno;
            free(line);
            if (!feof(file) && error == ENOMEM) {
                free_text_lines(out);
                return TEXT_LINES_NO_MEMORY;
            }
            return TEXT_LINES_OK;
        }
        if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
            line[length - 2] = '\n';
            line[length - 1] = '\0';
        }
        if (out->count == out->capacity) {
            size_t capacity = out->capacity == 0 ? 64 : out->capacity * 2;
            void *grown = grow(out->lines, capacity * sizeof(char *));
            if (grown == nullptr) {
                free(line);
                free_text_lines(out);
                return TEXT_LINES_NO_MEMORY;
            }
            out->lines = static_cast<char **>(grown);
            out->capacity = capacity;
        }
        out->lines[out->count++] = line;
    }
}

void free_text_lines(TextLines *lines)
{
    if (lines == nullptr)
        return;
    for (size_t i = 0; i < lines->count; ++i)
        free(lines->lines[i]);
    free(lines->lines);
    lines->lines = nullptr;
    lines->count = 0;
    lines->capacity = 0;
}

int scroll_last_top(int lineCount, int pageRows)
{
    return lineCount > pageRows ? lineCount - pageRows : 0;
}

ScrollMarker scroll_marker(int top, int lastTop)
{
    bool up = top > 0;
    bool down = top < lastTop;
    if (up && down)
        return ScrollMarker::Both;
    if (up)
        return ScrollMarker::Up;
    if (down)
        return ScrollMarker::Down;
    return ScrollMarker::None;
}

const char *scroll_marker_text(ScrollMarker marker)
{
    switch (marker) {
    case ScrollMarker::Both:
        return " MORE ";
    case ScrollMarker::Up:
        return "  UP  ";
    case ScrollMarker::Down:
        return " DOWN ";
    case ScrollMarker::None:
        break;
    }
    return nullptr;
}

int scroll_step(int top, int lastTop, int direction)
{
    if (direction > 0 && top < lastTop)
        return top + 1;
    if (direction < 0 && top > 0)
        return top - 1;
    return top;
}

bool scroll_top_after_key(int key, int top, int lastTop, int pageRows, int *newTop)
{
    int moved = top;
    switch (key) {
    case KEY_UP:
        moved = top - 1;
        break;
    case KEY_DOWN:
        moved = top + 1;
        break;
    case KEY_PPAGE:
        moved = top - pageRows;
        break;
    case KEY_NPAGE:
        moved = top + pageRows;
        break;
    case KEY_HOME:
        moved = 0;
        break;
    case KEY_END:
        moved = lastTop;
        break;
    default:
        return false;
    }
    if (moved > lastTop)
        moved = lastTop;
    if (moved < 0)
        moved = 0;
    *newTop = moved;
    return true;
}

bool scroll_window_shows_position(int lineCount)
{
    // Without the position a 25th line would sit below the page with nothing to
    // say it is there.
    return lineCount > SCROLL_WINDOW_PAGE_ROWS;
}

int scroll_heading_col(int totalLength)
{
    int afterTotal = SCROLL_TOTAL_COL + totalLength + 1;
    return afterTotal > SCROLL_HEADING_COL ? afterTotal : SCROLL_HEADING_COL;
}

int scroll_window_last_visible(int lineCount, int top)
{
    int visible = lineCount < SCROLL_WINDOW_PAGE_ROWS ? lineCount : SCROLL_WINDOW_PAGE_ROWS;
    return top + visible;
}

int fit_line_to_row(const char *line, int maxCols, char *out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return 0;
    size_t used = 0;
    int cols = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(line != nullptr ? line : "");
    while (*p != '\0' && *p != '\n' && cols < maxCols) {
        if (*p == '\r' && (p[1] == '\n' || p[1] == '\0'))
            break;
        if (*p == '\t') {
            int blanks = TAB_WIDTH - cols % TAB_WIDTH;
            while (blanks-- > 0 && cols < maxCols && used + 1 < outSize) {
                out[used++] = ' ';
                ++cols;
            }
            ++p;
            continue;
        }
        int length = 1;
        int width = 1;
        unsigned char replacement = 0;
        if (*p < 0x20 || *p == 0x7F) {
            replacement = '?';
        } else if (*p >= 0x80) {
            length = sequence_length(*p);
            for (int k = 1; k < length; ++k) {
                if ((p[k] & 0xC0) != 0x80) { // broken sequence: show one '?'
                    length = 1;
                    replacement = '?';
                    break;
                }
            }
            if (length == 1 && replacement == 0)
                replacement = '?';
            if (replacement == 0)
                width = sequence_columns(p, length);
            if (width < 0) { // not printable where the terminal is concerned
                replacement = '?';
                width = 1;
            }
        }
        // A wide character that would stand half over the border is left out.
        if (cols + width > maxCols || used + static_cast<size_t>(length) >= outSize)
            break;
        if (replacement != 0) {
            out[used++] = static_cast<char>(replacement);
        } else {
            memcpy(out + used, p, static_cast<size_t>(length));
            used += static_cast<size_t>(length);
        }
        p += length;
        cols += width;
    }
    out[used] = '\0';
    return cols;
}

int display_scroll_window(const char *title, const char *heading, const char *path, int *count)
{
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr)
        return -1;

    TextLines text = {};
    int status = read_text_lines(file, &text);
    fclose(file);
    if (status != TEXT_LINES_OK)
        return 1;

    WINDOW *win = newwin(MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS, MAIN_WINDOW_ROW, MAIN_WINDOW_COL);
    if (win == nullptr) {
        free_text_lines(&text);
        return 1;
    }
    keypad(win, TRUE);
    draw_title(win, title != nullptr ? title : "");
    draw_control_line();

    int lineCount = static_cast<int>(text.count);
    int lastTop = scroll_last_top(lineCount, SCROLL_WINDOW_PAGE_ROWS);
    draw_total_and_heading(win, lineCount, heading);

    // Keys pressed while the command behind this list ran were not meant for it:
    // they must not close the window before it has been seen.
    flushinp();
    int top = 0;
    for (;;) {
        draw_page(win, text, top);
        if (scroll_window_shows_position(lineCount))
            draw_position(lineCount, top);
        box(win, 0, 0);
        // One update for the page and the position, so they never disagree on screen.
        wnoutrefresh(win);
        doupdate();
        int key = read_menu_key(win);
        if (key == KEY_RESIZE) {
            // Not a key the user pressed: the terminal was repainted, so is the window.
            // A terminal that was too small for a while made curses cut the window
            // to fit; it gets its own size and place back first.
            wresize(win, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS);
            mvwin(win, MAIN_WINDOW_ROW, MAIN_WINDOW_COL);
            werase(win);
            touchwin(win);
            draw_title(win, title != nullptr ? title : "");
            draw_control_line();
            draw_total_and_heading(win, lineCount, heading);
        } else if (!scroll_top_after_key(key, top, lastTop, SCROLL_WINDOW_PAGE_ROWS, &top)) {
            break;
        }
    }

    delwin(win);
    if (count != nullptr)
        *count = lineCount;
    free_text_lines(&text);
    move(SCROLL_POSITION_ROW, 0);
    clrtoeol();
    return 0;
}
