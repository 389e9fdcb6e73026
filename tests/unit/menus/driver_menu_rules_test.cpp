/*
 * Checks the driver screen's rules as pure functions. driver_status_from_probe turns a DriverProbe
 * into a status and a blocked flag. driver_status_message maps a status to its text and sets an
 * error flag through a pointer. The item and warning helpers decide from a DriverConfig what may
 * be chosen or shown. Each probe row runs through the whole chain, so a message is checked against
 * the status the probe actually produced.
 */
#include "screens/driver_menu.h"

#include <gtest/gtest.h>

namespace
{

struct ProbeCase {
    const char *name;
    DriverProbe probe;
    int status;
    bool blocked;
    const char *message;
    bool isError;
};

// Judged by the rows, a false first flag gives NO_DKMS whatever else is set, and a true second
// flag gives PACKAGE. Otherwise the listing text is read only when the third flag is true. A
// driver name in it, as in the dkms-style line, gives RUNFILE, while another module's name gives
// NOT_INSTALLED. Messages are compared byte for byte, spacing included.
const ProbeCase probeCases[] = {
    {"no dkms outranks everything",
     {false, true, true, "vazire-1.0"},
     DRIVER_STATUS_NO_DKMS,
     true,
     "dkms is not installed. Unable to install vazire driver.",
     true},
    {"driver package installed",
     {true, true, true, "vazire-1.0"},
     DRIVER_STATUS_PACKAGE,
     true,
     "vazire driver package install found. Uninstall required.",
     true},
    {"runfile copy under /usr/src",
     {true, false, true, "vazire-6.2.4"},
     DRIVER_STATUS_RUNFILE,
     true,
     "vazire driver runfile install found.  Uninstall required.",
     true},
    {"dkms listing names the driver",
     {true, false, true, "vazire/6.2.4, 6.8.0-31-generic"},
     DRIVER_STATUS_RUNFILE,
     true,
     "vazire driver runfile install found.  Uninstall required.",
     true},
    {"dkms listing of other modules",
     {true, false, true, "zfs/2.2.2, 6.8.0-31-generic"},
     DRIVER_STATUS_NOT_INSTALLED,
     false,
     "vazire driver not installed.",
     false},
    {"nothing found",
     {true, false, false, ""},
     DRIVER_STATUS_NOT_INSTALLED,
     false,
     "vazire driver not installed.",
     false},
    {"a failed listing is not read",
     {true, false, false, "vazire"},
     DRIVER_STATUS_NOT_INSTALLED,
     false,
     "vazire driver not installed.",
     false},
};

TEST(DriverMenuRules, StatusFollowsTheProbes)
{
    for (const ProbeCase &c : probeCases) {
        SCOPED_TRACE(c.name);
        DriverStatus result = driver_status_from_probe(c.probe);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.blocked, c.blocked);
        // Starting from the opposite of the expected value proves that driver_status_message
        // writes the flag rather than leaving it alone.
        bool isError = !c.isError;
        EXPECT_STREQ(driver_status_message(result.status, &isError), c.message);
        EXPECT_EQ(isError, c.isError);
    }
}

TEST(DriverMenuRules, UnknownStatusHasItsOwnError)
{
    bool isError = false;
    // A status outside the named ones still gets text and an error flag.
    EXPECT_STREQ(driver_status_message(7, &isError), "vazire driver installation status unknown.");
    EXPECT_TRUE(isError);
}

TEST(DriverMenuRules, ItemsFollowTheCheck)
{
    // From the rows, install is selectable only when the third flag is false, whatever the status.
    // Uninstall is selectable only when that flag is true and the status is RUNFILE.
    struct {
        DriverConfig config;
        bool installSelectable;
        bool uninstallSelectable;
    } cases[] = {
        {{false, false, false, DRIVER_STATUS_NOT_INSTALLED}, true, false},
        {{false, false, true, DRIVER_STATUS_PACKAGE}, false, false},
        {{false, false, true, DRIVER_STATUS_RUNFILE}, false, true},
        {{false, false, true, DRIVER_STATUS_NO_DKMS}, false, false},
        // After a successful uninstall the block is lifted while the status stays.
        {{false, false, false, DRIVER_STATUS_RUNFILE}, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.config.installStatus);
        EXPECT_EQ(driver_install_item_selectable(&c.config), c.installSelectable);
        EXPECT_EQ(driver_uninstall_item_selectable(&c.config), c.uninstallSelectable);
    }
}

TEST(DriverMenuRules, ArchitectureWarningNeedsBothTheArchitectureAndTheDriver)
{
    // The warning needs both the architecture argument and the config's first flag. Here `off`
    // sets only the second flag, to show that flag does not count.
    DriverConfig on = {true, false, false, 0};
    DriverConfig off = {false, true, false, 0};
    EXPECT_TRUE(driver_arch_warning_shown(true, &on));
    EXPECT_FALSE(driver_arch_warning_shown(true, &off));
    EXPECT_FALSE(driver_arch_warning_shown(false, &on));
}

} // namespace
