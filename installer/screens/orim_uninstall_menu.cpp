// The uninstall menu. It is rebuilt after every status check from the found-path
// table; within one visit a removed copy stays listed, grey, until the check that
// follows the visit searches again.
#include "screens/orim_uninstall_menu.h"

#include "common/bounded_copy.h"
#include "host/orim_status.h"
#include "host/run_command.h"
#include "host/text_helpers.h"
#include "screens/orim_menu.h"
#include "screens/pre_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_rules.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/text_fit.h"

#include <cstring>

// Row index of the first found path that check_target_for_package_install reports as a package
// install, or -1; that row shows 'P' and cannot be chosen.
int g_uninstall_orim_pkg_index = -1;
// Row shown with 'C', copied from the config's runfileInstallIndex at each build; -1 marks no row.
int g_uninstall_orim_runfile_index = -1;
// First and last path indexes whose letters are drawn, set by draw_orim_uninstall_types on each
// draw and reset to 0 and 19 with the menu.
int g_uninstall_start_index = 0;
int g_uninstall_end_index = 19;
// The one path chosen for removal, or -1; "<UNINSTALL>" is selectable only while it is set.
int g_selected_path_index = -1;

namespace
{

// Item labels and descriptions in curses order, null-terminated: n path rows pointing into
// shownRows and shownDescriptions, then a blank, "<UNINSTALL>" and "<DONE>".
const char *orim_paths_items[ORIM_UNINSTALL_ITEMS];
const char *orim_paths_item_desc[ORIM_UNINSTALL_ITEMS];
// What the rows and the description show of each found path; the full paths
// stay in the record and are what every action uses.
char shownRows[FOUND_PATH_MAX][ORIM_UNINSTALL_SHOWN_SIZE];
char shownDescriptions[FOUND_PATH_MAX][ORIM_UNINSTALL_SHOWN_SIZE];
// Which listed copies were removed in this visit; listLength stays fixed until the next rebuild,
// so indexes keep pointing at the same paths.
UninstallCopies uninstallCopies;
MenuProperties orimPathsProps;
MenuItems orimPathsItems;
// Kept at file scope because orimPathsItems points at it for as long as the menu lives.
char orimPathsHeading[MENU_TEXT_LENGTH];
MenuData menuOrimUninstall;

// The outcome of the last removal. Every drawing of the type letters puts the
// conflict warning on the message line, so the outcome is said again after it
// until the user chooses anew.
enum class RemovalOutcome { None, Complete, Failed, Interrupted };
RemovalOutcome lastRemoval = RemovalOutcome::None;

// Outcomes go on the stack options menu's message line, which this menu shares; None prints
// nothing.
void print_removal_outcome(RemovalOutcome outcome)
{
    if (outcome == RemovalOutcome::Complete)
        print_menu_msg(orim_menu_record(), COLOR_PAIR(PAIR_GREEN), "%s", "Uninstall Complete.");
    else if (outcome == RemovalOutcome::Failed)
        print_menu_err_msg(orim_menu_record(), "%s", "Uninstall Failed.");
    else if (outcome == RemovalOutcome::Interrupted)
        print_menu_warning_msg(orim_menu_record(), "%s",
                               "Uninstall interrupted; the copy may be partly removed.");
}

enum : int {
    LEGEND_COL = 65,
    LEGEND_TEXT_COL = 66,
    // The legend starts on the first row below the list's rows.
    LEGEND_ROW = ORIM_UNINSTALL_FIRST_ROW + ORIM_UNINSTALL_LIST_ROWS,
    MESSAGE_TEXT_COL = 1, // where the message line's text starts
    STACK_VERSION_LINE = 1,
};

int path_count()
{
    return uninstallCopies.listLength;
}

// Paths come first, then the blank: with 3 paths, rows 0 to 2 are paths, 3 the blank, 4
// "<UNINSTALL>" and 5 "<DONE>".
int uninstall_item_index()
{
    return path_count() + 1;
}

ITEM *item_at(int index)
{
    ITEM **items = menuOrimUninstall.lists[0].items;
    // Null while no menu is built, so callers must check the item.
    return items != nullptr ? items[index] : nullptr;
}

bool item_selectable(const ITEM *item)
{
    return item != nullptr && (item_opts(item) & O_SELECTABLE) != 0;
}

// Clears an item's selection in curses and in the record's mask.
void unselect_item(int index)
{
    ITEM *item = item_at(index);
    if (item == nullptr)
        return;
    // curses refuses to change the value of an unselectable item, so only a selectable, set item
    // is cleared there; the mask is cleared in every case.
    if (item_selectable(item) && item_value(item))
        set_item_value(item, false);
    selection_mask_set(menuOrimUninstall.selectedMask, index, false);
}

bool any_item_selected()
{
    ITEM **items = menuOrimUninstall.lists[0].items;
    for (int i = 0; items != nullptr && items[i] != nullptr; ++i) {
        if (item_value(items[i]))
            return true;
    }
    return false;
}

chtype letter_attributes(char letter)
{
    short pair = letter == 'P' ? PAIR_WHITE_ON_RED : letter == 'C' ? PAIR_YELLOW : PAIR_GREEN;
    return A_BOLD | COLOR_PAIR(pair);
}

void draw_letter(WINDOW *win, int row, int col, char letter)
{
    chtype attributes = letter_attributes(letter);
    wattron(win, attributes);
    mvwaddch(win, row, col, static_cast<chtype>(letter));
    wattroff(win, attributes);
}

void draw_legend(WINDOW *win)
{
    wattron(win, A_UNDERLINE | COLOR_PAIR(PAIR_WHITE));
    mvwprintw(win, LEGEND_ROW, LEGEND_COL, "%s", "  Install type   ");
    wattroff(win, A_UNDERLINE | COLOR_PAIR(PAIR_WHITE));
    const struct {
        char letter;
        const char *text;
    } rows[] = {{'P', " Package manager"}, {'C', " Runfile Conflict"}, {'R', " Runfile"}};
    for (int i = 0; i < 3; ++i) {
        draw_letter(win, LEGEND_ROW + 1 + i, LEGEND_COL, rows[i].letter);
        mvwprintw(win, LEGEND_ROW + 1 + i, LEGEND_TEXT_COL, "%s", rows[i].text);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

void orim_uninstall_prefix(const char *path, char (&out)[FOUND_PATH_LENGTH])
{
    if (path == nullptr)
        path = "";
    // Everything before "/orim/core-" names the target: "/opt/orim/core-x" gives "/opt". A path
    // without that part is used whole.
    const char *cut = strstr(path, "/orim/core-");
    if (cut == nullptr) {
        orim::copy_text(out, path);
        return;
    }
    // The byte count cut - path copies just the part before the match.
    orim::copy_text_n(out, sizeof out, path, static_cast<size_t>(cut - path));
    if (out[0] == '\0')
        orim::copy_text(out, "/"); // a copy at /orim/core-... lies under the root
}

void orim_uninstall_shown_path(const char *path, int cells, char (&out)[ORIM_UNINSTALL_SHOWN_SIZE])
{
    fit_path_to_cells(path != nullptr ? path : "", cells, out, sizeof out);
}

void orim_uninstall_words(const char *path, char (&targetWord)[ORIM_TARGET_WORD_LENGTH],
                          const char *words[4])
{
    char prefix[FOUND_PATH_LENGTH];
    orim_uninstall_prefix(path, prefix);
    // The words form a null-ended argument list: "target=<prefix>", "gfx=all", "uninstall-orim".
    orim::format_text(targetWord, "target=%s", prefix);
    words[0] = targetWord;
    words[1] = "gfx=all";
    words[2] = "uninstall-orim";
    words[3] = nullptr;
}

void orim_uninstall_chosen_message(const char *path, char (&out)[ORIM_UNINSTALL_MESSAGE_SIZE])
{
    const char *prefix = "Uninstall: ";
    // One blank stays between the message and the version tag.
    int room = static_cast<int>(VERSION_TAG_COL) - MESSAGE_TEXT_COL - 1 - text_cells(prefix);
    orim::copy_text(out, prefix);
    size_t used = strlen(out);
    fit_path_to_cells(path != nullptr ? path : "", room, out + used, sizeof out - used);
}

char orim_uninstall_type_letter(int index, int pkgIndex, int runfileIndex)
{
    // The package check comes first, so a row that matches both indexes reads 'P'.
    if (index == pkgIndex)
        return 'P';
    if (index == runfileIndex)
        return 'C';
    return 'R';
}

UninstallTypeRange orim_uninstall_type_range(int topRow, int visibleRows, int pathCount)
{
    if (topRow < 0)
        topRow = 0;
    // The range is clipped to the path count: top 0, 19 rows and 5 paths give 0 to 4; top 3 with
    // 30 paths gives 3 to 21; no paths give 0 to -1, an empty range.
    int end = topRow + visibleRows;
    if (end > pathCount)
        end = pathCount;
    return {topRow, end - 1};
}

void orim_uninstall_copies_reset(UninstallCopies *copies, int listLength)
{
    // The length is held to 0 to FOUND_PATH_MAX so it can index uninstalled; every copy starts as
    // present.
    if (listLength < 0)
        listLength = 0;
    if (listLength > FOUND_PATH_MAX)
        listLength = FOUND_PATH_MAX;
    copies->listLength = listLength;
    copies->copiesLeft = listLength;
    for (bool &flag : copies->uninstalled)
        flag = false;
}

bool orim_uninstall_can_remove(const UninstallCopies *copies, int index)
{
    return index >= 0 && index < copies->listLength && !copies->uninstalled[index];
}

int orim_uninstall_copy_removed(UninstallCopies *copies, int index)
{
    // A row out of range or already removed changes nothing, so a copy is never counted twice; the
    // caller treats a return of 0 as no copy left.
    if (orim_uninstall_can_remove(copies, index)) {
        copies->uninstalled[index] = true;
        --copies->copiesLeft;
    }
    return copies->copiesLeft;
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void update_orim_uinstall_menu()
{
    // Rebuilt from scratch after each status check, so the list mirrors the latest found-path
    // table and the visit's removals are forgotten.
    destroy_orim_uninstall_menu_window();
    create_orim_uninstall_window(orim_menu_record()->win);
}

void create_orim_uninstall_window(WINDOW *win)
{
    OrimConfig *config = g_pOrimConfig;
    // draw is set before the early return so the record has its drawing function even with no
    // paths.
    menuOrimUninstall.draw = orim_uninstall_menu_draw;
    int n = config->foundPathCount;
    orim_uninstall_copies_reset(&uninstallCopies, n);
    n = uninstallCopies.listLength;
    // No found path builds no menu; do_orim_uninstall_menu then returns at once.
    if (n == 0)
        return;

    g_uninstall_orim_pkg_index = -1;
    // Only the first path that is a package install for the target is marked.
    for (int i = 0; i < n; ++i) {
        if (check_target_for_package_install(config->targetPath, config->foundPaths[i],
                                             g_pConfig->osFamily) == 1) {
            g_uninstall_orim_pkg_index = i;
            break;
        }
    }
    g_uninstall_orim_runfile_index = config->runfileInstallIndex;

    for (int i = 0; i < n; ++i) {
        // Each path is fitted twice, to the row's and to the description's width; the pointers
        // stay valid because the buffers live at file scope.
        orim_uninstall_shown_path(config->foundPaths[i], ORIM_UNINSTALL_ROW_CELLS, shownRows[i]);
        orim_uninstall_shown_path(config->foundPaths[i], ORIM_UNINSTALL_DESCRIPTION_CELLS,
                                  shownDescriptions[i]);
        orim_paths_items[i] = shownRows[i];
        orim_paths_item_desc[i] = shownDescriptions[i];
    }
    orim_paths_items[n] = " ";
    orim_paths_item_desc[n] = " ";
    orim_paths_items[n + 1] = "<UNINSTALL>";
    orim_paths_item_desc[n + 1] = "Uninstall selected Orim installation.";
    orim_paths_items[n + 2] = "<DONE>";
    orim_paths_item_desc[n + 2] = " Exit to Orim Options Menu";
    orim_paths_items[n + 3] = nullptr;
    orim_paths_item_desc[n + 3] = nullptr;
    // m counts the items without the null: n paths plus the blank, "<UNINSTALL>" and "<DONE>".
    int m = n + 3;

    orim::format_text(orimPathsHeading, "Orim %s Install Locations: %d",
                      g_pConfig->versionLines[STACK_VERSION_LINE], n);
    // The list's window stops above the legend: posting the menu clears all of it.
    int listRows = m < ORIM_UNINSTALL_LIST_ROWS ? m : ORIM_UNINSTALL_LIST_ROWS;
    orimPathsProps = {"Orim Uninstall",
                      "<DONE> to exit : Space/Enter key to select/unselect uninstall location",
                      listRows,
                      80,
                      ORIM_UNINSTALL_FIRST_ROW,
                      4,
                      m};
    orimPathsItems = {m, orimPathsHeading, orim_paths_items, orim_paths_item_desc};

    if (create_menu(&menuOrimUninstall, win, &orimPathsProps, &orimPathsItems,
                    version_tag(g_pConfig).text) != 0 ||
        menuOrimUninstall.menu == nullptr) {
        // A path curses cannot show (a control character in a folder name)
        // leaves no menu rather than a list without "<DONE>".
        destroy_orim_uninstall_menu_window();
        // Resetting the record wiped draw, so it is set again.
        menuOrimUninstall.draw = orim_uninstall_menu_draw;
        return;
    }
    // A long list scrolls within the rows above the legend instead of running under it.
    if (set_menu_format(menuOrimUninstall.menu, ORIM_UNINSTALL_LIST_ROWS, 1) != E_OK ||
        wresize(menu_sub(menuOrimUninstall.menu), listRows, orimPathsProps.subCols) != OK)
        exit_error("ERROR: Failed to size the Orim uninstall list. Exiting.");
    menuOrimUninstall.scrollBottom = ORIM_UNINSTALL_LIST_ROWS;
    // "<DONE>" is item m - 1, that is n + 2.
    menuOrimUninstall.lists[0].doneIndex = m - 1;
    menuOrimUninstall.multiSelect = false;
    menuOrimUninstall.toggleItems = true;
    menuOrimUninstall.hideMarks = true;
    // With O_ONEVALUE off curses keeps a value per item, which item_value reads to know whether a
    // row is chosen.
    menu_opts_off(menuOrimUninstall.menu, O_ONEVALUE);
    set_menu_fore(menuOrimUninstall.menu, A_BOLD | COLOR_PAIR(PAIR_WHITE));
    set_menu_grey(menuOrimUninstall.menu, COLOR_PAIR(PAIR_BLUE));
    // Every item follows the cursor: landing on "<UNINSTALL>" can scroll the list
    // too, and the letters must move with the rows they belong to.
    for (int i = 0; i < m; ++i)
        set_item_hook(item_at(i), process_orim_uninstall_item);

    // The package row, the blank and "<UNINSTALL>" start unselectable; "<UNINSTALL>" opens up once
    // a path is chosen.
    if (g_uninstall_orim_pkg_index >= 0)
        menu_set_item_select(&menuOrimUninstall, g_uninstall_orim_pkg_index, false);
    menu_set_item_select(&menuOrimUninstall, n, false);
    menu_set_item_select(&menuOrimUninstall, n + 1, false);
    g_selected_path_index = -1;
    set_menu_hook(menuOrimUninstall.menu, process_orim_uninstall_menu);
}

void destroy_orim_uninstall_menu_window()
{
    destroy_menu(&menuOrimUninstall);
    // After the curses menu is freed the record is reset and the item arrays zeroed, so nothing
    // points at freed menu state or stale rows.
    menuOrimUninstall = MenuData{};
    memset(orim_paths_items, 0, sizeof orim_paths_items);
    memset(orim_paths_item_desc, 0, sizeof orim_paths_item_desc);
    orim_uninstall_copies_reset(&uninstallCopies, 0);
    g_uninstall_start_index = 0;
    g_uninstall_end_index = 19;
    g_uninstall_orim_pkg_index = -1;
    g_uninstall_orim_runfile_index = -1;
    g_selected_path_index = -1;
}

void do_orim_uninstall_menu()
{
    if (menuOrimUninstall.menu == nullptr)
        return;
    wclear(menuOrimUninstall.win);
    orim_uninstall_menu_draw(&menuOrimUninstall);
    // The menu is unposted while selections are cleared and posted again before the letters and
    // legend are drawn over it.
    unpost_menu(menuOrimUninstall.menu);
    // Every visit starts with nothing chosen.
    for (int i = 0; i < path_count(); ++i) {
        if (!uninstallCopies.uninstalled[i])
            unselect_item(i);
    }
    selection_mask_clear(menuOrimUninstall.selectedMask);
    g_selected_path_index = -1;
    lastRemoval = RemovalOutcome::None;
    // "<UNINSTALL>" loses any mark and is greyed until a path is chosen.
    unselect_item(uninstall_item_index());
    menu_set_item_select(&menuOrimUninstall, uninstall_item_index(), false);
    post_menu(menuOrimUninstall.menu);
    draw_orim_uninstall_types();
    draw_legend(menuOrimUninstall.win);
    menu_loop(&menuOrimUninstall);
    // The window is cleared on leaving, so no letter or legend stays for the stack options menu to
    // draw over.
    wclear(menuOrimUninstall.win);
    unpost_menu(menuOrimUninstall.menu);
}

void orim_uninstall_menu_draw(MenuData *data)
{
    (void)data;
    if (menuOrimUninstall.menu == nullptr)
        return;
    WINDOW *win = menuOrimUninstall.win;
    menu_draw(&menuOrimUninstall);
    draw_orim_uninstall_types();
    draw_legend(win);
    int last = menuOrimUninstall.lastSelected;
    // The chosen-path message shows only while the last selected row is a path that is still
    // chosen.
    if (last >= 0 && last < path_count() && item_value(item_at(last))) {
        char message[ORIM_UNINSTALL_MESSAGE_SIZE];
        orim_uninstall_chosen_message(g_pOrimConfig->foundPaths[last], message);
        print_menu_msg(orim_menu_record(), COLOR_PAIR(PAIR_WHITE), "%s", message);
    }
}

void draw_orim_uninstall_types()
{
    if (menuOrimUninstall.menu == nullptr)
        return;
    WINDOW *win = menuOrimUninstall.win;
    int visible = ORIM_UNINSTALL_LIST_ROWS;
    // top_row follows curses' scrolling, so the letters match the rows now on screen.
    int top = top_row(menuOrimUninstall.menu);
    UninstallTypeRange range = orim_uninstall_type_range(top, visible, path_count());
    g_uninstall_start_index = range.first;
    g_uninstall_end_index = range.last;
    // Rows that showed a path before the list scrolled may now show another item.
    for (int row = 0; row < visible; ++row)
        mvwaddch(win, ORIM_UNINSTALL_FIRST_ROW + row, ORIM_UNINSTALL_TYPE_COL, ' ');
    for (int i = range.first; i <= range.last; ++i) {
        char letter = orim_uninstall_type_letter(i, g_uninstall_orim_pkg_index,
                                                 g_uninstall_orim_runfile_index);
        // Path i is drawn i - first rows below the list's first row.
        draw_letter(win, ORIM_UNINSTALL_FIRST_ROW + (i - range.first), ORIM_UNINSTALL_TYPE_COL,
                    letter);
        // A copy removed in this visit no longer conflicts with anything.
        if (letter == 'C' && !uninstallCopies.uninstalled[i]) {
            char fitted[ORIM_UNINSTALL_SHOWN_SIZE];
            orim_uninstall_shown_path(g_pOrimConfig->foundPaths[i], ORIM_CONFLICT_PATH_CELLS,
                                      fitted);
            // Each visible conflict row writes this line, so the last one drawn wins, and the
            // removal outcome below writes over it when there is one.
            print_menu_warning_msg(orim_menu_record(), "Orim %s runfile conflict: %s",
                                   g_pConfig->versionLines[STACK_VERSION_LINE], fitted);
        }
    }
    print_removal_outcome(lastRemoval);
}

void process_orim_uninstall_item(MenuData *data)
{
    (void)data;
    draw_orim_uninstall_types();
    // The menu's foreground turns cyan while any row is chosen, white otherwise.
    chtype pair = any_item_selected() ? COLOR_PAIR(PAIR_CYAN) : COLOR_PAIR(PAIR_WHITE);
    set_menu_fore(menuOrimUninstall.menu, A_BOLD | pair);
}

void process_orim_uninstall_menu(MenuData *data)
{
    (void)data;
    lastRemoval = RemovalOutcome::None; // a new choice: the last outcome is old news
    ITEM *current = current_item(menuOrimUninstall.menu);
    int index = current != nullptr ? item_index(current) : -1;
    // "<UNINSTALL>": removal runs only with a path chosen; afterwards the item is unmarked and
    // stays selectable only if a path is still chosen, which after a success it is not.
    if (index == uninstall_item_index()) {
        if (g_selected_path_index >= 0)
            uninstall_orim_paths();
        unselect_item(index);
        menu_set_item_select(&menuOrimUninstall, index, g_selected_path_index >= 0);
    } else if (orim_uninstall_can_remove(&uninstallCopies, index) && item_selectable(current)) {
        // A path row counts only if it is in range, not removed and selectable; its curses value
        // decides whether it becomes the chosen path or clears the choice.
        g_selected_path_index = item_value(current) ? index : -1;
        menu_set_item_select(&menuOrimUninstall, uninstall_item_index(),
                             g_selected_path_index >= 0);
    }
    // Unposting and posting again around the draw makes curses redraw every item with its new
    // state.
    unpost_menu(menuOrimUninstall.menu);
    orim_uninstall_menu_draw(&menuOrimUninstall);
    post_menu(menuOrimUninstall.menu);
}

void uninstall_orim_paths()
{
    // The index must be removable and also inside the config's found-path table, whose entry gives
    // the path.
    int chosen = g_selected_path_index;
    // The list keeps its length for the whole visit, so every entry stays reachable.
    if (!orim_uninstall_can_remove(&uninstallCopies, chosen) ||
        chosen >= g_pOrimConfig->foundPathCount)
        return;
    char targetWord[ORIM_TARGET_WORD_LENGTH];
    const char *words[4];
    orim_uninstall_words(g_pOrimConfig->foundPaths[chosen], targetWord, words);
    // On the plain terminal; a failed run waits there for Enter, so the script's
    // reasons can be read before the menu comes back.
    CommandResult run = execute_cmd_words_visible(INSTALLER_SCRIPT, words, menuOrimUninstall.win);
    CommandOutcome outcome = command_outcome(run);
    if (outcome == CommandOutcome::Succeeded) {
        lastRemoval = RemovalOutcome::Complete;
        // On success the row is unmarked and greyed and the choice cleared, so the removed copy
        // stays listed but cannot be chosen again.
        unselect_item(chosen);
        g_selected_path_index = -1;
        menu_set_item_select(&menuOrimUninstall, chosen, false);
        delete_menu_item_selection_mark(&menuOrimUninstall, item_at(chosen));
        // The last copy gone: "Uninstall Orim" is greyed and the config no longer records a found
        // installation.
        if (orim_uninstall_copy_removed(&uninstallCopies, chosen) == 0) {
            orim_menu_set_uninstall_selectable(false);
            g_pOrimConfig->installFound = 0;
            g_pOrimConfig->installStatus = 0;
        }
    } else if (outcome == CommandOutcome::Interrupted) {
        lastRemoval = RemovalOutcome::Interrupted;
    } else {
        lastRemoval = RemovalOutcome::Failed;
    }
    // The outcome is printed now and, through lastRemoval, again after each redraw of the letters
    // until the next choice.
    print_removal_outcome(lastRemoval);
    wrefresh(menuOrimUninstall.win);
}
