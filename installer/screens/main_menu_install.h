// The main menu's install summary, its stack status message and the rule that
// makes "< INSTALL >" selectable. The deciding parts take the configuration
// record and return plain values; the draw functions only put them on screen.
#ifndef ORIM_MAIN_MENU_INSTALL_H
#define ORIM_MAIN_MENU_INSTALL_H

#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <cstddef>

enum : int {
    INSTALL_SUMMARY_ROW = 10, // first row of the summary
    INSTALL_SUMMARY_COL = 50,
    INSTALL_SUMMARY_MAX_ROWS = 8,
    INSTALL_SUMMARY_TEXT_LENGTH = 4 * MAIN_WINDOW_COLS + 1, // one row, up to four bytes a cell
    INSTALL_SUMMARY_TRIM_WIDTH = 17,                        // path and component values
    INSTALL_DEVICE_LINE_CELLS = 26, // "Device: ..." from column 58 up to the border
    INSTALL_ITEM_INDEX = 7,         // "< INSTALL >"
};

enum SummaryStyle : int {
    SUMMARY_HEADING, // italic, bold, underlined, colour pair 3
    SUMMARY_LABEL,   // italic, colour pair 3
    SUMMARY_VALUE,   // bold, colour pair 4
    SUMMARY_MISSING, // bold, colour pair 1
    SUMMARY_MARKER,  // the yes/no marker of `marker`; no text
};

struct SummaryRow {
    int row;
    int col;
    SummaryStyle style;
    bool marker;
    char text[INSTALL_SUMMARY_TEXT_LENGTH];
};

struct InstallSummary {
    int count;
    SummaryRow rows[INSTALL_SUMMARY_MAX_ROWS];
};

// The summary's device line for a comma-separated architecture list, fitted to
// its 26 cells (a cut value ends in "...", a control byte shows as "?"); true
// when the list names at least one device (drawn as a value, else as missing).
bool install_device_line(const char *gfxList, char *out, size_t size);
// Every piece of the summary, in drawing order; empty while neither the stack nor
// the driver is to be installed.
void install_summary_rows(const OfflineConfig *config, InstallSummary *out);

enum StackStatusMessage : int {
    STACK_STATUS_NONE,            // the message line is cleared
    STACK_STATUS_PACKAGE_MANAGER, // error: a package-manager copy is in the target
    STACK_STATUS_INSTALLED,       // warning: a copy of this version is in the target
};
StackStatusMessage stack_status_message(const OfflineConfig *config);

// Whether "< INSTALL >" may be taken: with the stack enabled, a valid path, no
// package-manager copy of this version, devices and components chosen; otherwise
// whether the driver is to be installed.
bool install_state(const OfflineConfig *config);

// Draws the stack status message (or clears the message line) on the main menu.
void main_menu_stack_status_draw(MenuData *data);
// Draws the install summary from row 10 at column 50.
void main_menu_install_draw(MenuData *data);
// Recomputes installEnabled and the selectability of "< INSTALL >".
void set_install_state(MenuData *data);

#endif
