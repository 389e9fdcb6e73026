// The driver options menu: whether the vazire kernel driver is installed and
// started, after a check of the host for dkms and for copies of the driver
// already installed; a copy left by the runfile installer can be removed here.
// The decisions are plain functions over the probe results, tested alone.
#ifndef ORIM_DRIVER_MENU_H
#define ORIM_DRIVER_MENU_H

#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

enum : int {
    DRIVER_ITEM_INSTALL = 0,
    DRIVER_ITEM_START = 1,
    DRIVER_ITEM_UNINSTALL = 3,
};

// Results of the last status check (DriverConfig.installStatus).
enum : int {
    DRIVER_STATUS_NOT_INSTALLED = 0,
    DRIVER_STATUS_PACKAGE = 1, // the driver's dkms package is installed
    DRIVER_STATUS_RUNFILE = 2, // a copy left by the runfile installer
    DRIVER_STATUS_NO_DKMS = 3,
};

// True while the result of the last status check is current.
extern bool gDriverStatusCheck;

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

// What the host probes answered.
struct DriverProbe {
    bool dkmsInstalled;
    bool packageInstalled;  // the driver's dkms package
    bool sourceFound;       // check_dkms_status returned 0
    const char *sourceText; // its text (a /usr/src folder or the dkms listing)
};

struct DriverStatus {
    int status;
    bool blocked;
};

DriverStatus driver_status_from_probe(const DriverProbe &probe);

// Asks the host's package tools (dkms, the driver's dkms package, a driver source
// folder or dkms listing) and decides; the verdict goes to the session log.
DriverStatus check_driver_host(int family);

// The message-line text for a status, and whether it is an error (the green
// "not installed" line is not).
const char *driver_status_message(int status, bool *isError);

// Selectability of "Install Driver" and "Uninstall Driver" after a check.
bool driver_install_item_selectable(const DriverConfig *config);
bool driver_uninstall_item_selectable(const DriverConfig *config);

// Row 24 warns about the architecture while the driver is on for a GPU that
// needs its own kernel.
bool driver_arch_warning_shown(bool oemKernelArch, const DriverConfig *config);

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_driver_menu_window(WINDOW *win);
void destroy_driver_menu_window();
void do_driver_menu();
void driver_menu_toggle_grey_items(bool enable);
void check_driver_install_status();
void driver_status_draw();
void driver_clear_status();
void driver_menu_draw(MenuData *data);
void process_driver_menu(MenuData *data);

#endif
