// The component menu of the stack options: which parts of the stack are
// installed. Items come from the kit's item files; the chosen names, joined by
// ",", become the "compo=" list. The fifth item stands for the whole stack and
// locks the first four while it is chosen.
#ifndef ORIM_ORIM_COMPONENT_MENU_H
#define ORIM_ORIM_COMPONENT_MENU_H

#include "screens/orim_device_menu.h"
#include "toolkit/menu_data.h"

enum : int {
    ORIM_COMPO_LOCK_ITEM = 4,    // the whole-stack item
    ORIM_COMPO_LOCKED_ITEMS = 4, // items 0 to 3 are part of it
};

extern const char *const ORIM_NO_COMPONENTS_MESSAGE; // "No components are listed in this kit."

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// The "compo=" list: the names of the selected items in menu order, unchanged
// (leading blanks kept), joined by ",". The list has room for every row of a
// full item file; a name is never cut into another component's name.
void orim_component_list(const char *const *names, const bool *selected, int count,
                         char (&out)[ORIM_LIST_LENGTH]);

// Whether the first four items are locked: the kit lists at least five
// components (`fileItems`) and the fifth is chosen.
bool orim_component_lock_applies(int fileItems, bool fifthSelected);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_compo_window(WINDOW *win);
void destroy_orim_menu_compo_window();
// False when the kit lists no components and there is no menu to open.
bool orim_compo_menu_exists();
void do_orim_menu_compo();
void process_orim_compo_menu(MenuData *data);
void update_orim_compo_selection_state();
void update_orim_components_name();
void reset_orim_components_name();
void clear_orim_components_name();
void set_orim_components_name(int index);

#endif
