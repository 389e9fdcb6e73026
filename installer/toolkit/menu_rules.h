// Small rules of menu drawing, kept apart from curses so they are tested alone.
#ifndef ORIM_MENU_RULES_H
#define ORIM_MENU_RULES_H

// Column at which a title of `textLength` characters starts when centred in
// `width` columns from `col` (the division truncates toward zero, like C's).
int title_text_column(int col, int width, int textLength);

// The six-character scroll marker of a menu, or null when every item fits: the
// range [scrollTop, scrollBottom) is visible and `count` counts the list's items
// with the terminating null entry.
const char *menu_scroll_marker_text(int scrollTop, int scrollBottom, int count);

// Whether an item's selection mark falls inside the visible rows: the item stands
// `itemIndex - topRow` rows below the first visible one.
bool selection_mark_in_view(int itemIndex, int topRow, int scrollTop, int scrollBottom);

// Rows shown by a menu whose item sub-window starts at `subRow`.
int menu_visible_rows(int subRow);

#endif
