// The menu record: building it from its static tables, tearing it down, the
// items the highlight passes over, selection and the visible range.
#include "toolkit/menu_draw.h"
#include "toolkit/menu_rules.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <cstdlib>
#include <cstring>

// Bits are packed 64 to a word, so index 70 is bit 6 of words[1]. Indices outside 0 to
// MENU_SELECTION_ITEMS-1 read as unselected.
bool selection_mask_has(const MenuSelectionMask &mask, int index)
{
    if (index < 0 || index >= MENU_SELECTION_ITEMS)
        return false;
    return ((mask.words[index / 64] >> (index % 64)) & 1U) != 0;
}

void selection_mask_flip(MenuSelectionMask &mask, int index)
{
    if (index < 0 || index >= MENU_SELECTION_ITEMS)
        return;
    mask.words[index / 64] ^= uint64_t{1} << (index % 64);
}

// Flipping only when the stored bit differs reuses the bounds checks of has and flip, so an
// out-of-range index changes nothing.
void selection_mask_set(MenuSelectionMask &mask, int index, bool selected)
{
    if (selection_mask_has(mask, index) != selected)
        selection_mask_flip(mask, index);
}

void selection_mask_clear(MenuSelectionMask &mask)
{
    for (uint64_t &word : mask.words)
        word = 0;
}

bool selection_mask_empty(const MenuSelectionMask &mask)
{
    for (uint64_t word : mask.words) {
        if (word != 0)
            return false;
    }
    return true;
}

int menu_visible_rows(int subRow)
{
    // A larger subRow leaves fewer rows for items: each row further down takes one row from
    // MENU_VISIBLE_ROWS_BASE.
    return MENU_VISIBLE_ROWS_BASE - subRow;
}

// Function pointers travel through the libraries' void pointers; these four are
// the only places that convert them.
void set_menu_hook(MENU *menu, MenuHook hook)
{
    set_menu_userptr(menu, reinterpret_cast<void *>(hook));
}

void set_item_hook(ITEM *item, MenuHook hook)
{
    set_item_userptr(item, reinterpret_cast<void *>(hook));
}

MenuHook menu_hook_of(const MENU *menu)
{
    // A null menu or item gives a null hook, so callers can test the result directly.
    if (menu == nullptr)
        return nullptr;
    return reinterpret_cast<MenuHook>(menu_userptr(menu));
}

MenuHook item_hook_of(const ITEM *item)
{
    if (item == nullptr)
        return nullptr;
    return reinterpret_cast<MenuHook>(item_userptr(item));
}

int add_menu_items(MenuData *data, int slot, const MenuItems *items)
{
    if (slot < 0 || slot >= MENU_LIST_SLOTS) {
        print_menu_err_msg(data, "Exceed item lists");
        return -1;
    }
    MenuItemList *list = &data->lists[slot];
    // A negative count is treated as an empty table.
    int count = items->count > 0 ? items->count : 0;
    // An item without a selection bit of its own could not keep its mark.
    if (count - 1 > MENU_SELECTION_ITEMS) {
        print_menu_err_msg(data, "Too many menu items");
        return -1;
    }
    list->count = count;
    // One slot more than count keeps the array null-terminated, and entries that are skipped below
    // stay null.
    list->items = static_cast<ITEM **>(calloc(static_cast<size_t>(count) + 1, sizeof(ITEM *)));
    orim::copy_text(list->heading, items->heading);
    if (list->items == nullptr) {
        print_menu_err_msg(data, "Failed to allocate item list");
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        // The table's null entry ends the array as a null item.
        if (items->ops[i] == nullptr)
            continue;
        list->items[i] = new_item(items->ops[i], items->desc[i]);
        // Curses refuses a name it cannot print (a tab, say). The hole would end
        // the array early and take "<DONE>" with it: a menu nobody can leave.
        if (list->items[i] == nullptr) {
            print_menu_err_msg(data, "Failed to create menu item %d", i);
            return -1;
        }
    }
    // Both indices are fixed by position. With a count of 6, helpIndex is 3 and doneIndex is 4,
    // the two entries before the last.
    list->doneIndex = count - 2;
    list->helpIndex = count - 3;
    return 0;
}

int create_menu(MenuData *data, WINDOW *win, const MenuProperties *props, const MenuItems *items,
                const char *versionTag)
{
    data->win = win;
    // Multiple selection is on by default; menu_item_select clears other selections only when this
    // is false.
    data->multiSelect = true;
    data->props = props;
    orim::copy_text(data->title, props->title);
    orim::copy_text(data->controlMsg, props->controlMsg);
    orim::copy_text(data->versionTag, versionTag != nullptr ? versionTag : "");

    // List slot 0 becomes the list the menu is built from.
    if (add_menu_items(data, 0, items) != 0)
        return -1;
    data->curList = 0;

    data->menu = new_menu(data->lists[0].items);
    if (data->menu == nullptr)
        return -1;
    int visible = menu_visible_rows(props->subRow);
    set_menu_format(data->menu, visible, 1);
    // scrollTop and scrollBottom track the shown rows as the half-open range from 0 to visible,
    // which menu_scroll_update_selections later shifts.
    data->scrollTop = 0;
    data->scrollBottom = visible;

    set_menu_fore(data->menu, A_BOLD | COLOR_PAIR(PAIR_WHITE));
    set_menu_mark(data->menu, " > ");
    menu_opts_off(data->menu, O_SHOWDESC);

    set_menu_win(data->menu, win);
    WINDOW *sub = derwin(win, visible, props->subCols, props->subRow, props->subCol);
    // If derwin fails, the menu gets no sub-window of its own and create_menu still returns 0.
    if (sub != nullptr)
        set_menu_sub(data->menu, sub);
    return 0;
}

void destroy_menu(MenuData *data)
{
    if (data->menu != nullptr) {
        // The sub-window has to be read before free_menu, because the menu cannot be asked for it
        // afterwards.
        WINDOW *sub = menu_sub(data->menu);
        unpost_menu(data->menu);
        // The menu is freed before its items, because curses will not free an item that is still
        // connected to a menu.
        free_menu(data->menu);
        data->menu = nullptr;
        // The derived item window would otherwise keep the main window from being
        // deleted at the end of the run.
        if (sub != nullptr && sub != data->win && sub != stdscr)
            delwin(sub);
    }
    for (MenuItemList &list : data->lists) {
        if (list.items == nullptr)
            continue;
        // The loop is bounded by count, not by the null terminator, so items after a null entry
        // are freed too.
        for (int i = 0; i < list.count; ++i) {
            if (list.items[i] != nullptr) {
                free_item(list.items[i]);
                list.items[i] = nullptr;
            }
        }
        free(list.items);
        list.items = nullptr;
    }
}

bool is_skippable_item_name(const char *name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    if (strcmp(name, " ") == 0)
        return true;
    size_t length = strlen(name);
    // A single space, or a name that ends in ':' and does not start with a space. So "Disk:" is
    // skipped, while " Disk:" and "" are not.
    return name[length - 1] == ':' && name[0] != ' ';
}

bool is_skippable_menu_item(const ITEM *item)
{
    if (item == nullptr)
        return false;
    return is_skippable_item_name(item_name(item));
}

// Moves past skippable items in one direction; at the end of the list it steps
// back once, so the highlight never leaves the list.
static bool skip_if_skippable(MENU *menu, int forward, int backward)
{
    // Each pass moves one step while the current item is skippable. When the driver cannot move,
    // next equals current and one step back is taken. The function returns true only when a move
    // landed on an item that is not skippable, and false when the starting item was already
    // selectable.
    for (;;) {
        ITEM *current = current_item(menu);
        if (!is_skippable_menu_item(current))
            return false;
        menu_driver(menu, forward);
        ITEM *next = current_item(menu);
        if (next == current) {
            menu_driver(menu, backward);
            return false;
        }
        if (!is_skippable_menu_item(next))
            return true;
    }
}

bool skip_menu_item_down_if_skippable(MENU *menu)
{
    return skip_if_skippable(menu, REQ_DOWN_ITEM, REQ_UP_ITEM);
}

bool skip_menu_item_up_if_skippable(MENU *menu)
{
    return skip_if_skippable(menu, REQ_UP_ITEM, REQ_DOWN_ITEM);
}

static void erase_all_marks(MenuData *data)
{
    ITEM **items = data->lists[data->curList].items;
    for (int i = 0; items != nullptr && items[i] != nullptr; ++i)
        delete_menu_item_selection_mark(data, items[i]);
}

static void draw_selected_marks(MenuData *data)
{
    ITEM **items = data->lists[data->curList].items;
    for (int i = 0; items != nullptr && items[i] != nullptr; ++i) {
        if (item_value(items[i]))
            add_menu_item_selection_mark(data, items[i]);
    }
}

void menu_scroll_update_selections(MenuData *data, int index)
{
    int visible = menu_visible_rows(data->props != nullptr ? data->props->subRow : 0);
    ITEM **items = data->lists[data->curList].items;
    // The range moves by at most one row per call, matching one-step moves; for example, the range
    // 0 to 10 becomes 1 to 11 when index 10 is reached. Marks are erased before the shift and
    // drawn after it, so they follow their items' new rows.
    if (index >= data->scrollBottom) {
        erase_all_marks(data);
        data->scrollTop += 1;
        data->scrollBottom += 1;
        draw_selected_marks(data);
    } else if (index < data->scrollTop) {
        erase_all_marks(data);
        data->scrollTop -= 1;
        data->scrollBottom -= 1;
        draw_selected_marks(data);
    } else if (index == 1 && data->scrollTop == 1 && items != nullptr && items[0] != nullptr &&
               is_skippable_menu_item(items[0])) {
        // A skippable first item counts as scrolled into view once item 1 is reached.
        erase_all_marks(data);
        data->scrollTop = 0;
        data->scrollBottom = visible;
        draw_selected_marks(data);
    }
    print_menu_scroll_info(data);
}

bool is_menu_item_help_item_index(const MenuData *data, int slot, const ITEM *item)
{
    if (item == nullptr || slot < 0 || slot >= MENU_LIST_SLOTS)
        return false;
    // The item's index is compared with the slot's stored index; a null item or a slot out of
    // range gives false.
    return item_index(item) == data->lists[slot].helpIndex;
}

bool is_menu_item_done_item_index(const MenuData *data, int slot, const ITEM *item)
{
    if (item == nullptr || slot < 0 || slot >= MENU_LIST_SLOTS)
        return false;
    return item_index(item) == data->lists[slot].doneIndex;
}

void menu_item_select(MenuData *data, ITEM *item)
{
    clear_menu_msg(data);
    // In single-select mode, choosing an unselected item first clears every other item's value,
    // all marks and the mask. Choosing an item that is already selected just toggles it off.
    if (!data->multiSelect && !item_value(item)) {
        ITEM **items = data->lists[data->curList].items;
        for (int i = 0; items != nullptr && items[i] != nullptr; ++i) {
            if (item_value(items[i]))
                set_item_value(items[i], false);
        }
        erase_all_marks(data);
        selection_mask_clear(data->selectedMask);
    }
    int index = item_index(item);
    // The mask bit is flipped alongside REQ_TOGGLE_ITEM so the two stay in step. The toggle acts
    // on the highlighted item, so callers pass the highlighted item.
    selection_mask_flip(data->selectedMask, index);
    data->lastSelected = index;
    menu_driver(data->menu, REQ_TOGGLE_ITEM);
    if (item_value(item))
        add_menu_item_selection_mark(data, item);
    else
        delete_menu_item_selection_mark(data, item);
    // The box and the rule are drawn again after the mark changes.
    box(data->win, 0, 0);
    if (wmove(data->win, RULE_ROW, 2) == OK)
        whline(data->win, ACS_HLINE, RULE_LENGTH);
    wrefresh(data->win);
}

void menu_set_item_select(MenuData *data, int index, bool selectable)
{
    // Only list 0 is changed. An index out of range or a null entry is ignored silently.
    const MenuItemList &list = data->lists[0];
    if (list.items == nullptr || index < 0 || index >= list.count || list.items[index] == nullptr)
        return;
    if (selectable)
        item_opts_on(list.items[index], O_SELECTABLE);
    else
        item_opts_off(list.items[index], O_SELECTABLE);
}
