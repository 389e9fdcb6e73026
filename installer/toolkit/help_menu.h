// Help screens: the markup of the kit's help files and the page they are shown on.
#ifndef ORIM_HELP_MENU_H
#define ORIM_HELP_MENU_H

#include "toolkit/menu_data.h"

#include <curses.h>

enum : int {
    HELP_PAGE_ROWS = 22, // text rows 4 to 25 of the menu window
    HELP_FIRST_ROW = 4,
    HELP_TEXT_COL = 1,
    HELP_TAG_LENGTH = 4, // "[H1]"
};

// A help line's heading level: 1 to 3 for "[H1]" to "[H3]" standing at the very
// start of the line (exactly these characters), 0 for any other line.
int help_line_level(const char *line);
// The text to show: the line without its tag (the whole line when it has none).
const char *help_line_body(const char *line);
// Curses attributes of a level: bold in colour pair 2, 6 or 7; none for 0.
chtype help_line_attributes(int level);
// The message for a help file that cannot be opened, in `cells` cells: the whole
// path and "Press any key to exit this menu." when both fit; otherwise the
// path's end after "..." (the control line names the key then).
void help_open_error_text(const char *path, int cells, char *out, size_t size);

// A submenu's help screen: built once from the help file at `path`, opened from
// the submenu's "<HELP>" item, freed with the submenu.
int create_help_menu_window(MenuData *owner, const char *title, const char *path);
void destroy_help_menu(MenuData *owner);
void do_help_menu(MenuData *owner);
void help_draw(MenuData *help);
int display_help_scroll_window(MenuData *help, const char *path);

#endif
