// Drawing a menu record into its window, the message line and the control line.
#ifndef ORIM_TOOLKIT_MENU_DRAW_H
#define ORIM_TOOLKIT_MENU_DRAW_H

#include "toolkit/menu_data.h"

int menu_draw(MenuData *data);
void print_menu_title(MenuData *data, int row, int col, int width, const char *text,
                      chtype attributes);
void print_menu_item_title(MenuData *data, int row, int col, const char *text, chtype attributes);
void menu_info_draw_bool(MenuData *data, int row, int col, bool value);
void print_menu_item_selection(MenuData *data, int row, int col);
void print_menu_item_selection_opt(MenuData *data, int row, int col, const char *text);
void print_border_around_item_description(WINDOW *win, int row);
void remove_menu_item_selection_description(MenuData *data, int row, int col);
int print_version(MenuData *data);
void print_menu_msg(MenuData *data, chtype attributes, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void print_menu_warning_msg(MenuData *data, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void print_menu_err_msg(MenuData *data, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void print_menu_dbg_msg(MenuData *data, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
void clear_menu_msg(MenuData *data);
void print_menu_control_msg(MenuData *data);
void print_menu_scroll_info(MenuData *data);
bool should_window_be_resized(WINDOW *win, int rows, int cols);
void resize_and_reposition_window_and_subwindow(MenuData *data, int rows, int cols);
void reset_window_before_resizing(MenuData *data);
void add_menu_item_selection_mark(MenuData *data, ITEM *item);
void delete_menu_item_selection_mark(MenuData *data, ITEM *item);

// Writes `text` at (row, col) in the window's current attributes, cut where it
// would reach the right border (measured in cells, see toolkit/text_fit.h).
// Returns the cells written.
int print_text_to_border(WINDOW *win, int row, int col, const char *text);
// The same for a path: one longer than the room shows its end after "...".
int print_path_to_border(WINDOW *win, int row, int col, const char *path);

#endif
