// The common screen of every menu: frame, title, heading, the current item's
// description, selection and scroll marks, and the reaction to a resize.
#include "toolkit/menu_draw.h"
#include "toolkit/menu_rules.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/text_fit.h"

#include "common/bounded_copy.h"

#include <cstring>

int title_text_column(int col, int width, int textLength)
{
    return col + (width - textLength) / 2;
}

const char *menu_scroll_marker_text(int scrollTop, int scrollBottom, int count)
{
    bool up = scrollTop > 0;
    bool down = count - 2 >= scrollBottom; // the last real item lies below the range
    if (up && down)
        return " MORE ";
    if (up)
        return "  UP  ";
    if (down)
        return " DOWN ";
    return nullptr;
}

bool selection_mark_in_view(int itemIndex, int topRow, int scrollTop, int scrollBottom)
{
    int offset = itemIndex - topRow;
    return offset >= 0 && offset < scrollBottom - scrollTop;
}

// Cells left on a row from `col` up to the right border.
static int room_to_border(WINDOW *win, int col)
{
    return getmaxx(win) - 1 - col;
}

int print_text_to_border(WINDOW *win, int row, int col, const char *text)
{
    char shown[ROW_TEXT_SIZE];
    int cells = fit_text_to_cells(text, room_to_border(win, col), shown, sizeof shown);
    if (wmove(win, row, col) != OK)
        return 0;
    waddstr(win, shown);
    return cells;
}

int print_path_to_border(WINDOW *win, int row, int col, const char *path)
{
    char shown[ROW_TEXT_SIZE];
    int cells = fit_path_to_cells(path, room_to_border(win, col), shown, sizeof shown);
    if (wmove(win, row, col) != OK)
        return 0;
    waddstr(win, shown);
    return cells;
}

// The rule under the title, drawn only where the window has room for it.
static void draw_title_rule(WINDOW *win)
{
    if (wmove(win, RULE_ROW, 2) == OK)
        whline(win, ACS_HLINE, RULE_LENGTH);
}

void print_menu_title(MenuData *data, int row, int col, int width, const char *text,
                      chtype attributes)
{
    WINDOW *win = data->win;
    if (row == 0)
        row = getcury(win);
    if (width == 0)
        width = MAIN_WINDOW_COLS;
    if (text == nullptr)
        text = "";
    int textCol = title_text_column(col, width, text_cells(text));
    if (textCol < 1)
        textCol = 1; // a title wider than the window starts inside the frame
    if (wmove(win, row, 0) == OK)
        wclrtoeol(win);
    draw_title_rule(win);
    wattron(win, attributes | A_BOLD);
    print_text_to_border(win, row, textCol, text);
    wattroff(win, attributes | A_BOLD);
}

// Puts back the side borders of one row after it has been cleared.
static void repair_row_border(WINDOW *win, int row)
{
    if (wmove(win, row, 0) == OK)
        waddch(win, ACS_VLINE);
    if (wmove(win, row, getmaxx(win) - 1) == OK)
        waddch(win, ACS_VLINE);
}

void print_menu_item_title(MenuData *data, int row, int col, const char *text, chtype attributes)
{
    WINDOW *win = data->win;
    if (wmove(win, row, 0) != OK)
        return;
    wclrtoeol(win);
    repair_row_border(win, row);
    wattron(win, attributes);
    print_text_to_border(win, row, col, text);
    wattroff(win, attributes);
}

void menu_info_draw_bool(MenuData *data, int row, int col, bool value)
{
    chtype attributes = COLOR_PAIR(value ? PAIR_GREEN : PAIR_RED);
    wattron(data->win, attributes);
    mvwprintw(data->win, row, col, "%s", value ? "yes " : "no ");
    wattroff(data->win, attributes);
}

void print_border_around_item_description(WINDOW *win, int row)
{
    int right = MAIN_WINDOW_COLS - 1;
    if (wmove(win, row, right) == OK)
        waddch(win, ACS_VLINE);
    if (wmove(win, row + 1, 0) == OK)
        waddch(win, ACS_VLINE);
    if (wmove(win, row + 1, right) == OK)
        waddch(win, ACS_VLINE);
}

void print_menu_item_selection_opt(MenuData *data, int row, int col, const char *text)
{
    WINDOW *win = data->win;
    if (wmove(win, row, col) == OK)
        wclrtoeol(win);
    if (wmove(win, row + 1, 1) == OK)
        wclrtoeol(win);
    // A long description continues on the next row inside the frame, never
    // further: the message line follows.
    char line[2 * ROW_TEXT_SIZE];
    orim::format_text(line, "* %s", text != nullptr ? text : "");
    int firstRoom = room_to_border(win, col);
    if (firstRoom > 0) {
        char shown[ROW_TEXT_SIZE];
        size_t consumed = 0;
        fit_text_to_cells(line, firstRoom, shown, sizeof shown, &consumed);
        mvwaddstr(win, row, col, shown);
        if (line[consumed] != '\0') {
            fit_text_to_cells(line + consumed, room_to_border(win, 1), shown, sizeof shown);
            mvwaddstr(win, row + 1, 1, shown);
        }
    }
    print_border_around_item_description(win, row);
}

void print_menu_item_selection(MenuData *data, int row, int col)
{
    if (data->menu == nullptr)
        return;
    ITEM *item = current_item(data->menu);
    if (item == nullptr)
        return;
    const char *description = item_description(item);
    if (description == nullptr || description[0] == '\0')
        return;
    print_menu_item_selection_opt(data, row, col, description);
}

void remove_menu_item_selection_description(MenuData *data, int row, int col)
{
    WINDOW *win = data->win;
    if (wmove(win, row, col) == OK)
        wclrtoeol(win);
    if (wmove(win, row + 1, 1) == OK)
        whline(win, ' ', MAIN_WINDOW_COLS - 2);
    print_border_around_item_description(win, row);
}

void print_menu_scroll_info(MenuData *data)
{
    WINDOW *win = data->win;
    int row = getmaxy(win) - 5;
    int col = getmaxx(win) - 8;
    const char *marker = menu_scroll_marker_text(data->scrollTop, data->scrollBottom,
                                                 data->lists[data->curList].count);
    if (marker == nullptr) {
        mvwprintw(win, row, col, "%s", "      ");
        return;
    }
    chtype attributes = A_BOLD | COLOR_PAIR(PAIR_BLACK_ON_WHITE);
    wattron(win, attributes);
    mvwprintw(win, row, col, "%s", marker);
    wattroff(win, attributes);
}

// Window row of an item's selection mark, or -1 when the menu has no sub-window.
static int selection_mark_row(const MenuData *data, const ITEM *item, bool *inView)
{
    WINDOW *sub = menu_sub(data->menu);
    int top = top_row(data->menu);
    int index = item_index(item);
    *inView = selection_mark_in_view(index, top, data->scrollTop, data->scrollBottom);
    if (sub == nullptr || sub == data->win)
        return -1;
    return getpary(sub) + (index - top);
}

void add_menu_item_selection_mark(MenuData *data, ITEM *item)
{
    if (data->hideMarks || data->menu == nullptr || item == nullptr)
        return;
    bool inView = false;
    int row = selection_mark_row(data, item, &inView);
    if (inView && row >= 0)
        mvwaddch(data->win, row, 2, 'X');
}

void delete_menu_item_selection_mark(MenuData *data, ITEM *item)
{
    if (data->menu == nullptr || item == nullptr)
        return;
    // Items outside the visible range would land on the title, description or
    // message rows: blank only marks that can be on screen.
    bool inView = false;
    int row = selection_mark_row(data, item, &inView);
    if (inView && row >= 0)
        mvwaddch(data->win, row, 2, ' ');
}

bool should_window_be_resized(WINDOW *win, int rows, int cols)
{
    if (win == nullptr)
        return false;
    return getmaxx(win) >= cols && getmaxy(win) >= rows;
}

void resize_and_reposition_window_and_subwindow(MenuData *data, int rows, int cols)
{
    WINDOW *win = data->win;
    wresize(win, rows, cols);
    if (data->menu == nullptr || data->props == nullptr)
        return;
    WINDOW *sub = menu_sub(data->menu);
    if (sub == nullptr || sub == win)
        return;
    const MenuProperties *props = data->props;
    // The item window holds the rows the menu shows (a long list scrolls in
    // them), never more than the window has below its first row: curses refuses
    // a size that does not fit and would leave the window as a small terminal
    // cut it.
    int subRows = props->subRows;
    int visible = menu_visible_rows(props->subRow);
    if (subRows > visible)
        subRows = visible;
    if (subRows > rows - 1 - props->subRow)
        subRows = rows - 1 - props->subRow;
    int subCols = props->subCols;
    if (subCols > cols - 1 - props->subCol)
        subCols = cols - 1 - props->subCol;
    if (subRows < 1 || subCols < 1)
        return;
    // Shrunk to one cell first, so it can be moved back to its place whatever
    // size and place a small terminal left it with, then given its full size.
    wresize(sub, 1, 1);
    mvderwin(sub, props->subRow, props->subCol);
    wresize(sub, subRows, subCols);
}

void reset_window_before_resizing(MenuData *data)
{
    if (data->menu != nullptr)
        unpost_menu(data->menu);
    wclear(stdscr);
    endwin();
}

int menu_draw(MenuData *data)
{
    resize_and_reposition_window_and_subwindow(data, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS);
    print_menu_title(data, 1, 0, MAIN_WINDOW_COLS, data->title, COLOR_PAIR(PAIR_CYAN));
    print_menu_item_title(data, 3, 3, data->lists[data->curList].heading, COLOR_PAIR(PAIR_MAGENTA));
    print_menu_item_selection(data, DESCRIPTION_ROW, DESCRIPTION_COL);
    print_menu_control_msg(data);
    box(data->win, 0, 0);
    post_menu(data->menu);

    if (!selection_mask_empty(data->selectedMask)) {
        const MenuItemList &list = data->lists[0];
        for (int i = 0; list.items != nullptr && i < list.count; ++i) {
            ITEM *item = list.items[i];
            if (item == nullptr)
                continue;
            if (selection_mask_has(data->selectedMask, i) && item_opts(item) == O_SELECTABLE) {
                set_item_value(item, true);
                add_menu_item_selection_mark(data, item);
            }
        }
    }
    print_menu_scroll_info(data);
    return print_version(data);
}
