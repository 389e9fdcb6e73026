// The menu record every screen is drawn from, its static tables, the model that
// builds it from tables and item files, and the shared key loop.
#ifndef ORIM_TOOLKIT_MENU_DATA_H
#define ORIM_TOOLKIT_MENU_DATA_H

#include "toolkit/screen_layout.h"

#include <curses.h>
#include <form.h>
#include <menu.h>

#include <cstdint>

enum : int {
    MENU_LIST_SLOTS = 5,
    MENU_FORM_FIELDS = 20, // 19 fields and the terminating null entry
    MENU_TEXT_LENGTH = 80,
    HELP_PATH_LENGTH = 1024,
    ITEM_FILE_ROWS = 65,
    ITEM_FILE_COLS = 79,
    VERSION_TAG_TEXT_LENGTH = 130, // "v", two 63-character VERSION lines, "-"
    MENU_VISIBLE_ROWS_BASE = 23,   // a menu shows 23 - subRow item rows
    // Items a menu may have, each with a selection bit of its own: the 65
    // entries of an item file and the table items around them, with room to spare.
    MENU_SELECTION_ITEMS = 128,
    MENU_SELECTION_WORDS = MENU_SELECTION_ITEMS / 64,
};
static_assert(MENU_SELECTION_ITEMS >= ITEM_FILE_ROWS + 16 && MENU_SELECTION_ITEMS % 64 == 0);

// The set of selected item indices of a menu, one bit per index below
// MENU_SELECTION_ITEMS.
struct MenuSelectionMask {
    uint64_t words[MENU_SELECTION_WORDS];
    bool operator==(const MenuSelectionMask &) const = default;
};

// Whether `index` is in the set; false for an index outside 0..MENU_SELECTION_ITEMS-1.
bool selection_mask_has(const MenuSelectionMask &mask, int index);
// Adds or removes `index`; an index outside the range changes nothing.
void selection_mask_flip(MenuSelectionMask &mask, int index);
// Puts `index` in the set or takes it out; an index outside the range changes nothing.
void selection_mask_set(MenuSelectionMask &mask, int index, bool selected);
void selection_mask_clear(MenuSelectionMask &mask);
bool selection_mask_empty(const MenuSelectionMask &mask);

// Static description of a menu's frame.
struct MenuProperties {
    const char *title;      // centred on row 1
    const char *controlMsg; // terminal row 35
    int32_t subRows;        // height of the item sub-window when drawn
    int32_t subCols;
    int32_t subRow; // the menu shows 23 - subRow item rows
    int32_t subCol;
    int32_t itemCount; // informational only
};

// Static item table: names and descriptions, each ending with a null entry.
struct MenuItems {
    int32_t count; // entries in ops and desc, the null terminator included
    const char *heading;
    const char **ops;
    const char **desc;
};

// One loaded item list of a menu record.
struct MenuItemList {
    char heading[MENU_TEXT_LENGTH];
    ITEM **items; // count + 1 slots, null-terminated, owned by the record
    int32_t count;
    int32_t doneIndex; // count - 2: "<DONE>"
    int32_t helpIndex; // count - 3: "<HELP>"
};

struct MenuData;
using MenuDrawHook = void (*)(MenuData *);

// The menu record every screen is drawn from. Zero-filled until create_menu.
struct MenuData {
    WINDOW *win; // the shared main window for every menu of the installer
    MENU *menu;
    const MenuProperties *props; // must outlive the record
    char title[MENU_TEXT_LENGTH];
    char controlMsg[MENU_TEXT_LENGTH];
    int32_t curList; // always 0
    MenuItemList lists[MENU_LIST_SLOTS];
    MenuSelectionMask selectedMask; // one bit per selected item; survives unposting
    int32_t lastSelected;
    int32_t scrollTop;    // first visible item
    int32_t scrollBottom; // one past the last visible item
    FORM *form;           // optional text form
    char formControlMsg[MENU_TEXT_LENGTH];
    char formFullMsg[MENU_TEXT_LENGTH]; // said when a full field refuses a character
    int32_t fieldCount;
    FIELD *fields[MENU_FORM_FIELDS];
    bool multiSelect;                         // set by create_menu
    bool toggleItems;                         // Enter and Space toggle selection (set by the owner)
    bool hideMarks;                           // selection marks are not drawn
    char versionTag[VERSION_TAG_TEXT_LENGTH]; // right end of the message line; empty for none
    MenuData *help;                           // the help screen's record, or null
    char helpPath[HELP_PATH_LENGTH];          // in a help screen's own record
    MenuDrawHook draw;                        // redraw hook after a terminal resize
    bool clearMsgOnMove;                      // clear the message line when the highlight moves
};

// Hooks stored as the curses menu's and items' user pointers.
using MenuHook = void (*)(MenuData *);

// Store and fetch the hooks, so no screen converts user pointers itself.
void set_menu_hook(MENU *menu, MenuHook hook);
void set_item_hook(ITEM *item, MenuHook hook);
MenuHook menu_hook_of(const MENU *menu);
MenuHook item_hook_of(const ITEM *item);

// ---------------------------------------------------------------------------
// Menu model
// ---------------------------------------------------------------------------

// `versionTag` is copied for the message line's right end; null shows none.
int create_menu(MenuData *data, WINDOW *win, const MenuProperties *props, const MenuItems *items,
                const char *versionTag);
int add_menu_items(MenuData *data, int slot, const MenuItems *items);
// Why an item file was refused: the file, the line where it applies, and what is
// wrong there, for the message printed once curses has ended.
struct ItemFileError {
    char text[512];
};
// Reads the non-blank lines of an item file into `table` (each cut at 78
// characters); -1 when the file cannot be read, holds more than ITEM_FILE_ROWS
// entries or a byte curses cannot show in an item (a tab or another control
// character), with the reason in `error` when given.
int read_file_for_items(const char *path, char table[ITEM_FILE_ROWS][ITEM_FILE_COLS],
                        ItemFileError *error = nullptr);
// Both files of a menu, which must list as many entries; on any fault the
// installer ends with the reason (exit_error).
int read_menu_items_from_files(const char *itemPath, const char *descPath,
                               char items[ITEM_FILE_ROWS][ITEM_FILE_COLS],
                               char descs[ITEM_FILE_ROWS][ITEM_FILE_COLS]);
void destroy_menu(MenuData *data);
bool is_skippable_item_name(const char *name); // the skip rule on a bare name
bool is_skippable_menu_item(const ITEM *item);
bool skip_menu_item_down_if_skippable(MENU *menu);
bool skip_menu_item_up_if_skippable(MENU *menu);
void menu_scroll_update_selections(MenuData *data, int index);
bool is_menu_item_help_item_index(const MenuData *data, int slot, const ITEM *item);
bool is_menu_item_done_item_index(const MenuData *data, int slot, const ITEM *item);
void menu_item_select(MenuData *data, ITEM *item);
void menu_set_item_select(MenuData *data, int index, bool selectable);
void menu_loop(MenuData *data);

#endif
