// The main menu: the installer's home screen with the host facts, the four
// submenu entries and "< INSTALL >".
#ifndef ORIM_MAIN_MENU_H
#define ORIM_MAIN_MENU_H

#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

enum : int {
    MAIN_MENU_ITEM_COUNT = 9, // eight items and the terminating null entry
    MAIN_MENU_INSTALL_INDEX = 7,
    MAIN_MENU_GPU_ROW = 4,
    MAIN_MENU_GPU_COL = 2,
    MAIN_MENU_ITEM_ROW = 10, // first item row; the GPU lines end above it
    // "GPUs: %d detected", one line per stored GPU, and how many are not shown.
    MAIN_MENU_MAX_GPU_LINES = MAX_GPUS + 2,
    MAIN_MENU_GPU_LINE_LENGTH = 256,
};
static_assert(MAIN_MENU_GPU_ROW + MAIN_MENU_MAX_GPU_LINES <= MAIN_MENU_ITEM_ROW,
              "the GPU lines stay above the items");

extern const char *mainMenuOps[MAIN_MENU_ITEM_COUNT];
extern const char *mainMenuDesc[MAIN_MENU_ITEM_COUNT];
extern const MenuProperties mainMenuProperties;
extern const MenuItems mainMenuItems;

// The GPU lines of the main menu, decided from the detection result: the number
// the script reported, the stored GPUs, and "  ... and %d more not shown" when
// it reported more than it stored.
struct MainMenuGpuLines {
    int count;    // lines to draw, 0 when detection did not run
    bool warning; // the single line is the no-GPU notice (colour pair 7)
    char lines[MAIN_MENU_MAX_GPU_LINES][MAIN_MENU_GPU_LINE_LENGTH];
};
void main_menu_gpu_lines(const GpuList *list, MainMenuGpuLines *out);

// Builds the main menu record on the main window (grey colour, "< INSTALL >"
// unselectable until the configuration is complete). Returns create_menu's result.
int create_main_menu(MenuData *data, WINDOW *win, OfflineConfig *config);
// Clears the window and draws the whole main menu; the caller posts it.
void main_menu_draw(MenuData *data);
void main_menu_gpu_draw(MenuData *data, int row);
// Enter on an item: unpost, act, redraw, post. `quit` and `installChosen` are the
// main loop's flags.
void handle_key_enter(ITEM *item, MenuData *data, bool *quit, bool *installChosen);
// One key of the main loop, then the current item's description again.
void main_menu_handle_key(MenuData *data, int key, bool *quit, bool *installChosen);

#endif
