// The stack options menu ("Orim Options"): switching the Orim stack on, its
// devices, components and target, and the way to the uninstall menu. Switching
// the stack on, changing the target and coming back from the uninstall menu run
// the installation status check behind the progress bar; its verdict stands on
// the message line. What the rows show is decided by plain functions, tested
// without a terminal.
#ifndef ORIM_ORIM_MENU_H
#define ORIM_ORIM_MENU_H

#include "offline_config.h"
#include "toolkit/menu_data.h"

enum : int {
    ORIM_ITEM_INSTALL = 0,
    ORIM_ITEM_DEVICE = 1,
    ORIM_ITEM_COMPO = 2,
    ORIM_ITEM_PATH = 3,
    ORIM_ITEM_UNINSTALL = 5,
    ORIM_ITEM_SPACER = 6,
    ORIM_ROW_TEXT_LENGTH = 256,
    ORIM_TARGET_PATH_MAX = 100, // the form takes at most 100 characters
};

// True once a status check ran since the stack was last switched off.
extern bool gOrimStatusCheck;

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// Row 6: a single chosen code with a device name reads "code : name", the name
// fitted to what is left of 51 columns; a code so long that no room is left for
// the name stands alone, as does a list of several codes (fitted to 51).
void orim_device_row_text(const char *gfxList, const char *gpuName,
                          char (&out)[ORIM_ROW_TEXT_LENGTH]);

// Row 7: the component list as it fits `cells` cells; a list that does not fit
// is cut to leave room for "...", so a shortened list never reads as a shorter
// choice.
void orim_component_row_text(const char *componentList, int cells,
                             char (&out)[ORIM_ROW_TEXT_LENGTH]);

// Row 24: the operating-system warning, shown while the stack is on for a GPU
// whose architecture has its own dependency list on a host that is not Ubuntu
// 24.04. False (and an empty text) when nothing is shown.
bool orim_os_warning_text(bool oemKernelArch, bool installOrim, const char *osId,
                          const char *osVersionId, const char *gfxArch,
                          char (&out)[ORIM_ROW_TEXT_LENGTH]);

// Items 1 to 3 act only while the stack is switched on.
bool orim_item_needs_stack(int index);

// What Enter on item 1 or 2 says when the kit lists nothing for it; null when the
// item's menu exists (or the item opens no list).
const char *orim_empty_list_message(int index, bool deviceMenuExists, bool compoMenuExists);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_window(WINDOW *win);
void destroy_orim_menu_window();
void do_orim_menu();
void orim_menu_draw(MenuData *data);
void orim_menu_submenu_draw(MenuData *data);
void orim_menu_toggle_grey_items(bool on);
void process_orim_menu(MenuData *data);
void process_orim_menu_form(MenuData *data);
void auto_select_detected_gpu();
// The status check as the menu runs it: search behind the progress bar, rebuild
// the uninstall list, set "Uninstall Orim", draw the verdict. False when Ctrl+C
// or Ctrl+\ stopped the search: the stack is then off, the choices kept.
bool orim_menu_check_status();
void orim_status_draw();
// "Uninstall Orim" may be taken or not (the uninstall menu turns it off when no
// copy is left).
void orim_menu_set_uninstall_selectable(bool selectable);
// The stack options menu's record, whose message line the submenus share.
MenuData *orim_menu_record();

#endif
