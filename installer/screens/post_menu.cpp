// The post-install menu. Setting one access method greys the other, so the user
// switches methods by clearing the chosen one first.
#include "screens/post_menu.h"

namespace
{

const char *postMenuOps[] = {
    "    Add video,render group",
    "    Add udev rule",
    " ",
    "Post Orim setup",
    " ",
    "<HELP>",
    "<DONE>",
    nullptr,
};

const char *postMenuDesc[] = {
    "Add current user to the video,render group for GPU access.",
    "Add all users for GPU access.",
    " ",
    "Apply Orim post-install settings.",
    " ",
    "A help menu with more verbose descriptions for each field.",
    "Exit to Main Menu",
    nullptr,
};

MenuItems postMenuItems = {8, "Settings:", postMenuOps, postMenuDesc};

const MenuProperties postMenuProps = {
    "Post-Install Configuration", "<DONE> to exit : Enter key to toggle selection", 7, 80, 6, 1, 8};

MenuData menuPost;

enum : int {
    HEADING_ROW = 5,
    HEADING_COL = 4,
    GROUP_ROW = 6,
    UDEV_ROW = 7,
    SETUP_ROW = 9,
    VALUE_COL = 32,
};

// Reads the item's live O_SELECTABLE flag, so process_post_menu can hand post_apply_enter the
// selectability the menu shows right now.
bool item_selectable(int index)
{
    ITEM *item = menuPost.lists[0].items[index];
    return (item_opts(item) & O_SELECTABLE) != 0;
}

// Rows 6, 7 and 9 are those of items 0, 1 and 3. The blank item 2 takes row 8, so the setup value
// skips a row.
void draw_values()
{
    menu_info_draw_bool(&menuPost, GROUP_ROW, VALUE_COL, g_pPostConfig->addVideoRenderGroup);
    menu_info_draw_bool(&menuPost, UDEV_ROW, VALUE_COL, g_pPostConfig->addUdevRule);
    menu_info_draw_bool(&menuPost, SETUP_ROW, VALUE_COL, g_pPostConfig->postOrimSetup);
}

} // namespace

// The two access items keep each other out. For example, Enter on the group item while both are
// selectable turns addVideoRenderGroup on, forces addUdevRule off and returns udevSelectable
// false. A second Enter turns the group off and makes the udev item selectable again. The setup
// item toggles without touching either access item.
PostAccessItems post_apply_enter(PostConfig *config, int index, PostAccessItems current)
{
    PostAccessItems next = current;
    switch (index) {
    case POST_ITEM_GROUP:
        if (!current.groupSelectable)
            break;
        config->addVideoRenderGroup = !config->addVideoRenderGroup;
        if (config->addVideoRenderGroup)
            config->addUdevRule = false;
        next.udevSelectable = !config->addVideoRenderGroup;
        break;
    case POST_ITEM_UDEV:
        if (!current.udevSelectable)
            break;
        config->addUdevRule = !config->addUdevRule;
        if (config->addUdevRule)
            config->addVideoRenderGroup = false;
        next.groupSelectable = !config->addUdevRule;
        break;
    case POST_ITEM_SETUP:
        config->postOrimSetup = !config->postOrimSetup;
        break;
    default:
        break;
    }
    return next;
}

void create_post_menu_window(WINDOW *win)
{
    if (create_menu(&menuPost, win, &postMenuProps, &postMenuItems, version_tag(g_pConfig).text) !=
            0 ||
        menuPost.menu == nullptr)
        exit_error("ERROR: Failed to create the post-install menu. Exiting.");
    create_help_menu_window(&menuPost, "Post-Install Configuration Help",
                            "./UI/orim_menus/postinstall_help");
    menuPost.draw = post_menu_draw;
    set_menu_hook(menuPost.menu, process_post_menu);
    // Set on every creation of the window, so the post-install step starts chosen.
    g_pPostConfig->postOrimSetup = true;
    set_menu_grey(menuPost.menu, COLOR_PAIR(PAIR_BLUE));
    // With a count of 8 (seven strings and the closing nullptr), this greys index 4, the blank row
    // between the setup item and <HELP>.
    menu_set_item_select(&menuPost, postMenuItems.count - 4, false);
}

void destroy_post_menu_window()
{
    destroy_help_menu(&menuPost);
    destroy_menu(&menuPost);
}

void do_post_menu()
{
    // A record that was never built has nothing to show.
    if (menuPost.menu == nullptr)
        return;
    wclear(menuPost.win);
    post_menu_draw(&menuPost);
    menu_loop(&menuPost);
    unpost_menu(menuPost.menu);
}

void post_menu_draw(MenuData *data)
{
    (void)data;
    wattron(menuPost.win, A_BOLD | COLOR_PAIR(PAIR_WHITE));
    mvwprintw(menuPost.win, HEADING_ROW, HEADING_COL, "%s", "Set GPU access permissions");
    wattroff(menuPost.win, A_BOLD | COLOR_PAIR(PAIR_WHITE));
    menu_draw(&menuPost);
    draw_values();
}

// Only a selectable item changes the configuration. Selectability is written back only for the
// access items whose state actually changed, and the values are drawn before the whole menu is
// redrawn.
void process_post_menu(MenuData *data)
{
    ITEM *item = current_item(menuPost.menu);
    if (item != nullptr && (item_opts(item) & O_SELECTABLE) != 0) {
        PostAccessItems before = {item_selectable(POST_ITEM_GROUP),
                                  item_selectable(POST_ITEM_UDEV)};
        PostAccessItems after = post_apply_enter(g_pPostConfig, item_index(item), before);
        if (after.groupSelectable != before.groupSelectable)
            menu_set_item_select(&menuPost, POST_ITEM_GROUP, after.groupSelectable);
        if (after.udevSelectable != before.udevSelectable)
            menu_set_item_select(&menuPost, POST_ITEM_UDEV, after.udevSelectable);
        draw_values();
    }
    post_menu_draw(data);
}
