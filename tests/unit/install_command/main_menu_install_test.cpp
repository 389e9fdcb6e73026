// The main menu's summary rows, device line, stack status message and install
// state.
#include "config_builder.h"
#include "headless_screen.h"
#include "screens/main_menu_install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using namespace config_builder;

// A device list, whether any device counts as selected, and the line expected.
struct DeviceCase {
    std::string list;
    bool selected;
    std::string line;
};

TEST(InstallDeviceLine, NamesUpToTwoDevicesThenCountsTheRest)
{
    std::string name31(31, 'a');
    std::string name32(32, 'b');
    // Worked: the 26 cells less "Device: " leave 18. "gfx1100 (+10 more)" fills exactly 18. name31
    // with two others is cut to "aaaaa..." so that " (+2 more)" still fits, for 8 + 10 = 18.
    // name32 with three others falls back to "4 devices selected". A two-name list too long for
    // the room is cut to 15 characters plus dots. Control bytes are shown as '?'.
    const DeviceCase cases[] = {
        {"", false, "Device: not selected"},
        {"gfx1100", true, "Device: gfx1100"},
        {"gfx1100,gfx942", true, "Device: gfx1100,gfx942"},
        {"all", true, "Device: all"},
        {"gfx1100,gfx942,gfx90a", true, "Device: gfx1100 (+2 more)"},
        {"gfx1100,gfx942,gfx90a,gfx908,gfx906", true, "Device: gfx1100 (+4 more)"},
        // The line has 26 cells: a longer value is cut with dots, the count kept.
        {name31 + ",x,y", true, "Device: aaaaa... (+2 more)"},
        {name32 + ",x,y,z", true, "Device: 4 devices selected"},
        {"gfx1100,gfx942,gfx90a,gfx908,gfx906,gfx1,gfx2,gfx3,gfx4,gfx5,gfx6", true,
         "Device: gfx1100 (+10 more)"},
        {std::string(20, 'g') + ",gfx942", true, "Device: ggggggggggggggg..."},
        {"gfx\x1b[1m\x01", true, "Device: gfx?[1m?"},
    };
    for (const DeviceCase &c : cases) {
        SCOPED_TRACE(c.list);
        char line[INSTALL_SUMMARY_TEXT_LENGTH];
        EXPECT_EQ(install_device_line(c.list.c_str(), line, sizeof line), c.selected);
        EXPECT_EQ(std::string(line), c.line);
    }
}

// Names a style for the readable row strings; any value outside the enum gives "?".
const char *style_name(SummaryStyle style)
{
    switch (style) {
    case SUMMARY_HEADING:
        return "heading";
    case SUMMARY_LABEL:
        return "label";
    case SUMMARY_VALUE:
        return "value";
    case SUMMARY_MISSING:
        return "missing";
    case SUMMARY_MARKER:
        return "marker";
    }
    return "?";
}

// Each row becomes "row,col style text", with marker rows shown as yes or no instead of their
// text. Only the first count rows are read.
std::vector<std::string> describe(const InstallSummary &summary)
{
    std::vector<std::string> rows;
    for (int i = 0; i < summary.count; ++i) {
        const SummaryRow &row = summary.rows[i];
        char text[512];
        snprintf(text, sizeof text, "%d,%d %s %s", row.row, row.col, style_name(row.style),
                 row.style == SUMMARY_MARKER ? (row.marker ? "yes" : "no") : row.text);
        rows.push_back(text);
    }
    return rows;
}

struct SummaryCase {
    const char *name;
    OfflineConfig config;
    std::vector<std::string> rows;
};

TEST(InstallSummaryRows, BlocksFollowTheEnabledParts)
{
    // Stack on with both lists empty and the path marked invalid, plus the driver, so every stack
    // row takes the missing style.
    OfflineConfig missing = with_driver(stack("/opt", "", ""), false);
    missing.orimConfig.targetPathValid = 0;
    // The heading sits at 10,50 and the stack block fills rows 12 to 15. The driver row moves from
    // 12 to 17 when the stack block is present. Long values are cut and end in "...".
    const SummaryCase cases[] = {
        {"fresh start", fresh(), {}},
        {"driver only",
         with_driver(fresh(), true),
         {"10,50 heading Install Configuration", "12,50 label Driver Install: 1",
          "12,66 marker yes"}},
        {"stack only",
         stack("/opt", "gfx1100", "core,libs"),
         {"10,50 heading Install Configuration", "12,52 label Orim Install:", "12,66 marker yes",
          "13,58 value Device: gfx1100", "14,54 value Components: core,libs",
          "15,52 value Install Path: /opt"}},
        {"stack with long values and the driver",
         with_driver(
             stack("/home/user/orim/stacks", "gfx1100,gfx942,gfx90a", "core,libs,tools,samples"),
             false),
         {"10,50 heading Install Configuration", "12,52 label Orim Install:", "12,66 marker yes",
          "13,58 value Device: gfx1100 (+2 more)", "14,54 value Components: core,libs,tool...",
          "15,52 value Install Path: /home/user/ori...", "17,50 label Driver Install: 1",
          "17,66 marker yes"}},
        {"stack missing everything, with the driver",
         missing,
         {"10,50 heading Install Configuration", "12,52 label Orim Install:", "12,66 marker yes",
          "13,58 missing Device: not selected", "14,54 missing Components: not selected",
          "15,52 missing Install Path: invalid", "17,50 label Driver Install: 1",
          "17,66 marker yes"}},
    };
    for (const SummaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        InstallSummary summary{};
        // Preset to 99, so the call must set the count itself, to 0 in the fresh case.
        summary.count = 99;
        install_summary_rows(&c.config, &summary);
        EXPECT_EQ(describe(summary), c.rows);
    }
}

// A complete stack that records a found copy with the given status, path validity and stack
// switch.
OfflineConfig found(int status, bool pathValid, bool stackOn)
{
    OfflineConfig config = stack("/opt", "gfx942", "core");
    config.orimConfig.installFound = 1;
    config.orimConfig.installStatus = status;
    config.orimConfig.targetPathValid = pathValid;
    config.orimConfig.installOrim = stackOn;
    return config;
}

TEST(StackStatusMessage, OnlyForACopyFoundUnderAValidTarget)
{
    struct Case {
        const char *name;
        OfflineConfig config;
        StackStatusMessage message;
    } cases[] = {
        {"package-manager copy", found(1, true, true), STACK_STATUS_PACKAGE_MANAGER},
        {"runfile copy", found(2, true, true), STACK_STATUS_INSTALLED},
        {"found without a type", found(0, true, true), STACK_STATUS_INSTALLED},
        {"path invalid", found(1, false, true), STACK_STATUS_NONE},
        {"stack off", found(1, true, false), STACK_STATUS_NONE},
        {"nothing found", stack("/opt", "gfx942", "core"), STACK_STATUS_NONE},
        {"fresh start", fresh(), STACK_STATUS_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stack_status_message(&c.config), c.message);
    }
}

struct StateCase {
    const char *name;
    OfflineConfig config;
    bool enabled;
};

// Shared by both install-state tests. A complete stack needs a valid path, devices, components and
// no package-manager copy. If the stack is on but incomplete, install stays off even with the
// driver. With the stack off, the driver alone decides, and access flags by themselves do not
// enable it.
std::vector<StateCase> state_cases()
{
    // Edits a by-value copy and returns it, so complete stays unchanged for the later cases.
    auto change = [](OfflineConfig config, auto edit) {
        edit(config.orimConfig);
        return config;
    };
    OfflineConfig complete = stack("/opt", "gfx942", "core");
    return {
        {"fresh start", fresh(), false},
        {"stack complete", complete, true},
        {"stack complete with the driver", with_driver(complete, true), true},
        {"package-manager copy in the target",
         change(complete, [](OrimConfig &o) { o.pkgInstallIndex = 0; }), false},
        {"runfile copy does not block",
         change(complete, [](OrimConfig &o) { o.runfileInstallIndex = 2; }), true},
        {"path invalid", change(complete, [](OrimConfig &o) { o.targetPathValid = 0; }), false},
        {"no devices", change(complete, [](OrimConfig &o) { o.gfxList[0] = '\0'; }), false},
        {"no components but the driver",
         with_driver(change(complete, [](OrimConfig &o) { o.componentList[0] = '\0'; }), false),
         false},
        {"driver only", with_driver(fresh(), false), true},
        {"access flags alone", with_access(fresh(), true, true), false},
    };
}

TEST(InstallState, StackMustBeCompleteElseTheDriverDecides)
{
    for (const StateCase &c : state_cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(install_state(&c.config), c.enabled);
    }
}

// The main screen reads the installer's record; point it at the test's one for
// as long as the test runs, whichever way it ends.
struct ConfigInUse {
    // Swaps the test's record into g_pConfig and puts the old pointer back on scope exit, even if
    // an assertion returns early.
    explicit ConfigInUse(OfflineConfig *config) : saved(g_pConfig) { g_pConfig = config; }
    ~ConfigInUse() { g_pConfig = saved; }
    OfflineConfig *saved;
};

// Nine entries, the last a null end marker, matching the count of 9 in items.
const char *itemNames[] = {"Pre", " ", "Orim", "Driver", " ", "Post", " ", "< INSTALL >", nullptr};
const char *itemDescs[] = {"a", " ", "b", "c", " ", "d", " ", "e", nullptr};
const MenuProperties properties = {"Title", "F1 to exit", 8, 80, 10, 1, 9};
const MenuItems items = {9, "Main Menu", itemNames, itemDescs};

TEST_F(HeadlessScreen, SetInstallStateFollowsTheRuleBothWays)
{
    OfflineConfig config = fresh();
    ConfigInUse inUse(&config);
    // The menu is built while g_pConfig points at the local record, which each case then
    // overwrites in place.
    ASSERT_EQ(create_menu(&menu_, win_, &properties, &items, version_tag(&config).text), 0);
    // Starts unselectable, so the first enabling case must turn selection on.
    menu_set_item_select(&menu_, INSTALL_ITEM_INDEX, false);
    ITEM *install = menu_.lists[0].items[INSTALL_ITEM_INDEX];
    // Each case starts from the previous one's state, so both directions show.
    for (const StateCase &c : state_cases()) {
        SCOPED_TRACE(c.name);
        config = c.config;
        // Preset to the opposite value, so set_install_state must write the flag, not just leave
        // it.
        config.installEnabled = !c.enabled;
        set_install_state(&menu_);
        EXPECT_EQ(config.installEnabled, c.enabled);
        // The item's O_SELECTABLE option must follow the same rule.
        EXPECT_EQ((item_opts(install) & O_SELECTABLE) != 0, c.enabled);
    }
}

TEST_F(HeadlessScreen, SummaryAndStatusMessageLandInTheirCellsAndStopAtTheBorder)
{
    // The component list is empty, so the components row must show the missing style in red.
    OfflineConfig config = with_driver(stack("/opt", "gfx1100,gfx942", ""), false);
    snprintf(config.versionLines[0], sizeof config.versionLines[0], "1.3");
    snprintf(config.versionLines[1], sizeof config.versionLines[1], "7.0.1");
    config.orimConfig.installFound = 1;
    // A found copy with status 1 yields the package-manager error message.
    config.orimConfig.installStatus = 1;
    // Two long names: the device line would run past the window's right border.
    snprintf(config.orimConfig.gfxList, sizeof config.orimConfig.gfxList,
             "gfx1100-extended-name,gfx942-extended-name");
    ConfigInUse inUse(&config);
    ASSERT_EQ(create_menu(&menu_, win_, &properties, &items, version_tag(&config).text), 0);
    // The border is drawn before the summary, and the saved border cell on row 13 shows whether
    // the long device line wrote over it.
    box(win_, 0, 0);
    chtype border = mvwinch(win_, 13, MAIN_WINDOW_COLS - 1);

    main_menu_install_draw(&menu_);
    main_menu_stack_status_draw(&menu_);

    EXPECT_EQ(text(10, 50, 21), "Install Configuration");
    EXPECT_EQ(attributes_at(10, 50), A_ITALIC | A_BOLD | A_UNDERLINE | COLOR_PAIR(PAIR_WHITE));
    EXPECT_EQ(text(12, 52, 13), "Orim Install:");
    EXPECT_EQ(attributes_at(12, 52), A_ITALIC | COLOR_PAIR(PAIR_WHITE));
    EXPECT_EQ(text(12, 66, 4), "yes ");
    EXPECT_EQ(attributes_at(12, 66) & A_COLOR, COLOR_PAIR(PAIR_GREEN));
    // Cut before the border, and the cut is marked.
    EXPECT_EQ(text(13, 58, 26), "Device: gfx1100-extende...");
    EXPECT_EQ(attributes_at(13, 58), A_BOLD | COLOR_PAIR(PAIR_GREEN));
    EXPECT_EQ(mvwinch(win_, 13, MAIN_WINDOW_COLS - 1), border);
    // Row 14 still starts with the border character, so the long line did not wrap onto the next
    // row.
    EXPECT_EQ(text(14, 0, 1), std::string(1, static_cast<char>(border & A_CHARTEXT)));
    EXPECT_EQ(text(14, 54, 24), "Components: not selected");
    EXPECT_EQ(attributes_at(14, 54), A_BOLD | COLOR_PAIR(PAIR_RED));
    EXPECT_EQ(text(15, 52, 18), "Install Path: /opt");
    EXPECT_EQ(text(17, 50, 16), "Driver Install: ");
    EXPECT_EQ(text(17, 66, 4), "yes ");
    // The message takes its version from versionLines[1].
    std::string error = "ERROR: Orim 7.0.1 package manager installed for target.";
    EXPECT_EQ(text(MESSAGE_ROW, 1, static_cast<int>(error.size())), error);
    EXPECT_EQ(attributes_at(MESSAGE_ROW, 1) & A_COLOR, COLOR_PAIR(PAIR_RED));

    config.orimConfig.installStatus = 2;
    main_menu_stack_status_draw(&menu_);
    std::string warning = "WARNING: Orim 7.0.1 installed for target";
    // The warning is 16 characters shorter than the error. The 8 cells after it must be blank,
    // showing leftover text from the error is cleared.
    EXPECT_EQ(text(MESSAGE_ROW, 1, static_cast<int>(warning.size()) + 8), warning + "        ");
    EXPECT_EQ(attributes_at(MESSAGE_ROW, 1) & A_COLOR, COLOR_PAIR(PAIR_YELLOW));

    config.orimConfig.installFound = 0;
    main_menu_stack_status_draw(&menu_);
    // Once no copy is recorded as found, the message row is cleared to blanks.
    EXPECT_EQ(text(MESSAGE_ROW, 1, 60), std::string(60, ' '));
}

} // namespace
