// The device menu. Its selection lives in the curses items and in the record's
// mask; gfxList and gpuName are rebuilt from it after every change.
#include "screens/orim_device_menu.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"
#include "screens/orim_menu.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include <cstdio>
#include <cstring>

const char *const ORIM_NO_DEVICES_MESSAGE = "No devices are listed in this kit.";

namespace
{

char orimMenuDeviceOps[ITEM_FILE_ROWS][ITEM_FILE_COLS];
char orimMenuDeviceDesc[ITEM_FILE_ROWS][ITEM_FILE_COLS];
// The file's lines behind the rows, and the added rows after them: codes and
// names come from here, never from a row cut to the menu's width.
char orimMenuDeviceLines[ITEM_FILE_ROWS][ORIM_DEVICE_LINE_LENGTH];
const char *deviceOps[ITEM_FILE_ROWS + 1];
const char *deviceDesc[ITEM_FILE_ROWS + 1];
MenuProperties orimMenuDeviceProps;
MenuItems orimMenuDeviceItems;
MenuData menuOrimDevice;

// Item names and selection flags as the rules take them.
struct DeviceSelection {
    const char *names[ITEM_FILE_ROWS];
    bool selected[ITEM_FILE_ROWS];
    int count;
};

DeviceSelection current_selection()
{
    // Names come from orimMenuDeviceLines, not from the curses items. A code past the menu's width
    // is still seen that way. count ends as the index of the last item + 1, or 0 when there are no
    // items.
    DeviceSelection selection{};
    ITEM **items = menuOrimDevice.lists[0].items;
    for (int i = 0; items != nullptr && items[i] != nullptr && i < ITEM_FILE_ROWS; ++i) {
        selection.names[i] = orimMenuDeviceLines[i];
        selection.selected[i] = item_value(items[i]);
        selection.count = i + 1;
    }
    return selection;
}

// Keeps the curses value and the record's mask in step. Marks are drawn only
// while this menu is on screen (`drawMark`): elsewhere column 2 belongs to the
// stack options menu, and this menu's next drawing puts them back from the mask.
void set_selected(int index, bool value, bool drawMark)
{
    ITEM *item = menuOrimDevice.lists[0].items[index];
    set_item_value(item, value);
    selection_mask_set(menuOrimDevice.selectedMask, index, value);
    if (!drawMark)
        return;
    if (value)
        add_menu_item_selection_mark(&menuOrimDevice, item);
    else
        delete_menu_item_selection_mark(&menuOrimDevice, item);
}

bool is_blank_or_tab(char c)
{
    return c == ' ' || c == '\t';
}

// The trimmed text before the first "(" of `name`; false when it has none or
// the text would not fit.
bool name_before_code(const char *name, char (&out)[ORIM_NAME_LENGTH])
{
    // out is cleared before any return. A caller that ignores a false result therefore gets an
    // empty name and never a partial one.
    out[0] = '\0';
    const char *open = strchr(name, '(');
    if (open == nullptr)
        return false;
    const char *start = name;
    const char *end = open;
    // For "  Vela X300 (gfx1210)", start skips the two blanks and end moves back over the blank
    // before "(", which gives "Vela X300". A name with only blanks before "(" gives an empty out
    // and true.
    while (start < end && is_blank_or_tab(*start))
        ++start;
    while (end > start && is_blank_or_tab(end[-1]))
        --end;
    size_t length = static_cast<size_t>(end - start);
    if (length >= sizeof out)
        return false;
    orim::copy_text_n(out, sizeof out, start, length);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

const char *extract_gfx_code(const char *name)
{
    if (name == nullptr)
        return nullptr;
    const char *open = strchr(name, '(');
    if (open == nullptr)
        return nullptr;
    const char *code = open + 1;
    if (strchr(code, ')') == nullptr)
        return nullptr;
    // For "Vela X300 (gfx1210)" the result points at "gfx1210)" inside the name. "(gfx" is enough
    // as long as any ")" follows anywhere later.
    if (strncmp(code, "gfx", 3) != 0 && strncmp(code, "all", 3) != 0)
        return nullptr;
    return code;
}

size_t gfx_code_length(const char *code)
{
    // For "gfx1210)" this returns 7. A null code, or one without ")", gives 0, which callers treat
    // as "no code".
    const char *close = code != nullptr ? strchr(code, ')') : nullptr;
    return close != nullptr ? static_cast<size_t>(close - code) : 0;
}

// True when the comma-separated `list` already holds `code` as a whole entry.
static bool list_holds_code(const char *list, const char *code, size_t length)
{
    // Entries are compared whole by length and text. "gfx90" held in "gfx900,gfx90" matches only
    // the second entry, and "gfx9" matches neither. An empty list holds nothing.
    const char *entry = list;
    while (*entry != '\0') {
        const char *comma = strchr(entry, ',');
        size_t entryLength = comma != nullptr ? static_cast<size_t>(comma - entry) : strlen(entry);
        if (entryLength == length && strncmp(entry, code, length) == 0)
            return true;
        if (comma == nullptr)
            break;
        entry = comma + 1;
    }
    return false;
}

void orim_device_list(const char *const *names, const bool *selected, int count,
                      char (&out)[ORIM_LIST_LENGTH])
{
    out[0] = '\0';
    for (int i = 0; i < count; ++i) {
        if (!selected[i] || names[i] == nullptr || is_skippable_item_name(names[i]))
            continue;
        // Duplicates are dropped against what out already holds. With "A (gfx1100)", "B (gfx1100)"
        // and "C (gfx90a)" all selected, out becomes "gfx1100,gfx90a".
        const char *code = extract_gfx_code(names[i]);
        size_t length = gfx_code_length(code);
        if (code == nullptr || length == 0 || length > ORIM_CHOICE_ENTRY_MAX ||
            list_holds_code(out, code, length))
            continue;
        size_t used = strlen(out);
        size_t needed = used + (used > 0 ? 1 : 0) + length;
        if (needed >= sizeof out)
            continue; // whole codes only (the list is sized so this never happens)
        if (used > 0)
            orim::append_text(out, ",");
        // Only length bytes are copied, so the ")" and the text after it never reach the list.
        orim::copy_text_n(out + strlen(out), sizeof out - strlen(out), code, length);
    }
}

void orim_device_gpu_name(const char *const *names, const bool *selected, int count,
                          char (&out)[ORIM_NAME_LENGTH])
{
    out[0] = '\0';
    for (int i = 0; i < count; ++i) {
        // An item without a code names nothing that is built: its name would
        // stand beside an empty code list and keep the detected GPU away.
        if (!selected[i] || names[i] == nullptr || is_skippable_item_name(names[i]) ||
            extract_gfx_code(names[i]) == nullptr)
            continue;
        // The first qualifying item ends the search even when its name does not fit. In that case
        // out stays empty and later items are not tried.
        name_before_code(names[i], out);
        return;
    }
}

int orim_device_all_index(const char *const *names, int count)
{
    for (int i = 0; i < count; ++i) {
        if (names[i] == nullptr || is_skippable_item_name(names[i]))
            continue;
        const char *code = extract_gfx_code(names[i]);
        // strstr searches from the code to the end of the name, not only up to ")".
        if (code != nullptr && strstr(code, "all") != nullptr)
            return i;
    }
    return -1;
}

int orim_device_exclusive_unselect(const char *const *names, const bool *selected, int count,
                                   int toggled, bool *unselect)
{
    for (int i = 0; i < count; ++i)
        unselect[i] = false;
    int all = orim_device_all_index(names, count);
    // Nothing changes when there is no "all" item, when the index is out of range, or when the
    // toggled item was just unselected. Only a new selection can push another one out.
    if (all < 0 || toggled < 0 || toggled >= count || !selected[toggled])
        return 0;
    int changed = 0;
    // Suppose "all" is at index 0 and items 1 and 3 are selected. Toggling 0 on marks 1 and 3 and
    // returns 2. Toggling 2 on while 0 is selected marks only 0 and returns 1.
    if (toggled == all) {
        for (int i = 0; i < count; ++i) {
            if (i != all && selected[i] && names[i] != nullptr &&
                !is_skippable_item_name(names[i])) {
                unselect[i] = true;
                ++changed;
            }
        }
    } else if (selected[all]) {
        unselect[all] = true;
        changed = 1;
    }
    return changed;
}

// Drops the rest of a line longer than the buffer that read its start.
static void skip_rest_of_line(FILE *file)
{
    int c;
    do {
        c = fgetc(file);
    } while (c != EOF && c != '\n');
}

int orim_device_read_lines(const char *path, char (*lines)[ORIM_DEVICE_LINE_LENGTH], int max)
{
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr)
        return -1;
    int stored = 0;
    char buffer[ORIM_DEVICE_LINE_LENGTH];
    while (fgets(buffer, sizeof buffer, file) != nullptr) {
        size_t length = strlen(buffer);
        // A line that fills the buffer without its newline has its rest dropped. The next fgets
        // then starts on the next line, so stored lines stay in step with the menu's rows.
        if (length > 0 && buffer[length - 1] != '\n' && length == sizeof buffer - 1)
            skip_rest_of_line(file);
        buffer[strcspn(buffer, "\n")] = '\0';
        length = strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\r')
            buffer[length - 1] = '\0';
        // Blank lines are skipped after the trimming, as the menu's own reader skips them, so
        // index i here is row i there.
        if (buffer[0] == '\0')
            continue;
        // A non-empty line that arrives after max were stored makes the whole read fail, rather
        // than keeping a shortened list.
        if (stored == max) {
            fclose(file);
            return -1;
        }
        orim::copy_text(lines[stored], ORIM_DEVICE_LINE_LENGTH, buffer);
        ++stored;
    }
    bool failed = ferror(file) != 0;
    fclose(file);
    return failed ? -1 : stored;
}

int orim_device_item_for_code(const char *const *names, int count, const char *code)
{
    // A null or empty code matches nothing. A name without a code gives itemCode null and is
    // skipped before any comparison.
    if (code == nullptr || code[0] == '\0')
        return -1;
    size_t wanted = strlen(code);
    for (int i = 0; i < count; ++i) {
        const char *itemCode = extract_gfx_code(names[i]);
        size_t length = gfx_code_length(itemCode);
        if (itemCode == nullptr || length > ORIM_AUTO_CODE_REACH)
            continue;
        // Both length and text must match. "gfx1100" selects "X (gfx1100)" but not "Y (gfx1100a)".
        if (length == wanted && strncmp(itemCode, code, length) == 0)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_device_window(WINDOW *win)
{
    const char *itemPath = "./UI/orim_menus/orim_device_items_multiarch";
    int count =
        read_menu_items_from_files(itemPath, "./UI/orim_menus/orim_device_items_desc_multiarch",
                                   orimMenuDeviceOps, orimMenuDeviceDesc);
    if (count <= 0)
        return; // item 1 of the stack options says so when it is taken
    if (count > ORIM_ITEM_FILE_MAX)
        exit_error("ERROR: The device item files list more than 61 devices. Exiting.");
    // The file is read a second time for its full lines. A count that differs from the menu's rows
    // means names would not line up with items, so the program exits.
    if (orim_device_read_lines(itemPath, orimMenuDeviceLines, ORIM_ITEM_FILE_MAX) != count)
        exit_error("ERROR: The device item file's lines could not be read whole. Exiting.");

    orim::copy_text(orimMenuDeviceOps[count], " ");
    orim::copy_text(orimMenuDeviceDesc[count], " ");
    orim::copy_text(orimMenuDeviceOps[count + 1], "<HELP>");
    orim::copy_text(orimMenuDeviceDesc[count + 1],
                    "A help menu with more verbose descriptions for each field.");
    orim::copy_text(orimMenuDeviceOps[count + 2], "<DONE>");
    orim::copy_text(orimMenuDeviceDesc[count + 2], " Exit to Orim Options Menu");
    // The added rows are copied into the lines as well, so current_selection gives " ", "<HELP>"
    // and "<DONE>" the same names as their rows.
    for (int i = count; i < count + 3; ++i)
        orim::copy_text(orimMenuDeviceLines[i], ORIM_DEVICE_LINE_LENGTH, orimMenuDeviceOps[i]);
    for (int i = 0; i < count + 3; ++i) {
        deviceOps[i] = orimMenuDeviceOps[i];
        deviceDesc[i] = orimMenuDeviceDesc[i];
    }
    deviceOps[count + 3] = nullptr;
    deviceDesc[count + 3] = nullptr;

    orimMenuDeviceProps = {
        "Orim Device Configuration",
        "<DONE> to exit : Space/Enter to select/unselect device. Up/Down to scroll.",
        count + 3,
        80,
        5,
        4,
        count + 4};
    orimMenuDeviceItems = {count + 4, "Select which Orim device you wish to install:", deviceOps,
                           deviceDesc};

    if (create_menu(&menuOrimDevice, win, &orimMenuDeviceProps, &orimMenuDeviceItems,
                    version_tag(g_pConfig).text) != 0 ||
        menuOrimDevice.menu == nullptr)
        exit_error("ERROR: Failed to create the Orim device menu. Exiting.");
    menuOrimDevice.multiSelect = true;
    menuOrimDevice.toggleItems = true;
    menuOrimDevice.clearMsgOnMove = true;
    menuOrimDevice.draw = orim_menu_submenu_draw;
    menu_opts_off(menuOrimDevice.menu, O_ONEVALUE);
    set_menu_fore(menuOrimDevice.menu, COLOR_PAIR(PAIR_WHITE_ON_BLUE));
    create_help_menu_window(&menuOrimDevice, "Orim Device Help",
                            "./UI/orim_menus/orim_device_help_multiarch");
    set_menu_hook(menuOrimDevice.menu, process_orim_device_menu);
}

void destroy_orim_menu_device_window()
{
    destroy_help_menu(&menuOrimDevice);
    destroy_menu(&menuOrimDevice);
    // Clearing the record makes orim_device_menu_exists() false, so do_orim_menu_device and the
    // name updates do nothing.
    menuOrimDevice = MenuData{};
    memset(orimMenuDeviceOps, 0, sizeof orimMenuDeviceOps);
    memset(orimMenuDeviceDesc, 0, sizeof orimMenuDeviceDesc);
    memset(orimMenuDeviceLines, 0, sizeof orimMenuDeviceLines);
}

bool orim_device_menu_exists()
{
    return menuOrimDevice.menu != nullptr;
}

void do_orim_menu_device()
{
    if (!orim_device_menu_exists())
        return;
    orim_menu_submenu_draw(&menuOrimDevice);
    // The cursor is moved off a skippable first item before its description is shown and input
    // begins.
    skip_menu_item_down_if_skippable(menuOrimDevice.menu);
    print_menu_item_selection(&menuOrimDevice, DESCRIPTION_ROW, DESCRIPTION_COL);
    menu_loop(&menuOrimDevice);
    // gfxList is rebuilt before the empty check that follows depends on it.
    update_orim_device_name();
    // Leaving with nothing chosen brings the detected GPU back.
    if (g_pOrimConfig->gfxList[0] == '\0' && g_pConfig->gpuList.count > 0)
        auto_select_detected_gpu();
    unpost_menu(menuOrimDevice.menu);
    wclear(menuOrimDevice.win);
}

void process_orim_device_menu(MenuData *data)
{
    (void)data;
    update_orim_device_selection_state();
}

void update_orim_device_selection_state()
{
    // The current item is the one just toggled. Its index is what orim_device_exclusive_unselect
    // measures against.
    ITEM *current = current_item(menuOrimDevice.menu);
    if (current == nullptr)
        return;
    DeviceSelection selection = current_selection();
    bool unselect[ITEM_FILE_ROWS];
    if (orim_device_exclusive_unselect(selection.names, selection.selected, selection.count,
                                       item_index(current), unselect) > 0) {
        for (int i = 0; i < selection.count; ++i) {
            if (unselect[i])
                set_selected(i, false, true);
        }
        box(menuOrimDevice.win, 0, 0);
        mvwhline(menuOrimDevice.win, RULE_ROW, 2, ACS_HLINE, RULE_LENGTH);
        wrefresh(menuOrimDevice.win);
    }
    // The lists are rebuilt on every change, not only when "all" forced other items off.
    update_orim_device_name();
}

void update_orim_device_name()
{
    if (!orim_device_menu_exists())
        return;
    DeviceSelection selection = current_selection();
    orim_device_list(selection.names, selection.selected, selection.count, g_pOrimConfig->gfxList);
    update_orim_device_gpu_name();
}

void update_orim_device_gpu_name()
{
    DeviceSelection selection = current_selection();
    orim_device_gpu_name(selection.names, selection.selected, selection.count,
                         g_pOrimConfig->gpuName);
}

void reset_orim_device_name()
{
    if (orim_device_menu_exists()) {
        DeviceSelection selection = current_selection();
        for (int i = 0; i < selection.count; ++i) {
            // drawMark is false, so nothing is drawn here. The next draw of this menu puts the
            // marks back from the mask, which is then cleared as well.
            if (selection.selected[i])
                set_selected(i, false, false);
        }
        selection_mask_clear(menuOrimDevice.selectedMask);
    }
    clear_orim_device_name();
}

void clear_orim_device_name()
{
    g_pOrimConfig->gfxList[0] = '\0';
    g_pOrimConfig->gpuName[0] = '\0';
}

void set_orim_device_name(int index)
{
    if (!orim_device_menu_exists() || index < 0 || index >= menuOrimDevice.lists[0].count - 1)
        return;
    const char *name = orimMenuDeviceLines[index];
    const char *code = extract_gfx_code(name);
    // A line without a code becomes the whole gfxList, and gpuName is emptied.
    if (code == nullptr) {
        orim::copy_text(g_pOrimConfig->gfxList, name);
        g_pOrimConfig->gpuName[0] = '\0';
        return;
    }
    size_t length = gfx_code_length(code);
    // The code is copied only when it fits with its terminator; otherwise gfxList is left as it
    // was.
    if (length < sizeof g_pOrimConfig->gfxList)
        orim::copy_text_n(g_pOrimConfig->gfxList, sizeof g_pOrimConfig->gfxList, code, length);
    // gpuName is the text before "(", or empty when it would not fit.
    name_before_code(name, g_pOrimConfig->gpuName);
}

bool orim_device_select_code(const char *code)
{
    if (!orim_device_menu_exists())
        return false;
    DeviceSelection selection = current_selection();
    int index = orim_device_item_for_code(selection.names, selection.count, code);
    if (index < 0)
        return false;
    // The mark is not drawn. The mask keeps the choice, and the menu's next drawing shows it.
    set_selected(index, true, false);
    return true;
}
