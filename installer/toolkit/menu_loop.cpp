// The key loop every submenu runs until its "<DONE>" item is taken.
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_rules.h"
#include "toolkit/terminal_setup.h"

// Called after the highlight moved, in either direction.
static void after_move(MenuData *data, ITEM *current)
{
    // Whether the message line is cleared on every move depends on the record's clearMsgOnMove
    // flag.
    if (data->clearMsgOnMove)
        clear_menu_msg(data);
    // The description row is drawn for the new highlight before the scroll range follows it, and
    // the box and the rule at RULE_ROW are drawn again after both.
    print_menu_item_selection(data, DESCRIPTION_ROW, DESCRIPTION_COL);
    menu_scroll_update_selections(data, item_index(current));
    box(data->win, 0, 0);
    if (wmove(data->win, RULE_ROW, 2) == OK)
        whline(data->win, ACS_HLINE, RULE_LENGTH);
    wrefresh(data->win);
    // The item's own hook runs last, so it sees the drawing and the scroll range already updated
    // for the new highlight.
    if (MenuHook hook = item_hook_of(current))
        hook(data);
}

static void handle_key_down(MenuData *data)
{
    menu_driver(data->menu, REQ_DOWN_ITEM);
    // After the one-step move, skippable items are passed over; at the end of the list the skip
    // steps back once, so the highlight stays inside the list.
    skip_menu_item_down_if_skippable(data->menu);
    after_move(data, current_item(data->menu));
}

static void handle_key_up(MenuData *data)
{
    menu_driver(data->menu, REQ_UP_ITEM);
    bool skipped = skip_menu_item_up_if_skippable(data->menu);
    ITEM *current = current_item(data->menu);
    // When an upward skip ended on item 1 while the tracked range starts at 1, the range is put
    // back to start at 0: for example scrollTop 1 and scrollBottom visible+1 become 0 and visible.
    // Every mark is erased, then the selected ones are drawn again, so marks line up with the rows
    // of the new range.
    if (skipped && item_index(current) == 1 && data->scrollTop == 1) {
        data->scrollTop = 0;
        data->scrollBottom = menu_visible_rows(data->props->subRow);
        ITEM **items = data->lists[data->curList].items;
        for (int i = 0; items != nullptr && items[i] != nullptr; ++i)
            delete_menu_item_selection_mark(data, items[i]);
        for (int i = 0; items != nullptr && items[i] != nullptr; ++i) {
            if (item_value(items[i]))
                add_menu_item_selection_mark(data, items[i]);
        }
    }
    after_move(data, current);
}

static bool item_takes_selection(const MenuData *data, const ITEM *item)
{
    // This is true only when the record toggles items and the item's options equal O_SELECTABLE
    // exactly. An item whose O_SELECTABLE bit was cleared by menu_set_item_select is never
    // toggled.
    return data->toggleItems && item_opts(item) == O_SELECTABLE;
}

static void handle_key_enter(MenuData *data, ITEM *item, bool *done)
{
    // Choosing "<DONE>" ends the loop before any hook runs.
    if (is_menu_item_done_item_index(data, data->curList, item)) {
        *done = true;
        return;
    }
    if (is_menu_item_help_item_index(data, 0, item)) {
        // Without a help text, Enter on "<HELP>" only runs the hooks below.
        if (data->help != nullptr) {
            do_help_menu(data);
            menu_draw(data);
            post_menu(data->menu);
        }
    } else if (item_takes_selection(data, item)) {
        menu_item_select(data, item);
    }
    // Every Enter other than "<DONE>" runs both hooks, the menu's first and then the item's.
    if (MenuHook hook = menu_hook_of(data->menu))
        hook(data);
    if (MenuHook hook = item_hook_of(item))
        hook(data);
}

// Space toggles only plain selectable items, never "<HELP>" or "<DONE>".
static bool handle_key_space(MenuData *data, ITEM *item)
{
    // This returns false when nothing was toggled, and the loop then skips its refresh.
    if (item == nullptr || !item_takes_selection(data, item) ||
        is_menu_item_done_item_index(data, data->curList, item) ||
        is_menu_item_help_item_index(data, data->curList, item))
        return false;
    menu_item_select(data, item);
    if (MenuHook hook = menu_hook_of(data->menu))
        hook(data);
    return true;
}

void menu_loop(MenuData *data)
{
    bool done = false;
    while (!done) {
        // The item highlighted before the key was read; Enter, Space and the resize hook act on
        // it, not on wherever a move leaves the highlight.
        ITEM *remembered = current_item(data->menu);
        int key = read_menu_key(data->win);
        bool refresh = true;
        if (key == ERR) {
            done = true; // the terminal is gone: leave rather than spin on errors
            break;
        }
        switch (key) {
        case KEY_RESIZE:
            // The window is reset and redrawn only when its size no longer matches the main
            // window's, but the remembered item's hook runs again either way.
            if (should_window_be_resized(data->win, MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS)) {
                reset_window_before_resizing(data);
                if (data->draw != nullptr)
                    data->draw(data);
            }
            if (MenuHook hook = item_hook_of(remembered))
                hook(data);
            break;
        case KEY_UP:
            handle_key_up(data);
            break;
        case KEY_DOWN:
            handle_key_down(data);
            break;
        case '\n':
            handle_key_enter(data, remembered, &done);
            break;
        case ' ':
            refresh = handle_key_space(data, remembered);
            break;
        default:
            break;
        }
        if (refresh)
            wrefresh(data->win);
    }
}
