// The main menu's install summary, stack status message and install state.
#include "screens/main_menu_install.h"

#include "common/bounded_copy.h"
#include "host/orim_status.h"
#include "host/run_command.h"
#include "host/text_helpers.h"
#include "toolkit/text_fit.h"

#include <cstring>

namespace
{

enum : int {
    ORIM_LABEL_COL = 52,
    MARKER_COL = 66,
    DEVICE_COL = 58,
    COMPONENTS_COL = 54,
    PATH_COL = 52,
    // Also sizes the `first` buffer in install_device_line, whose 32 bytes hold 31 characters and
    // a terminator.
    DEVICE_FIRST_ENTRY_MAX = 31, // a longer first name is replaced by a count
};

SummaryRow *next_row(InstallSummary *summary, int row, int col, SummaryStyle style)
{
    // A full summary returns null, and the add_ helpers then drop the row silently.
    if (summary->count >= INSTALL_SUMMARY_MAX_ROWS)
        return nullptr;
    SummaryRow *entry = &summary->rows[summary->count++];
    *entry = SummaryRow{row, col, style, false, {}};
    return entry;
}

void add_text(InstallSummary *summary, int row, int col, SummaryStyle style, const char *text)
{
    if (SummaryRow *entry = next_row(summary, row, col, style))
        orim::copy_text(entry->text, text);
}

void add_marker(InstallSummary *summary, int row, int col, bool value)
{
    if (SummaryRow *entry = next_row(summary, row, col, SUMMARY_MARKER))
        entry->marker = value;
}

// "<label>: <value fitted to 17 columns>", or "<label>: <missing>" in red.
void add_fitted(InstallSummary *summary, int row, int col, const char *label, const char *value,
                bool present, const char *missing)
{
    char text[INSTALL_SUMMARY_TEXT_LENGTH];
    // A missing value shows the label and the `missing` word, styled red.
    if (!present) {
        orim::format_text(text, "%s: %s", label, missing);
        add_text(summary, row, col, SUMMARY_MISSING, text);
        return;
    }
    char fitted[INSTALL_SUMMARY_TEXT_LENGTH];
    // The value is fitted to INSTALL_SUMMARY_TRIM_WIDTH cells before the label is added.
    fit_text_marked_to_cells(value, INSTALL_SUMMARY_TRIM_WIDTH, fitted, sizeof fitted);
    orim::format_text(text, "%s: %s", label, fitted);
    add_text(summary, row, col, SUMMARY_VALUE, text);
}

chtype style_attributes(SummaryStyle style)
{
    switch (style) {
    case SUMMARY_HEADING:
        return A_ITALIC | A_BOLD | A_UNDERLINE | COLOR_PAIR(PAIR_WHITE);
    case SUMMARY_LABEL:
        return A_ITALIC | COLOR_PAIR(PAIR_WHITE);
    case SUMMARY_VALUE:
        return A_BOLD | COLOR_PAIR(PAIR_GREEN);
    case SUMMARY_MISSING:
        return A_BOLD | COLOR_PAIR(PAIR_RED);
    // Markers fall through to A_NORMAL, but main_menu_install_draw draws them with
    // menu_info_draw_bool and never uses these attributes.
    case SUMMARY_MARKER:
        break;
    }
    return A_NORMAL;
}

} // namespace

bool install_device_line(const char *gfxList, char *out, size_t size)
{
    const char *label = "Device: ";
    // False only for a null or empty list, which the caller draws in red.
    if (gfxList == nullptr || gfxList[0] == '\0') {
        orim::copy_text(out, size, "Device: not selected");
        return false;
    }
    // Entries are counted as commas plus one.
    int entries = 1;
    for (const char *c = gfxList; *c != '\0'; ++c)
        entries += *c == ',' ? 1 : 0;
    size_t firstLength = strcspn(gfxList, ",");
    // The room is the line's cells minus the 8 cells of "Device: ".
    int room = INSTALL_DEVICE_LINE_CELLS - text_cells(label);
    char value[INSTALL_SUMMARY_TEXT_LENGTH];
    // One or two names are fitted whole.
    if (entries <= 2) {
        fit_text_marked_to_cells(gfxList, room, value, sizeof value);
    } else if (firstLength <= DEVICE_FIRST_ENTRY_MAX) {
        // The count stays whole; the first name gives way to it.
        char more[32];
        // For example, "gfx1,gfx2,gfx3" gives 3 entries and a first name 4 long. more becomes "
        // (+2 more)", "gfx1" is fitted to the room less 10 cells, and the value reads "gfx1 (+2
        // more)".
        orim::format_text(more, " (+%d more)", entries - 1);
        char first[DEVICE_FIRST_ENTRY_MAX + 1];
        // firstLength is at most 31 on this path, so it fits in first.
        orim::copy_text_n(first, sizeof first, gfxList, firstLength);
        fit_text_marked_to_cells(first, room - text_cells(more), value, sizeof value);
        orim::append_text(value, sizeof value, more);
    } else {
        // A first name longer than 31 characters is replaced entirely, as in "3 devices selected".
        char count[48];
        orim::format_text(count, "%d devices selected", entries);
        fit_text_marked_to_cells(count, room, value, sizeof value);
    }
    orim::format_text(out, size, "%s%s", label, value);
    return true;
}

void install_summary_rows(const OfflineConfig *config, InstallSummary *out)
{
    out->count = 0;
    const OrimConfig &orim = config->orimConfig;
    const DriverConfig &driver = config->driverConfig;
    // Rows are added in drawing order. The heading takes two rows and the Orim block takes five:
    // label, device, components, path and a gap.
    int row = INSTALL_SUMMARY_ROW;
    if (orim.installOrim || driver.installDriver) {
        add_text(out, row, INSTALL_SUMMARY_COL, SUMMARY_HEADING, "Install Configuration");
        row += 2;
    }
    if (orim.installOrim) {
        add_text(out, row, ORIM_LABEL_COL, SUMMARY_LABEL, "Orim Install:");
        // Always true here, since the block is entered only when installOrim is set.
        add_marker(out, row, MARKER_COL, orim.installOrim != 0);
        char device[INSTALL_SUMMARY_TEXT_LENGTH];
        bool selected = install_device_line(orim.gfxList, device, sizeof device);
        add_text(out, row + 1, DEVICE_COL, selected ? SUMMARY_VALUE : SUMMARY_MISSING, device);
        add_fitted(out, row + 2, COMPONENTS_COL, "Components", orim.componentList,
                   orim.componentList[0] != '\0', "not selected");
        add_fitted(out, row + 3, PATH_COL, "Install Path", orim.targetPath,
                   orim.targetPathValid != 0, "invalid");
        row += 5;
    }
    if (driver.installDriver) {
        char label[32];
        orim::format_text(label, "Driver Install: %d", driver.installDriver ? 1 : 0);
        add_text(out, row, INSTALL_SUMMARY_COL, SUMMARY_LABEL, label);
        // The marker covers the digit.
        add_marker(out, row, MARKER_COL, driver.installDriver);
    }
}

StackStatusMessage stack_status_message(const OfflineConfig *config)
{
    const OrimConfig &orim = config->orimConfig;
    // No message unless Orim is selected, an existing install was found, and the target path is
    // valid. installStatus 1 selects the package-manager message.
    if (!orim.installOrim || !orim.installFound || !orim.targetPathValid)
        return STACK_STATUS_NONE;
    return orim.installStatus == 1 ? STACK_STATUS_PACKAGE_MANAGER : STACK_STATUS_INSTALLED;
}

bool install_state(const OfflineConfig *config)
{
    const OrimConfig &orim = config->orimConfig;
    // With Orim selected, all five conditions must hold and the driver choice is not consulted.
    // With Orim off, the driver choice alone decides.
    if (orim.installOrim)
        return orim.targetPathValid && orim.pkgInstallIndex < 0 &&
               orim.installStatus != ORIM_INSTALL_STATUS_SEARCH_FAILED && orim.gfxList[0] != '\0' &&
               orim.componentList[0] != '\0';
    return config->driverConfig.installDriver;
}

void main_menu_stack_status_draw(MenuData *data)
{
    const OfflineConfig *config = g_pConfig;
    // With no configuration the message line is cleared.
    StackStatusMessage message =
        config != nullptr ? stack_status_message(config) : STACK_STATUS_NONE;
    switch (message) {
    case STACK_STATUS_PACKAGE_MANAGER:
        print_menu_err_msg(data, "Orim %s package manager installed for target.",
                           config->versionLines[1]);
        break;
    case STACK_STATUS_INSTALLED:
        print_menu_warning_msg(data, "Orim %s installed for target", config->versionLines[1]);
        break;
    case STACK_STATUS_NONE:
        clear_menu_msg(data);
        break;
    }
}

void main_menu_install_draw(MenuData *data)
{
    const OfflineConfig *config = g_pConfig;
    if (config == nullptr)
        return;
    InstallSummary summary{};
    install_summary_rows(config, &summary);
    for (int i = 0; i < summary.count; ++i) {
        const SummaryRow &entry = summary.rows[i];
        // Marker rows draw an on/off marker instead of text, so their style attributes are never
        // applied.
        if (entry.style == SUMMARY_MARKER) {
            menu_info_draw_bool(data, entry.row, entry.col, entry.marker);
            continue;
        }
        // Each value is fitted to its room already; this keeps any row off the border.
        chtype attributes = style_attributes(entry.style);
        wattron(data->win, attributes);
        print_text_to_border(data->win, entry.row, entry.col, entry.text);
        wattroff(data->win, attributes);
    }
}

void set_install_state(MenuData *data)
{
    OfflineConfig *config = g_pConfig;
    if (config == nullptr)
        return;
    bool state = install_state(config);
    // The item and installEnabled are set from the same value; handle_key_enter checks
    // installEnabled before accepting "< INSTALL >".
    menu_set_item_select(data, INSTALL_ITEM_INDEX, state);
    config->installEnabled = state;
}
