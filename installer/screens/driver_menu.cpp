// The driver options menu. The driver is built through dkms, so a new install is
// only offered when dkms is present and no copy of the driver is installed yet.
#include "screens/driver_menu.h"

#include "host/package_checks.h"
#include "host/run_command.h"
#include "host/session_events.h"
#include "screens/pre_menu.h"

#include <cstring>

// Set by check_driver_install_status before it probes, and cleared when dkms is missing, when
// "Install Driver" is turned off, and after a successful uninstall. While it is true, Enter on
// "Install Driver" reuses the stored status instead of probing the host again.
// draw_runfile_version shows the runfile release only while it is true.
bool gDriverStatusCheck = false;

namespace
{

// Each label's position is its item index, matching DRIVER_ITEM_INSTALL (0), DRIVER_ITEM_START (1)
// and DRIVER_ITEM_UNINSTALL (3). The " " entries at 2 and 4 are separators, and the null pointer
// ends the list.
const char *driverMenuOps[] = {
    "Install Driver", "   Start on install", " ", "Uninstall Driver", " ", "<HELP>", "<DONE>",
    nullptr,
};

// Runs parallel to driverMenuOps, entry for entry, including the " " separators and the null end.
const char *driverMenuDesc[] = {
    "Enable/Disable vazire driver install.  Enabling will search for vazire driver.",
    "Start up vazire driver after installation.",
    " ",
    "Uninstall runfile vazire driver.",
    " ",
    "A help menu with more verbose descriptions for each field.",
    "Exit to Main Menu",
    nullptr,
};

// The count of 8 includes the terminating null entry, so count - 4 used in
// create_driver_menu_window lands on index 4.
MenuItems driverMenuItems = {8, "Settings:", driverMenuOps, driverMenuDesc};

// The fields are title, control line, then a sub-window of 7 rows by 80 columns at row 5, column
// 1, holding 8 items.
const MenuProperties driverMenuProps = {
    "Driver Options", "<DONE> to exit : Enter key to toggle selection", 7, 80, 5, 1, 8};

// The only record for this screen. Every function here reads menuDriver directly and ignores any
// MenuData argument.
MenuData menuDriver;

// Rows are window coordinates: the sub-window starts at row 5, so item indices 0, 1 and 3 sit on
// rows 5, 6 and 8. VALUE_COL 29 is where the on/off markers and the runfile release are drawn.
enum : int {
    INSTALL_ROW = 5,
    START_ROW = 6,
    STATUS_ROW = 8,
    VALUE_COL = 29,
    ARCH_WARNING_ROW = 24,
    NOTE_COL = 3,
    NOTE_WIDTH = 80,
    STATUS_TEXT_LENGTH = 1024,
    // Indexes g_pConfig->versionLines.
    RUNFILE_VERSION_LINE = 5, // sixth line of VERSION
};

// Row 8 beside "Uninstall Driver" names the runfile release while the check that
// found a runfile copy is current, on every drawing of the menu (a reopened menu
// starts from a cleared window); otherwise the row is empty.
void draw_runfile_version()
{
    WINDOW *win = menuDriver.win;
    // If the window cannot reach row 8, column 29, nothing is cleared or drawn.
    if (wmove(win, STATUS_ROW, VALUE_COL) != OK)
        return;
    // Clearing to the end of the line also erases the right border character, so the next step
    // puts the vertical line back in the last column.
    wclrtoeol(win);
    if (wmove(win, STATUS_ROW, getmaxx(win) - 1) == OK)
        waddch(win, ACS_VLINE);
    // The release is printed only when a current check found a runfile copy; otherwise the row
    // stays blank after the clear above.
    if (gDriverStatusCheck && g_pDriverConfig->installStatus == DRIVER_STATUS_RUNFILE)
        print_text_to_border(win, STATUS_ROW, VALUE_COL,
                             g_pConfig->versionLines[RUNFILE_VERSION_LINE]);
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

DriverStatus driver_status_from_probe(const DriverProbe &probe)
{
    // The order of the tests sets precedence, and the first three verdicts block a new install.
    // For example, dkms present, no package, and check_dkms_status returning 0 with text
    // containing "vazire" gives {RUNFILE, true}.
    if (!probe.dkmsInstalled)
        return {DRIVER_STATUS_NO_DKMS, true};
    if (probe.packageInstalled)
        return {DRIVER_STATUS_PACKAGE, true};
    // A found source whose text is null or lacks "vazire" counts as not installed.
    if (probe.sourceFound && probe.sourceText != nullptr &&
        strstr(probe.sourceText, "vazire") != nullptr)
        return {DRIVER_STATUS_RUNFILE, true};
    return {DRIVER_STATUS_NOT_INSTALLED, false};
}

const char *driver_status_message(int status, bool *isError)
{
    *isError = status != DRIVER_STATUS_NOT_INSTALLED;
    switch (status) {
    case DRIVER_STATUS_NOT_INSTALLED:
        return "vazire driver not installed.";
    case DRIVER_STATUS_PACKAGE:
        return "vazire driver package install found. Uninstall required.";
    case DRIVER_STATUS_RUNFILE:
        return "vazire driver runfile install found.  Uninstall required.";
    case DRIVER_STATUS_NO_DKMS:
        return "dkms is not installed. Unable to install vazire driver.";
    default:
        return "vazire driver installation status unknown.";
    }
}

bool driver_install_item_selectable(const DriverConfig *config)
{
    return !config->installBlocked;
}

bool driver_uninstall_item_selectable(const DriverConfig *config)
{
    // A package copy blocks install but offers no uninstall here; only a runfile copy can be
    // removed from this menu.
    return config->installBlocked && config->installStatus == DRIVER_STATUS_RUNFILE;
}

bool driver_arch_warning_shown(bool oemKernelArch, const DriverConfig *config)
{
    return oemKernelArch && config->installDriver;
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_driver_menu_window(WINDOW *win)
{
    // Either a non-zero result or a null menu ends the program through exit_error.
    if (create_menu(&menuDriver, win, &driverMenuProps, &driverMenuItems,
                    version_tag(g_pConfig).text) != 0 ||
        menuDriver.menu == nullptr)
        exit_error("ERROR: Failed to create the driver options menu. Exiting.");
    create_help_menu_window(&menuDriver, "Driver Options Help", "./UI/orim_menus/driver_help");
    menuDriver.draw = driver_menu_draw;
    set_menu_hook(menuDriver.menu, process_driver_menu);
    set_menu_grey(menuDriver.menu, COLOR_PAIR(PAIR_BLUE));
    // 8 - 4 is index 4, the " " separator between "Uninstall Driver" and "<HELP>".
    menu_set_item_select(&menuDriver, driverMenuItems.count - 4, false);
    // The menu opens with install, start and uninstall all greyed. "Install Driver" is set
    // selectable only by check_driver_install_status.
    driver_menu_toggle_grey_items(false);
}

void destroy_driver_menu_window()
{
    destroy_help_menu(&menuDriver);
    destroy_menu(&menuDriver);
}

void do_driver_menu()
{
    // A record that was never built has nothing to show.
    if (menuDriver.menu == nullptr)
        return;
    wclear(menuDriver.win);
    driver_menu_draw(&menuDriver);
    menu_loop(&menuDriver);
    unpost_menu(menuDriver.menu);
}

void driver_menu_toggle_grey_items(bool enable)
{
    // Enabling never touches "Install Driver". Disabling greys all three items, including "Install
    // Driver" itself, and the next Enter on it re-probes because gDriverStatusCheck is cleared at
    // the same time.
    if (enable) {
        if (g_pDriverConfig->installDriver)
            menu_set_item_select(&menuDriver, DRIVER_ITEM_START, true);
        if (g_pDriverConfig->installBlocked)
            menu_set_item_select(&menuDriver, DRIVER_ITEM_UNINSTALL, true);
        return;
    }
    menu_set_item_select(&menuDriver, DRIVER_ITEM_INSTALL, false);
    menu_set_item_select(&menuDriver, DRIVER_ITEM_START, false);
    menu_set_item_select(&menuDriver, DRIVER_ITEM_UNINSTALL, false);
}

DriverStatus check_driver_host(int family)
{
    // The probe is filled only as far as needed: the package test runs only with dkms, and the
    // source test only without the package.
    DriverProbe probe = {false, false, false, nullptr};
    // sourceText points into this local buffer, so it is valid only until the function returns.
    // driver_status_from_probe reads it before then.
    char text[STATUS_TEXT_LENGTH] = "";
    probe.dkmsInstalled = is_dkms_pkg_installed(family) != 0;
    if (probe.dkmsInstalled) {
        // Only a positive result counts as installed, while any non-zero dkms result counts as
        // present.
        probe.packageInstalled = is_vazire_dkms_pkg_installed(family) > 0;
        if (!probe.packageInstalled) {
            probe.sourceFound = check_dkms_status(text, sizeof text) == 0;
            probe.sourceText = text;
        }
    }
    DriverStatus result = driver_status_from_probe(probe);
    bool isError = false;
    // The error flag is discarded; only the message text goes to the session log.
    session_log_driver_status(driver_status_message(result.status, &isError));
    return result;
}

void check_driver_install_status()
{
    DriverConfig *config = g_pDriverConfig;
    // The flag is raised before probing, so a current verdict is recorded even though the menu
    // reads it later.
    gDriverStatusCheck = true;
    DriverStatus result = check_driver_host(g_pConfig->osFamily);
    config->installStatus = result.status;
    config->installBlocked = result.blocked;
    // Without dkms, any earlier "on" choice is withdrawn and install is greyed. The flag is
    // dropped so the next Enter asks again.
    if (result.status == DRIVER_STATUS_NO_DKMS) {
        // Nothing is current: the next Enter asks again, in case dkms arrived.
        gDriverStatusCheck = false;
        config->installDriver = false;
        menu_set_item_select(&menuDriver, DRIVER_ITEM_INSTALL, false);
        return;
    }
    // Uninstall is also set here, so it turns grey again if a fresh check no longer finds a
    // runfile copy.
    menu_set_item_select(&menuDriver, DRIVER_ITEM_INSTALL, driver_install_item_selectable(config));
    menu_set_item_select(&menuDriver, DRIVER_ITEM_UNINSTALL,
                         driver_uninstall_item_selectable(config));
}

void driver_status_draw()
{
    bool isError = false;
    // Reads the stored installStatus, so it shows the last check's verdict rather than probing.
    const char *message = driver_status_message(g_pDriverConfig->installStatus, &isError);
    draw_runfile_version();
    if (isError)
        print_menu_err_msg(&menuDriver, "%s", message);
    else
        print_menu_msg(&menuDriver, COLOR_PAIR(PAIR_GREEN), "%s", message);
}

void driver_clear_status()
{
    // The border on this row is erased too. driver_menu_draw, which runs after every Enter,
    // restores it through draw_runfile_version.
    wmove(menuDriver.win, STATUS_ROW, VALUE_COL);
    wclrtoeol(menuDriver.win);
}

void driver_menu_draw(MenuData *data)
{
    (void)data;
    WINDOW *win = menuDriver.win;
    menu_info_draw_bool(&menuDriver, INSTALL_ROW, VALUE_COL, g_pDriverConfig->installDriver);
    menu_info_draw_bool(&menuDriver, START_ROW, VALUE_COL, g_pDriverConfig->startOnInstall);
    draw_runfile_version();

    // Blanking 80 cells first removes a warning left by an earlier drawing once the condition
    // turns false.
    mvwprintw(win, ARCH_WARNING_ROW, NOTE_COL, "%*s", NOTE_WIDTH, "");
    if (driver_arch_warning_shown(g_pConfig->gpuList.oemKernelArch, g_pDriverConfig)) {
        wattron(win, COLOR_PAIR(PAIR_YELLOW));
        // Only the first GPU's architecture is named.
        mvwprintw(win, ARCH_WARNING_ROW, NOTE_COL,
                  "WARNING: Driver installation not supported for %s architecture.",
                  g_pConfig->gpuList.gpus[0].gfxArch);
        wattroff(win, COLOR_PAIR(PAIR_YELLOW));
    }
    menu_draw(&menuDriver);
}

void process_driver_menu(MenuData *data)
{
    DriverConfig *config = g_pDriverConfig;
    ITEM *item = current_item(menuDriver.menu);
    // With no current item the index is -1, which falls to the default case.
    int index = item != nullptr ? item_index(item) : -1;

    // The hook acts whether or not the item is selectable: a greyed "Install
    // Driver" still runs the check again.
    switch (index) {
    case DRIVER_ITEM_INSTALL:
        if (!gDriverStatusCheck)
            check_driver_install_status();
        driver_status_draw();
        // When the check blocks install, Enter only shows the status message. For example, a clean
        // host gives NOT_INSTALLED, a green message, installDriver going from false to true, and
        // "Start on install" enabled.
        if (!config->installBlocked) {
            config->installDriver = !config->installDriver;
            menu_info_draw_bool(&menuDriver, INSTALL_ROW, VALUE_COL, config->installDriver);
            // Turning install on enables Start; Uninstall cannot be enabled here because
            // installBlocked is false on this path.
            driver_menu_toggle_grey_items(config->installDriver);
            if (!config->installDriver) {
                // Turning install off discards the check and its message, so turning it on again
                // re-probes the host.
                gDriverStatusCheck = false;
                clear_menu_msg(&menuDriver);
            }
        }
        break;
    case DRIVER_ITEM_START:
        // Start toggles only while install is on, whether or not the item is greyed.
        if (config->installDriver) {
            config->startOnInstall = !config->startOnInstall;
            menu_info_draw_bool(&menuDriver, START_ROW, VALUE_COL, config->startOnInstall);
        }
        break;
    case DRIVER_ITEM_UNINSTALL:
        // This repeats driver_uninstall_item_selectable because the hook also runs on the greyed
        // item.
        if (config->installBlocked && config->installStatus == DRIVER_STATUS_RUNFILE) {
            // Visible on the plain terminal; a failed run waits there for Enter, so
            // the script's reasons can be read.
            CommandResult run =
                execute_cmd_visible(INSTALLER_SCRIPT, "uninstall-vazire", menuDriver.win);
            if (command_outcome(run) == CommandOutcome::Succeeded) {
                print_menu_msg(&menuDriver, COLOR_PAIR(PAIR_GREEN), "%s",
                               "Uninstall Complete. Reboot required.");
                // installStatus keeps its RUNFILE value, but with the check flag cleared the
                // release row stays empty. The next Enter on "Install Driver" probes again.
                menu_set_item_select(&menuDriver, DRIVER_ITEM_UNINSTALL, false);
                config->installBlocked = false;
                gDriverStatusCheck = false;
                driver_clear_status();
            } else if (run.started) {
                print_menu_err_msg(&menuDriver, "Uninstall Failed. Exit status %d.", run.status);
            } else {
                print_menu_err_msg(&menuDriver, "%s", "Uninstall Failed.");
            }
            wrefresh(menuDriver.win);
        }
        break;
    default:
        break;
    }
    (void)data;
    // Every Enter ends with a full redraw of the rows, markers and warning.
    driver_menu_draw(&menuDriver);
}
