// Help screens: each submenu with a "<HELP>" item owns one, a menu record without
// items that shows the kit's marked-up help text in the menu's window.
#include "toolkit/help_menu.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"
#include "toolkit/menu_draw.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/text_fit.h"

#include <cstring>
#include <new>

namespace
{

constexpr const char *HELP_CONTROL_MSG =
    "Press the Up/Down arrows keys to scroll : Press any key to exit this menu.";
constexpr int ROW_TEXT_BYTES = 4 * MAIN_WINDOW_COLS + 1;

// A help screen's record together with the tables it is built from, so that they
// live exactly as long as the record does.
struct HelpScreen {
    MenuData data; // first: the owner's `help` points here
    MenuProperties props;
    MenuItems items;
    char title[MENU_TEXT_LENGTH];
    const char *noNames[1];
    const char *noDescriptions[1];
};

HelpScreen *screen_of(MenuData *help)
{
    // `data` is the first member of a standard-layout struct, so the addresses agree.
    static_assert(offsetof(HelpScreen, data) == 0);
    return reinterpret_cast<HelpScreen *>(help);
}

void draw_help_page(WINDOW *win, const TextLines &text, int top)
{
    char row[ROW_TEXT_BYTES];
    int width = getmaxx(win) - 2;
    for (int j = 0; j < HELP_PAGE_ROWS; ++j) {
        size_t index = static_cast<size_t>(top + j);
        wmove(win, HELP_FIRST_ROW + j, HELP_TEXT_COL);
        wclrtoeol(win);
        if (index >= text.count)
            continue;
        const char *line = text.lines[index];
        chtype attributes = help_line_attributes(help_line_level(line));
        fit_line_to_row(help_line_body(line), width, row, sizeof row);
        wattron(win, attributes);
        waddstr(win, row);
        wattroff(win, attributes);
    }
}

void draw_help_marker(WINDOW *win, int top, int lastTop)
{
    const char *marker = scroll_marker_text(scroll_marker(top, lastTop));
    if (marker == nullptr)
        return;
    wattron(win, A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_WHITE));
    mvwaddstr(win, getmaxy(win) - 2, getmaxx(win) - 8, marker);
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_WHITE));
}

} // namespace

void help_open_error_text(const char *path, int cells, char *out, size_t size)
{
    const char *opening = "Failed to open file ";
    const char *hint = ". Press any key to exit this menu.";
    if (out == nullptr || size == 0)
        return;
    if (path == nullptr)
        path = "";
    int fixed = text_cells(opening) + text_cells(hint);
    if (text_cells(path) <= cells - fixed) {
        orim::format_text(out, size, "%s%s%s", opening, path, hint);
        return;
    }
    char shown[ROW_TEXT_BYTES];
    fit_path_to_cells(path, cells - text_cells(opening) - 1, shown, sizeof shown);
    orim::format_text(out, size, "%s%s.", opening, shown);
}

int help_line_level(const char *line)
{
    // The level digit is checked before the closing bracket, so a line that ends
    // right after "[H" is not read past its end.
    if (line == nullptr || strncmp(line, "[H", 2) != 0 || line[2] < '1' || line[2] > '3' ||
        line[3] != ']')
        return 0;
    return line[2] - '0';
}

const char *help_line_body(const char *line)
{
    if (line == nullptr)
        return "";
    return help_line_level(line) != 0 ? line + HELP_TAG_LENGTH : line;
}

chtype help_line_attributes(int level)
{
    switch (level) {
    case 1:
        return A_BOLD | COLOR_PAIR(PAIR_CYAN);
    case 2:
        return A_BOLD | COLOR_PAIR(PAIR_MAGENTA);
    case 3:
        return A_BOLD | COLOR_PAIR(PAIR_YELLOW);
    default:
        return A_NORMAL;
    }
}

int create_help_menu_window(MenuData *owner, const char *title, const char *path)
{
    if (owner == nullptr)
        return -1;
    HelpScreen *screen = new (std::nothrow) HelpScreen{};
    if (screen == nullptr)
        return -1;

    MenuData *help = &screen->data;
    orim::copy_text(help->helpPath, path);
    orim::copy_text(screen->title, title);
    screen->props = MenuProperties{screen->title, HELP_CONTROL_MSG, 0, 80, 5, 1, 0};
    screen->items = MenuItems{0, "", screen->noNames, screen->noDescriptions};

    if (create_menu(help, owner->win, &screen->props, &screen->items, nullptr) != 0 ||
        help->menu == nullptr) {
        destroy_menu(help);
        delete screen;
        return -1;
    }
    menu_opts_off(help->menu, O_SHOWDESC);
    owner->help = help;
    return 0;
}

void destroy_help_menu(MenuData *owner)
{
    if (owner == nullptr || owner->help == nullptr)
        return;
    MenuData *help = owner->help;
    destroy_menu(help);
    delete screen_of(help);
    owner->help = nullptr;
}

void do_help_menu(MenuData *owner)
{
    if (owner == nullptr || owner->help == nullptr)
        return;
    unpost_menu(owner->menu);
    help_draw(owner->help);
    // The help screen's own drawing posted its (empty) menu; the owner redraws next.
    unpost_menu(owner->help->menu);
}

void help_draw(MenuData *help)
{
    if (help == nullptr || help->win == nullptr)
        return;
    wclear(help->win);
    menu_draw(help);
    if (display_help_scroll_window(help, help->helpPath) == -1)
        wgetch(help->win); // leave the error on the message line until a key
    wclear(help->win);
    menu_draw(help);
}

int display_help_scroll_window(MenuData *help, const char *path)
{
    if (help == nullptr || help->win == nullptr)
        return -1;
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr) {
        // The message stops before the version tag, or the border when there is none.
        int end = help->versionTag[0] != '\0' ? VERSION_TAG_COL - 1 : getmaxx(help->win) - 1;
        char message[ROW_TEXT_BYTES];
        help_open_error_text(path, end - 1 - text_cells("ERROR: "), message, sizeof message);
        print_menu_err_msg(help, "%s", message);
        return -1;
    }
    WINDOW *win = help->win;
    keypad(win, TRUE);
    curs_set(0);

    TextLines text = {};
    int status = read_text_lines(file, &text);
    fclose(file);
    if (status != TEXT_LINES_OK)
        return 1;

    int lastTop = scroll_last_top(static_cast<int>(text.count), HELP_PAGE_ROWS);
    int top = 0;
    for (;;) {
        draw_help_page(win, text, top);
        box(win, 0, 0);
        draw_help_marker(win, top, lastTop);
        wrefresh(win);
        // Through the shared key read, so a terminal that shrinks shows the size
        // notice here too and the page is drawn again once it fits.
        int key = read_menu_key(win);
        if (key == KEY_RESIZE) {
            if (should_window_be_resized(win, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS)) {
                wclear(win);
                menu_draw(help);
            }
        } else if (!scroll_top_after_key(key, top, lastTop, HELP_PAGE_ROWS, &top)) {
            break;
        }
    }

    free_text_lines(&text);
    return 0;
}
