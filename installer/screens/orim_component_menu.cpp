// The component menu. Built like the device menu; it stores whole item names
// and keeps the whole-stack item apart from the parts it contains.
#include "screens/orim_component_menu.h"

#include "common/bounded_copy.h"
#include "screens/orim_menu.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include <cstring>

const char *const ORIM_NO_COMPONENTS_MESSAGE = "No components are listed in this kit.";

namespace
{

char orimMenuCompoOps[ITEM_FILE_ROWS][ITEM_FILE_COLS];
char orimMenuCompoDesc[ITEM_FILE_ROWS][ITEM_FILE_COLS];
const char *compoOps[ITEM_FILE_ROWS + 1];
const char *compoDesc[ITEM_FILE_ROWS + 1];
MenuProperties orimMenuCompoProps;
MenuItems orimMenuCompoItems;
MenuData menuOrimCompo;
int compoFileItems; // lines of the item file

ITEM **compo_items()
{
    return menuOrimCompo.lists[0].items;
}

// Walks the first list's null-ended item array; the null check covers a menu that was never built
// because the item files were empty.
void remove_all_marks()
{
    for (ITEM **item = compo_items(); item != nullptr && *item != nullptr; ++item)
        delete_menu_item_selection_mark(&menuOrimCompo, *item);
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

void orim_component_list(const char *const *names, const bool *selected, int count,
                         char (&out)[ORIM_LIST_LENGTH])
{
    // Each selected, non-empty name is added whole or not at all. "used > 0" adds the comma's byte
    // only from the second name on, and ">=" keeps a byte for the terminator. With names {"base",
    // "tools"} both selected, used goes 0 to 4, needed is 4 + 1 + 5 = 10, and out becomes
    // "base,tools". A name that does not fit is skipped, and a shorter one after it may still go
    // in.
    out[0] = '\0';
    for (int i = 0; i < count; ++i) {
        if (!selected[i] || names[i] == nullptr || names[i][0] == '\0')
            continue;
        size_t used = strlen(out);
        size_t needed = used + (used > 0 ? 1 : 0) + strlen(names[i]);
        if (needed >= sizeof out)
            continue;
        if (used > 0)
            orim::append_text(out, ",");
        orim::append_text(out, names[i]);
    }
}

bool orim_component_lock_applies(int fileItems, bool fifthSelected)
{
    // "> ORIM_COMPO_LOCK_ITEM" requires at least five rows from the file. Index 4 is then a real
    // component and not the added " " row.
    return fileItems > ORIM_COMPO_LOCK_ITEM && fifthSelected;
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_compo_window(WINDOW *win)
{
    // The returned count covers only the file's rows. The " ", "<HELP>" and "<DONE>" rows are
    // added after them.
    int count = read_menu_items_from_files("./UI/orim_menus/orim_compo_items",
                                           "./UI/orim_menus/orim_compo_items_desc",
                                           orimMenuCompoOps, orimMenuCompoDesc);
    compoFileItems = count;
    // menuOrimCompo.menu stays null here, so orim_compo_menu_exists() reports false and
    // do_orim_menu_compo does nothing.
    if (count <= 0)
        return; // item 2 of the stack options says so when it is taken
    // ORIM_ITEM_FILE_MAX leaves four spare rows. The three added rows fit at count to count + 2,
    // and the null end fits at count + 3, within both the row arrays and the pointer arrays.
    if (count > ORIM_ITEM_FILE_MAX)
        exit_error("ERROR: The component item files list more than 61 components. Exiting.");

    // With count = 3, rows 3, 4 and 5 become " ", "<HELP>" and "<DONE>", and compoOps[6] is the
    // null end.
    orim::copy_text(orimMenuCompoOps[count], " ");
    orim::copy_text(orimMenuCompoDesc[count], " ");
    orim::copy_text(orimMenuCompoOps[count + 1], "<HELP>");
    orim::copy_text(orimMenuCompoDesc[count + 1],
                    "A help menu with more verbose descriptions for each field.");
    orim::copy_text(orimMenuCompoOps[count + 2], "<DONE>");
    orim::copy_text(orimMenuCompoDesc[count + 2], " Exit to Orim Options Menu");
    for (int i = 0; i < count + 3; ++i) {
        compoOps[i] = orimMenuCompoOps[i];
        compoDesc[i] = orimMenuCompoDesc[i];
    }
    compoOps[count + 3] = nullptr;
    compoDesc[count + 3] = nullptr;

    orimMenuCompoProps = {
        "Orim Component Selection",
        "<DONE> to exit : Space/Enter to select/unselect components. Up/Down to scroll.",
        count + 3,
        80,
        5,
        4,
        count + 4};
    orimMenuCompoItems = {count + 4, "Select which component(s) you wish to install:", compoOps,
                          compoDesc};

    if (create_menu(&menuOrimCompo, win, &orimMenuCompoProps, &orimMenuCompoItems,
                    version_tag(g_pConfig).text) != 0 ||
        menuOrimCompo.menu == nullptr)
        exit_error("ERROR: Failed to create the Orim component menu. Exiting.");
    menuOrimCompo.toggleItems = true;
    menuOrimCompo.clearMsgOnMove = true;
    menuOrimCompo.draw = orim_menu_submenu_draw;
    // In the curses menu library, turning O_ONEVALUE off lets several items hold a value at once,
    // which the component list needs.
    menu_opts_off(menuOrimCompo.menu, O_ONEVALUE);
    set_menu_fore(menuOrimCompo.menu, COLOR_PAIR(PAIR_WHITE_ON_BLUE));
    create_help_menu_window(&menuOrimCompo, "Orim Component Help",
                            "./UI/orim_menus/orim_compo_help");
    // The hook sends every change through process_orim_compo_menu, so the lock rule is applied
    // again after each toggle.
    set_menu_hook(menuOrimCompo.menu, process_orim_compo_menu);
}

void destroy_orim_menu_compo_window()
{
    destroy_help_menu(&menuOrimCompo);
    destroy_menu(&menuOrimCompo);
    // Clearing the record makes orim_compo_menu_exists() false. Zeroing compoFileItems turns the
    // lock rule and set_orim_components_name into no-ops until the menu is built again.
    menuOrimCompo = MenuData{};
    compoFileItems = 0;
    memset(orimMenuCompoOps, 0, sizeof orimMenuCompoOps);
    memset(orimMenuCompoDesc, 0, sizeof orimMenuCompoDesc);
}

bool orim_compo_menu_exists()
{
    return menuOrimCompo.menu != nullptr;
}

void do_orim_menu_compo()
{
    if (!orim_compo_menu_exists())
        return;
    orim_menu_submenu_draw(&menuOrimCompo);
    menu_loop(&menuOrimCompo);
    // The list is rebuilt from the items' final values before the menu is unposted, so leaving
    // through "<DONE>" always stores the latest choice.
    update_orim_components_name();
    unpost_menu(menuOrimCompo.menu);
    wclear(menuOrimCompo.win);
}

void process_orim_compo_menu(MenuData *data)
{
    (void)data;
    update_orim_compo_selection_state();
}

void update_orim_compo_selection_state()
{
    ITEM **items = compo_items();
    if (items == nullptr || compoFileItems <= ORIM_COMPO_LOCK_ITEM)
        return; // fewer than five components: nothing stands for the others
    bool fifth = item_value(items[ORIM_COMPO_LOCK_ITEM]);
    if (orim_component_lock_applies(compoFileItems, fifth)) {
        // Every mark is removed first, because items 0 to 3 are about to lose their values. Marks
        // are then drawn again only for the items that are still selected.
        remove_all_marks();
        for (int i = 0; i < ORIM_COMPO_LOCKED_ITEMS; ++i) {
            // A curses item that stops being selectable loses its value too.
            menu_set_item_select(&menuOrimCompo, i, false);
            // The mask is cleared together with the curses value, so the two never disagree about
            // items 0 to 3.
            selection_mask_set(menuOrimCompo.selectedMask, i, false);
        }
        // Locked parts of the chosen whole read as chosen, not as unavailable.
        set_menu_grey(menuOrimCompo.menu, COLOR_PAIR(PAIR_WHITE_ON_BLUE));
        for (ITEM **item = items; *item != nullptr; ++item) {
            if (item_value(*item))
                add_menu_item_selection_mark(&menuOrimCompo, *item);
        }
    } else {
        for (int i = 0; i < ORIM_COMPO_LOCKED_ITEMS; ++i)
            menu_set_item_select(&menuOrimCompo, i, true);
        set_menu_grey(menuOrimCompo.menu, COLOR_PAIR(PAIR_BLUE));
    }
}

void update_orim_components_name()
{
    if (!orim_compo_menu_exists())
        return;
    // Names and values are copied in menu order. The loop stops at the null end or after
    // ITEM_FILE_ROWS items.
    const char *names[ITEM_FILE_ROWS] = {};
    bool selected[ITEM_FILE_ROWS] = {};
    int count = 0;
    for (ITEM **item = compo_items(); *item != nullptr && count < ITEM_FILE_ROWS; ++item) {
        names[count] = item_name(*item);
        selected[count] = item_value(*item);
        ++count;
    }
    orim_component_list(names, selected, count, g_pOrimConfig->componentList);
}

void reset_orim_components_name()
{
    if (orim_compo_menu_exists()) {
        // Values are cleared before the items are made selectable again. An item left selectable
        // by this loop would keep its value.
        for (ITEM **item = compo_items(); *item != nullptr; ++item) {
            if (item_value(*item))
                set_item_value(*item, false);
        }
        selection_mask_clear(menuOrimCompo.selectedMask);
        // Unlocked again: a new choice starts from single components.
        for (int i = 0; i < ORIM_COMPO_LOCKED_ITEMS && i < compoFileItems; ++i)
            menu_set_item_select(&menuOrimCompo, i, true);
        set_menu_grey(menuOrimCompo.menu, COLOR_PAIR(PAIR_BLUE));
    }
    // The list is cleared even when no menu exists, so the record never keeps a list from an
    // earlier choice.
    clear_orim_components_name();
}

void clear_orim_components_name()
{
    g_pOrimConfig->componentList[0] = '\0';
}

void set_orim_components_name(int index)
{
    // Only rows read from the file are accepted; the added rows and any index after a destroy are
    // refused.
    if (index < 0 || index >= compoFileItems)
        return;
    orim::copy_text(g_pOrimConfig->componentList, orimMenuCompoOps[index]);
}
