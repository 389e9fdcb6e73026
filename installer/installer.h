// Shared declarations of the installer front end: the configuration record that
// every screen reads and writes, the menu record and its static tables, and the
// menu toolkit (model, drawing, message line, form, scroll windows, progress bar,
// help screens). Each screen's own functions live in its own header.
#ifndef ORIM_INSTALLER_H
#define ORIM_INSTALLER_H

#include <curses.h>
#include <form.h>
#include <menu.h>

#include <cstdint>
#include <sys/types.h>

// ---------------------------------------------------------------------------
// Screen geometry and colour pairs
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Host facts
// ---------------------------------------------------------------------------

enum : int { MAX_GPUS = 4, VERSION_LINE_COUNT = 6 };

// One GPU line of the kit's detection script.
struct GpuInfo {
    char deviceId[16];       // column 2: PCI device id, hex without "0x"
    char auxCode[8];         // column 3: stored, never shown
    char gfxArch[16];        // column 4: architecture code
    char marketingName[128]; // column 1: product name
};

struct GpuList {
    int32_t count;          // entries filled, 0 to 4
    GpuInfo gpus[MAX_GPUS]; // in the order the script printed them
    int32_t detectStatus;   // the script's exit status; 1 when it could not be started
    bool detectionRan;      // the detection command could be started
    bool oemKernelArch;     // the first GPU's architecture has its own dependency list
};

// ---------------------------------------------------------------------------
// Sub-records of the configuration, one per submenu
// ---------------------------------------------------------------------------

// Pre-install choices; only the pre-install menu reads or writes them.
struct PreConfig {
    bool orimDeps;     // item 0: dependencies of the Orim stack
    bool driverDeps;   // item 1: dependencies of the vazire driver
    bool graphicsDeps; // item 2: dependencies of the graphics libraries
};

enum : int { FOUND_PATH_MAX = 50, FOUND_PATH_LENGTH = 1024 };

// Stack options; written by the stack options menus, read by the main menu.
struct OrimConfig {
    uint8_t installOrim;         // install the stack
    char targetPath[256];        // install target as typed ("/opt" by default)
    uint8_t targetPathValid;     // allowed characters and the path exists
    uint8_t installFound;        // the last status check found this version under the target
    int32_t pkgInstallIndex;     // index in foundPaths of a package-manager copy, -1 none
    int32_t runfileInstallIndex; // index in foundPaths of a runfile copy, -1 none
    int32_t installStatus;       // 0 none found, 1 package-manager copy, 2 runfile copy
    char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH]; // copies found, ascending by version
    int32_t foundPathCount;
    char gfxList[256];       // comma-separated architecture codes, or "all"
    char gpuName[256];       // display name of the first chosen device
    char componentList[256]; // comma-separated component names
};

// Driver options; written by the driver menu, read by the main menu.
struct DriverConfig {
    bool installDriver;    // "Install Driver"
    bool startOnInstall;   // "Start on install"
    bool installBlocked;   // the last status check forbids a new driver install
    int32_t installStatus; // result of the last status check
};

// Post-install options; the menu keeps the two access flags exclusive.
struct PostConfig {
    bool addVideoRenderGroup; // "gpu-access=user"
    bool addUdevRule;         // "gpu-access=all" (only when the group flag is clear)
    bool postOrimSetup;       // "nopostorim" when clear; set when the menu is created
};

// The installer's one configuration record: zero-filled static storage in main,
// reached through the five global pointers below.
struct OfflineConfig {
    char versionLines[VERSION_LINE_COUNT][64]; // first six lines of VERSION
    char osPrettyName[64];                     // PRETTY_NAME of /etc/os-release
    char osId[64];                             // ID
    char osVersionId[64];                      // VERSION_ID
    int32_t osFamily;                          // 0 Debian family, 1 Red Hat family, 2 SUSE
    char kernelRelease[128];                   // uname release
    PreConfig preConfig;
    OrimConfig orimConfig;
    DriverConfig driverConfig;
    PostConfig postConfig;
    GpuList gpuList;
    bool installEnabled; // "< INSTALL >" may be taken (set_install_state)
};

// Set first thing in main and never changed.
extern OfflineConfig *g_pConfig;
extern PreConfig *g_pPreConfig;
extern OrimConfig *g_pOrimConfig;
extern DriverConfig *g_pDriverConfig;
extern PostConfig *g_pPostConfig;

// Ends curses, writes the message and a line end to standard error, exits 1.
[[noreturn]] void exit_error(const char *message);

// True when a key read failed because the terminal has gone (hang-up, closed
// input), so key loops end instead of spinning on errors.
bool terminal_input_lost();

// Reads one key from the window for a key loop. A resize that lands just before
// curses starts waiting would otherwise go unnoticed until the next key, so the
// wait is cut into short slices; ERR only when the terminal has gone.
int read_menu_key(WINDOW *win);

// ---------------------------------------------------------------------------
// Menu record and its static tables
// ---------------------------------------------------------------------------

enum : int {
    MENU_LIST_SLOTS = 5,
    MENU_FORM_FIELDS = 20, // 19 fields and the terminating null entry
    MENU_TEXT_LENGTH = 80,
    HELP_PATH_LENGTH = 1024,
    ITEM_FILE_ROWS = 65,
    ITEM_FILE_COLS = 79,
    MENU_VISIBLE_ROWS_BASE = 23, // a menu shows 23 - subRow item rows
};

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
    uint64_t selectedMask; // bit (index mod 64) per selected item; survives unposting
    int32_t lastSelected;
    int32_t scrollTop;    // first visible item
    int32_t scrollBottom; // one past the last visible item
    FORM *form;           // optional text form
    char formControlMsg[MENU_TEXT_LENGTH];
    int32_t fieldCount;
    FIELD *fields[MENU_FORM_FIELDS];
    bool multiSelect;                // set by create_menu
    bool toggleItems;                // Enter and Space toggle selection (set by the owner)
    bool hideMarks;                  // selection marks are not drawn
    OfflineConfig *config;           // for the version tag; null for help screens
    MenuData *help;                  // the help screen's record, or null
    char helpPath[HELP_PATH_LENGTH]; // in a help screen's own record
    MenuDrawHook draw;               // redraw hook after a terminal resize
    bool clearMsgOnMove;             // clear the message line when the highlight moves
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

int create_menu(MenuData *data, WINDOW *win, const MenuProperties *props, const MenuItems *items,
                OfflineConfig *config);
int add_menu_items(MenuData *data, int slot, const MenuItems *items);
int read_file_for_items(const char *path, char table[ITEM_FILE_ROWS][ITEM_FILE_COLS]);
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

// ---------------------------------------------------------------------------
// Drawing and the message line
// ---------------------------------------------------------------------------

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

// ---------------------------------------------------------------------------
// Text form
// ---------------------------------------------------------------------------

enum : int { FORM_FIELD_MAX_LENGTH = 100 };

int create_form(MenuData *data, WINDOW *win, int fieldCount, int width, int height, int firstRow,
                int col);
void destroy_form(MenuData *data);
void form_loop(MenuData *data, bool arrowsBetweenFields);
void print_form_control_msg(MenuData *data);

// ---------------------------------------------------------------------------
// Help screens, scroll windows and the progress bar
// ---------------------------------------------------------------------------

int create_help_menu_window(MenuData *owner, const char *title, const char *path);
void destroy_help_menu(MenuData *owner);
void do_help_menu(MenuData *owner);
void help_draw(MenuData *help);
int display_help_scroll_window(MenuData *help, const char *path);
int display_scroll_window(const char *title, const char *heading, const char *path, int *count);
void draw_progress_bar(WINDOW *win, int percent, bool withNumber);
int wait_with_progress_bar(pid_t child, useconds_t pause, bool withNumber);

#endif
