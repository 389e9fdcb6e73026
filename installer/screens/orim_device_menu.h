// The device menu of the stack options: the GPU architectures the stack is built
// for. Items come from the kit's item files; a device item carries its code in
// parentheses ("Vela X300 (gfx1210)"), one item stands for every architecture
// with the code "all". The rules that turn a selection into the "gfx=" list are
// plain functions over item names and flags, tested without a terminal.
#ifndef ORIM_ORIM_DEVICE_MENU_H
#define ORIM_ORIM_DEVICE_MENU_H

#include "offline_config.h"
#include "toolkit/menu_data.h"

#include <cstddef>

enum : int {
    ORIM_LIST_LENGTH = ORIM_CHOICE_LIST_LENGTH, // gfxList and componentList
    ORIM_NAME_LENGTH = ORIM_GPU_NAME_LENGTH,    // gpuName
    ORIM_AUTO_CODE_REACH = 15, // preselection only looks at codes closed within 15 characters
    ORIM_ITEM_FILE_MAX = ITEM_FILE_ROWS - 4, // room for " ", "<HELP>", "<DONE>" and the end
    // A device line as the file holds it, before its row is fitted to the menu:
    // the code and the name are taken from here, so a long name keeps its code.
    ORIM_DEVICE_LINE_LENGTH = 1024,
};
// The lists hold every entry of a full item file at its longest.
static_assert(int{ORIM_ITEM_FILE_MAX} == int{ORIM_CHOICE_ITEMS_MAX} &&
              int{ITEM_FILE_COLS} - 1 == int{ORIM_CHOICE_ENTRY_MAX});

extern const char *const ORIM_NO_DEVICES_MESSAGE; // "No devices are listed in this kit."

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// The code inside a device name: the text after its first "(" when a ")" follows
// and the text begins with "gfx" or "all"; null otherwise. Points into `name`.
const char *extract_gfx_code(const char *name);
// Characters of a code returned by extract_gfx_code, up to its ")".
size_t gfx_code_length(const char *code);

// The "gfx=" list of a selection: the codes of the selected, non-skippable items
// in menu order, each once, joined by ",". The list has room for a code of up to
// 78 characters from every line a kit may list; a longer code names no
// architecture and is left out, and no part of a code is ever stored.
void orim_device_list(const char *const *names, const bool *selected, int count,
                      char (&out)[ORIM_LIST_LENGTH]);
// The name of the first selected, non-skippable item that has a code: its text
// before "(", without surrounding blanks and tabs. Empty when there is none or
// the name would not fit.
void orim_device_gpu_name(const char *const *names, const bool *selected, int count,
                          char (&out)[ORIM_NAME_LENGTH]);
// The "all" item: the first non-skippable item with a code whose name from the
// code on holds "all"; -1 when the list has none.
int orim_device_all_index(const char *const *names, int count);
// Which items must lose their selection after `toggled` changed, so that "all"
// stays exclusive: fills `unselect` (count flags) and returns how many.
int orim_device_exclusive_unselect(const char *const *names, const bool *selected, int count,
                                   int toggled, bool *unselect);
// The device item file's lines as written, in the order the menu lists them
// (empty lines skipped, a "\r" before the line end dropped, as the menu's rows
// are read), each kept up to 1023 bytes. Returns how many were stored, or -1
// when the file cannot be read or holds more than `max` lines.
int orim_device_read_lines(const char *path, char (*lines)[ORIM_DEVICE_LINE_LENGTH], int max);
// The first item whose code, closed within 15 characters, equals `code`; -1 none.
int orim_device_item_for_code(const char *const *names, int count, const char *code);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_device_window(WINDOW *win);
void destroy_orim_menu_device_window();
// False when the kit lists no devices and there is no menu to open.
bool orim_device_menu_exists();
void do_orim_menu_device();
void process_orim_device_menu(MenuData *data);
void update_orim_device_selection_state();
void update_orim_device_name();
void update_orim_device_gpu_name();
void reset_orim_device_name();
void clear_orim_device_name();
void set_orim_device_name(int index);
// Marks the item carrying `code` selected; false when no item carries it.
bool orim_device_select_code(const char *code);

#endif
