// Where things stand on the terminal: the shared main window, its rows, and the
// colour pairs every screen uses by number.
#ifndef ORIM_TOOLKIT_SCREEN_LAYOUT_H
#define ORIM_TOOLKIT_SCREEN_LAYOUT_H

enum : int {
    MAIN_WINDOW_ROWS = 30,
    MAIN_WINDOW_COLS = 85,
    MAIN_WINDOW_ROW = 4, // terminal row of the window's top-left corner
    MAIN_WINDOW_COL = 4,
    CONTROL_LINE_ROW = 35,    // terminal row of the control line
    SCROLL_POSITION_ROW = 34, // terminal row of a scroll window's position
    DESCRIPTION_ROW = 26,
    DESCRIPTION_COL = 1,
    MESSAGE_ROW = 28,
    VERSION_TAG_COL = 70,
    RULE_ROW = 2,
    RULE_LENGTH = 81,
    // A terminal must hold the window at (4, 4) and the control line on row 35.
    REQUIRED_TERMINAL_ROWS = CONTROL_LINE_ROW + 1,
    REQUIRED_TERMINAL_COLS = MAIN_WINDOW_COL + MAIN_WINDOW_COLS,
};

// Colour pairs, defined once at start-up and used by number everywhere.
enum : short {
    PAIR_RED = 1,          // errors, "no " markers, missing summary values
    PAIR_CYAN = 2,         // titles, [H1]
    PAIR_WHITE = 3,        // current item, labels, neutral messages
    PAIR_GREEN = 4,        // "yes " markers, informational messages, summary values
    PAIR_BLUE = 5,         // grey (unselectable) items
    PAIR_MAGENTA = 6,      // item-list heading, OS and GPU lines, [H2]
    PAIR_YELLOW = 7,       // warnings, "No KAV GPU detected", [H3]
    PAIR_WHITE_ON_RED = 8, // uninstall letter "P"
    PAIR_WHITE_ON_BLUE = 9,
    PAIR_WHITE_ON_YELLOW = 10,
    PAIR_BLACK_ON_GREEN = 11,
    PAIR_BLACK_ON_WHITE = 12,   // scroll markers and position
    PAIR_BLACK_ON_MAGENTA = 13, // "Total %d"
    COLOR_PAIR_COUNT = 13,
};

#endif
