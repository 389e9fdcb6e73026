// The post-install menu: how GPU access is granted (the user's groups or a rule
// for all users, never both) and whether the stack's own post-install step runs.
// It runs nothing; the install command turns the choices into words.
#ifndef ORIM_POST_MENU_H
#define ORIM_POST_MENU_H

#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

enum : int {
    POST_ITEM_GROUP = 0,
    POST_ITEM_UDEV = 1,
    POST_ITEM_SETUP = 3,
};

// Which of the two access items may be taken.
struct PostAccessItems {
    bool groupSelectable;
    bool udevSelectable;
};

// Applies Enter on item `index` of the menu to `config`, keeping the two access
// options exclusive, and returns the selectability of the access items that
// follows. `current` is the selectability before the key; Enter on an item that
// is not selectable changes nothing.
PostAccessItems post_apply_enter(PostConfig *config, int index, PostAccessItems current);

void create_post_menu_window(WINDOW *win);
void destroy_post_menu_window();
void do_post_menu();
void post_menu_draw(MenuData *data);
void process_post_menu(MenuData *data);

#endif
