// The pre-install menu: which groups of system packages the installation needs,
// and listing, checking or installing them through the kit's installer script.
// The rules that decide (titles, category words, greying, the OEM kernel notes)
// are plain functions, tested without a terminal; the rest draws and runs.
#ifndef ORIM_PRE_MENU_H
#define ORIM_PRE_MENU_H

#include "host/run_command.h"
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <cstddef>

enum : int {
    PRE_ITEM_ORIM = 0,
    PRE_ITEM_DRIVER = 1,
    PRE_ITEM_GRAPHICS = 2,
    PRE_ITEM_DISPLAY = 4,
    PRE_ITEM_VALIDATE = 5,
    PRE_ITEM_INSTALL = 6,
    PRE_WORD_LIST_LENGTH = 32, // "orim vazire graphics " always fits
    PRE_WORD_SLOTS = 3,
};

extern const char *const DEPS_LIST_FILE;   // "deps_list.txt", left by the script
extern const char *const INSTALLER_SCRIPT; // "./orim-installer.sh"
extern const char *const LOGS_FOLDER;      // "logs", the kit's log folder
// Standard error of the last validate run that wrote any.
extern const char *const VALIDATE_ERRORS_FILE;

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// Title of the dependency list window for a combination of chosen categories.
const char *pre_deps_title(const PreConfig *config);

// The chosen category words, in the order orim, vazire, graphics, each followed
// by one blank; empty when nothing is chosen. `out` holds PRE_WORD_LIST_LENGTH.
void pre_deps_word_list(const PreConfig *config, char (&out)[PRE_WORD_LIST_LENGTH]);

// The chosen words as separate arguments packed from the first slot; unused
// slots are null. Returns the number of words placed.
int pre_deps_word_slots(const PreConfig *config, const char *slots[PRE_WORD_SLOTS]);

// Display, Validate and Install may be taken exactly while a category is chosen.
bool pre_actions_enabled(const PreConfig *config);

// What rows 23 and 24 show about the dedicated OEM kernel.
enum class OemKernelNote {
    None,        // nothing on row 23
    Included,    // green: the kernel comes with the Orim dependencies
    NeedsUbuntu, // yellow warning: the host is not Ubuntu 24.04
};

struct OemNotes {
    bool drawn;             // false: rows 23 and 24 are left as they are
    OemKernelNote kernel;   // row 23
    bool driverUnsupported; // row 24: driver warning
};

OemNotes pre_oem_notes(bool oemKernelArch, const char *osId, const char *osVersionId,
                       const PreConfig *config);

// The texts of rows 23 and 24 for `notes` and the first GPU's architecture;
// empty where the row shows nothing. Each buffer holds 128 characters.
void pre_oem_note_texts(const OemNotes &notes, const char *gfxArch, char (&row23)[128],
                        char (&row24)[128]);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_pre_menu_window(WINDOW *win);
void destroy_pre_menu_window();
void do_pre_menu();
void pre_menu_draw(MenuData *data);
void pre_menu_toggle_grey_items(bool enable);
void draw_deps_selections();
void draw_oem_kernel_info();
void process_item(MenuData *data);
void process_pre_menu(MenuData *data);

// Small screens of the pre-install actions.
void draw_window_title(WINDOW *win, const char *title);
void wait_for_user_input(WINDOW *win, int row, int col, const char *text);
void draw_logs_path(WINDOW *win);
// Runs /bin/bash with the script, the action and up to three words (the list
// ends at the first null) in a child that leaves the screen alone: its output is
// discarded and its standard error goes to `errorFd` (discarded when negative).
// The progress bar runs meanwhile; Ctrl+C and Ctrl+\ stop the child (which is
// also sent SIGTERM, as a shell ignores Ctrl+\), not the installer, and the
// result says whether one came.
CommandResult execute_cmd_with_progress(const char *script, const char *action, const char *word1,
                                        const char *word2, const char *word3, int errorFd);

#endif
