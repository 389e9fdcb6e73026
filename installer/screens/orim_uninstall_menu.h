// The uninstall menu of the stack options: the copies of the stack the last
// status check found under the target, each with how it was installed, and the
// removal of one runfile copy at a time through the kit's script. Copies the
// package manager owns are listed but cannot be chosen.
#ifndef ORIM_ORIM_UNINSTALL_MENU_H
#define ORIM_ORIM_UNINSTALL_MENU_H

#include "offline_config.h"
#include "toolkit/menu_data.h"

enum : int {
    ORIM_UNINSTALL_ITEMS = FOUND_PATH_MAX + 4, // the paths, " ", "<UNINSTALL>", "<DONE>", the end
    ORIM_UNINSTALL_FIRST_ROW = 5,              // window row of the first item
    ORIM_UNINSTALL_TYPE_COL = 3,
    ORIM_TARGET_WORD_LENGTH = FOUND_PATH_LENGTH + 8, // "target=" and a whole found path
    // The rows the list may take: the type legend stands from window row 22 on.
    ORIM_UNINSTALL_LIST_ROWS = 17,
    ORIM_UNINSTALL_MESSAGE_SIZE = 4 * 85 + 1, // one message line, up to four bytes a cell
    // A path row: from the item's first column (after the menu's mark) to the border.
    ORIM_UNINSTALL_ROW_CELLS = 77,
    // The description: "* " and the path over the two rows of the description.
    ORIM_UNINSTALL_DESCRIPTION_CELLS = 2 * (85 - 2 - 1) - 2,
    ORIM_UNINSTALL_SHOWN_SIZE = 4 * ORIM_UNINSTALL_DESCRIPTION_CELLS + 1,
    ORIM_CONFLICT_PATH_CELLS = 30, // the path in the conflict warning
};

// Indices into the found-path list; -1 for none.
extern int g_uninstall_orim_pkg_index;     // first copy the package manager owns
extern int g_uninstall_orim_runfile_index; // the same-version runfile copy
extern int g_uninstall_start_index;        // first index whose type letter is shown
extern int g_uninstall_end_index;          // last index whose type letter is shown
extern int g_selected_path_index;          // the copy chosen for removal

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// The install prefix of a found copy: its path cut before the first
// "/orim/core-" ("/" when that leaves nothing; the whole path when it has none).
void orim_uninstall_prefix(const char *path, char (&out)[FOUND_PATH_LENGTH]);

// The message for the chosen copy: "Uninstall: " and its path, the path shown by
// its end after "..." when the whole would run into the version tag.
void orim_uninstall_chosen_message(const char *path, char (&out)[ORIM_UNINSTALL_MESSAGE_SIZE]);

// A found path as its row (or, with ORIM_UNINSTALL_DESCRIPTION_CELLS, its
// description) shows it in `cells` cells: whole when it fits, else its end after
// "...", so the copy's own folder stays readable; a control byte shows as "?".
void orim_uninstall_shown_path(const char *path, int cells, char (&out)[ORIM_UNINSTALL_SHOWN_SIZE]);

// The script's words for removing the copy at `path`: "target=<prefix>",
// "gfx=all", "uninstall-orim" and a closing null. The prefix stays one word,
// blanks included. `words` points into `targetWord`.
void orim_uninstall_words(const char *path, char (&targetWord)[ORIM_TARGET_WORD_LENGTH],
                          const char *words[4]);

// The type letter of found copy `index`: 'P' the package manager's, 'C' the
// runfile copy of this version (a conflict), 'R' any other runfile copy.
char orim_uninstall_type_letter(int index, int pkgIndex, int runfileIndex);

// The found-path indices whose letters stand beside rows actually shown: from
// the menu's top row, as many as it shows, never past the list. `last` < `first`
// when none is shown.
struct UninstallTypeRange {
    int first;
    int last;
};
UninstallTypeRange orim_uninstall_type_range(int topRow, int visibleRows, int pathCount);

// The copies of one visit: how long the list is (it keeps every entry until the
// next status check) and how many copies are still installed.
struct UninstallCopies {
    int listLength;
    int copiesLeft;
    bool uninstalled[FOUND_PATH_MAX];
};
void orim_uninstall_copies_reset(UninstallCopies *copies, int listLength);
// Whether `index` names a listed copy that is still installed.
bool orim_uninstall_can_remove(const UninstallCopies *copies, int index);
// Records the removal of `index`; returns the copies left.
int orim_uninstall_copy_removed(UninstallCopies *copies, int index);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void update_orim_uinstall_menu();
void create_orim_uninstall_window(WINDOW *win);
void destroy_orim_uninstall_menu_window();
void do_orim_uninstall_menu();
void orim_uninstall_menu_draw(MenuData *data);
void draw_orim_uninstall_types();
void process_orim_uninstall_menu(MenuData *data);
void process_orim_uninstall_item(MenuData *data);
void uninstall_orim_paths();

#endif
