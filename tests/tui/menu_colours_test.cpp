// Colours every menu must show as it opens: the current item bold white on black
// (colour pair 3, both colours checked), and "<HELP>" and "<DONE>" never in the
// grey of items that cannot be taken.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using menus::press;
using tui::Key;

constexpr int WHITE = 7;
constexpr int BLACK = 0;

// The cell of the current item's first character: the first one after the "> "
// mark inside the window (sub-items stand indented); {-1, -1} when no item is
// marked.
std::pair<int, int> current_item(const tui::Terminal &terminal)
{
    for (int r = menus::row(3); r < menus::row(25); ++r) {
        for (int c = menus::col(1); c < menus::col(80); ++c) {
            if (terminal.cell(r, c).text != ">" || terminal.cell(r, c + 1).text != " ")
                continue;
            for (int text = c + 2; text < menus::col(84); ++text) {
                if (terminal.cell(r, text).text != " ")
                    return {r, text};
            }
        }
    }
    return {-1, -1};
}

// The text of the current item from its first character, `width` cells.
std::string current_text(const tui::Terminal &terminal, int width)
{
    std::pair<int, int> at = current_item(terminal);
    std::string text;
    for (int c = at.second; at.first >= 0 && c < at.second + width; ++c)
        text += terminal.cell(at.first, c).text;
    return text;
}

struct MenuCase {
    const char *name;
    int downs;             // from the main menu's first item; -1: the main menu itself
    const char *shownText; // a text that is there once the menu is drawn
    int downsToCheck;      // in the menu, to an item that can be taken
    const char *checkedItem;
    bool hasHelpAndDone;
};

void PrintTo(const MenuCase &menuCase, std::ostream *out)
{
    *out << menuCase.name;
}

class MenuColours : public ::testing::TestWithParam<MenuCase>
{
};

TEST_P(MenuColours, CurrentItemIsBoldWhiteOnBlackAndHelpAndDoneAreNotGrey)
{
    const MenuCase &menuCase = GetParam();
    menus::Kit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(menus::wait_main_menu(terminal));
    if (menuCase.downs >= 0) {
        press(terminal, Key::Down, menuCase.downs);
        terminal.key(Key::Enter);
    }
    ASSERT_TRUE(terminal.wait_for_text(menuCase.shownText));
    if (menuCase.hasHelpAndDone) {
        ASSERT_TRUE(terminal.wait_for_text("<DONE>"));
        ASSERT_TRUE(terminal.wait_until([&] { return !terminal.row_text(35).empty(); }, 5000,
                                        "the control line"));
        for (const char *item : {"<HELP>", "<DONE>"}) {
            SCOPED_TRACE(item);
            EXPECT_NE(menus::colour_of(terminal, item), -2);
            EXPECT_FALSE(menus::is_grey(terminal, item));
        }
    }

    const std::string checked = menuCase.checkedItem;
    const int width = static_cast<int>(checked.size());
    press(terminal, Key::Down, menuCase.downsToCheck);
    ASSERT_TRUE(terminal.wait_until([&] { return current_text(terminal, width) == checked; }, 5000,
                                    menuCase.checkedItem));
    std::pair<int, int> at = current_item(terminal);
    for (int c = at.second; c < at.second + width; ++c) {
        tui::Cell cell = terminal.cell(at.first, c);
        if (cell.text == " ")
            continue;
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_EQ(cell.fg, WHITE);
        EXPECT_EQ(cell.bg, BLACK);
        EXPECT_TRUE(cell.bold);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachMenu, MenuColours,
    ::testing::Values(MenuCase{"main", -1, "Orim Runfile Installer", 0, "Pre-Install Configuration",
                               false},
                      MenuCase{"pre_install", 0, "Settings:", 0, "Orim", true},
                      // Every driver item but "<HELP>" and "<DONE>" starts grey.
                      MenuCase{"driver", 2, "Uninstall Driver", 3, "<HELP>", true},
                      MenuCase{"post_install", 3, "Set GPU access permissions", 0,
                               "Add video,render group", true}),
    [](const ::testing::TestParamInfo<MenuCase> &param) { return std::string(param.param.name); });

} // namespace
