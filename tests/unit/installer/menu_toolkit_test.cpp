// The menu toolkit on a real curses screen whose output goes to /dev/null: the
// record, highlight skipping, selection, the key loop, drawing and the message line.
#include "headless_screen.h"
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Each index is flipped once, so an index listed twice cancels itself out.
MenuSelectionMask mask_of(std::initializer_list<int> indices)
{
    MenuSelectionMask mask{};
    for (int index : indices)
        selection_mask_flip(mask, index);
    return mask;
}

// A submenu-shaped table: a heading item, three entries, separators, help, done.
const char *submenuOps[] = {"Settings:", "Alpha",  "Beta",   " ",    "Gamma",
                            " ",         "<HELP>", "<DONE>", nullptr};
// Descriptions line up index for index with the names; the heading and the separators carry " ".
const char *submenuDesc[] = {" ", "First entry.", "Second entry.", " ",    "Third entry.",
                             " ", "Help.",        "Leave.",        nullptr};
// The 4 is the subRow that item rows are counted from: item i is drawn on row subRow + i, as the
// selection-mark checks below read it.
const MenuProperties submenuProps = {"Toolkit Test Menu", "<DONE> to exit", 9, 80, 4, 2, 9};
// The count of 9 includes the null entry that ends both arrays.
const MenuItems submenuItems = {9, "Choose:", submenuOps, submenuDesc};

// These counters are globals shared by every test; SetUp zeroes them, and the hooks count calls so
// a test can tell which paths in menu_loop reach them.
int menuHookCalls = 0;
int itemHookCalls = 0;
int drawHookCalls = 0;
void count_menu_hook(MenuData *)
{
    ++menuHookCalls;
}
void count_item_hook(MenuData *)
{
    ++itemHookCalls;
}
void count_draw_hook(MenuData *)
{
    ++drawHookCalls;
}

class MenuToolkit : public HeadlessScreen
{
protected:
    void SetUp() override
    {
        HeadlessScreen::SetUp();
        // Zeroed after the base SetUp so a previous test's calls are not counted.
        menuHookCalls = itemHookCalls = drawHookCalls = 0;
    }

    void build(const MenuProperties &props = submenuProps, const MenuItems &items = submenuItems)
    {
        // An ASSERT failing inside a void helper returns only from the helper, not from the test
        // that called it.
        ASSERT_EQ(create_menu(&menu_, win_, &props, &items, version_tag(&config_).text), 0);
        menu_draw(&menu_);
    }

    // Multi-value selection as the device and component menus set it up.
    void enable_selection()
    {
        unpost_menu(menu_.menu); // options cannot change while posted
        // With O_ONEVALUE off, curses keeps a value for each item, which menu_item_select and
        // menu_draw rely on.
        menu_opts_off(menu_.menu, O_ONEVALUE);
        post_menu(menu_.menu);
        // With toggleItems set, Enter toggles the current item as Space does, as
        // EnterTogglesWhenTheMenuTogglesItems shows.
        menu_.toggleItems = true;
    }
};

TEST_F(MenuToolkit, CreateFillsTheRecordAndDestroyReleasesIt)
{
    build();
    EXPECT_STREQ(menu_.title, "Toolkit Test Menu");
    EXPECT_STREQ(menu_.controlMsg, "<DONE> to exit");
    EXPECT_STREQ(menu_.lists[0].heading, "Choose:");
    EXPECT_EQ(menu_.lists[0].count, 9);
    // doneIndex and helpIndex are found by the "<DONE>" and "<HELP>" names at 7 and 6.
    EXPECT_EQ(menu_.lists[0].doneIndex, 7);
    EXPECT_EQ(menu_.lists[0].helpIndex, 6);
    // A new record allows several selections until a test clears multiSelect.
    EXPECT_TRUE(menu_.multiSelect);
    EXPECT_EQ(menu_.scrollTop, 0);
    EXPECT_EQ(menu_.scrollBottom, 19); // 23 - subRow
    EXPECT_EQ(menu_.lists[0].items[8], nullptr);
    // Every item starts selectable; menu_set_item_select changes that later.
    EXPECT_EQ(item_opts(menu_.lists[0].items[0]) & O_SELECTABLE, O_SELECTABLE);
    // Curses' own description column is off; descriptions are drawn by the toolkit on
    // DESCRIPTION_ROW.
    EXPECT_FALSE(menu_opts(menu_.menu) & O_SHOWDESC);
    EXPECT_STREQ(menu_mark(menu_.menu), " > ");

    destroy_menu(&menu_);
    // destroy_menu nulls the pointers it frees, which is why the second call below is harmless.
    EXPECT_EQ(menu_.menu, nullptr);
    EXPECT_EQ(menu_.lists[0].items, nullptr);
    destroy_menu(&menu_); // a second call finds nothing left to free
}

TEST_F(MenuToolkit, AddingToASlotPastTheFifthFails)
{
    build();
    // MENU_LIST_SLOTS is one past the last valid slot; the call fails with -1 and reports on the
    // message row.
    EXPECT_EQ(add_menu_items(&menu_, MENU_LIST_SLOTS, &submenuItems), -1);
    EXPECT_EQ(text(MESSAGE_ROW, 1, 24), "ERROR: Exceed item lists");
    EXPECT_EQ(add_menu_items(&menu_, 1, &submenuItems), 0); // freed by destroy_menu
}

// Curses refuses an item whose name it cannot print; the hole would end the
// item array there and take "<DONE>" with it, leaving a menu that cannot be left.
TEST_F(MenuToolkit, AnItemCursesRefusesFailsTheList)
{
    // The tab at index 1 is the name curses refuses, which is why the message names item 1.
    static const char *ops[] = {"Alpha", "Bad\tname", " ", "<HELP>", "<DONE>", nullptr};
    static const char *descs[] = {"a", "b", " ", "Help.", "Leave.", nullptr};
    static const MenuItems items = {6, "", ops, descs};
    // create_menu returns -1 instead of building a menu from the shorter array.
    EXPECT_EQ(create_menu(&menu_, win_, &submenuProps, &items, version_tag(&config_).text), -1);
    EXPECT_EQ(text(MESSAGE_ROW, 1, 35), "ERROR: Failed to create menu item 1");
    destroy_menu(&menu_); // what was made is still released
    EXPECT_EQ(menu_.lists[0].items, nullptr);
}

TEST_F(MenuToolkit, SkippingMovesPastSeparatorsAndHeadings)
{
    build();
    // The first item is a heading, and nothing has moved the cursor yet.
    ASSERT_EQ(current(), 0); // "Settings:"
    // The call returns true only when it moved the cursor.
    EXPECT_TRUE(skip_menu_item_down_if_skippable(menu_.menu));
    EXPECT_EQ(current(), 1);
    EXPECT_FALSE(skip_menu_item_down_if_skippable(menu_.menu)); // not skippable: stays
    go_to(3);
    // From the separator at 3, down lands on Gamma at 4 and up on Beta at 2.
    EXPECT_TRUE(skip_menu_item_down_if_skippable(menu_.menu));
    EXPECT_EQ(current(), 4);
    go_to(3);
    EXPECT_TRUE(skip_menu_item_up_if_skippable(menu_.menu));
    EXPECT_EQ(current(), 2);
    // At the top a skippable first item is stepped back from.
    go_to(1);
    // Moving up from Alpha lands on the "Settings:" heading at 0; with nothing above it to reach,
    // the skip returns to Alpha and reports false.
    menu_driver(menu_.menu, REQ_UP_ITEM);
    EXPECT_FALSE(skip_menu_item_up_if_skippable(menu_.menu));
    EXPECT_EQ(current(), 1);
}

// Moving down from Beta onto trailing separators leaves no plain item below to skip to.
TEST_F(MenuToolkit, SkippableItemsAtTheEndOfTheList)
{
    static const char *oneOps[] = {"Alpha", "Beta", " ", nullptr};
    static const char *twoOps[] = {"Alpha", "Beta", " ", "Later:", nullptr};
    static const char *descs[] = {"a", "b", " ", " ", nullptr};
    static const MenuProperties props = {"End", "", 5, 80, 4, 2, 5};
    struct Case {
        MenuItems items;
        int expected;
    } cases[] = {
        {{4, "", oneOps, descs}, 1}, // one separator: back where it was
        {{5, "", twoOps, descs}, 2}, // two: stays on the first of them
    };
    for (Case &c : cases) {
        // A fresh record for each case; it is posted by hand because build() is not used, so
        // menu_draw never runs.
        MenuData data{};
        ASSERT_EQ(create_menu(&data, win_, &props, &c.items, version_tag(&config_).text), 0);
        post_menu(data.menu);
        // The cursor starts on Beta, and the driver then moves it onto index 2.
        set_current_item(data.menu, data.lists[0].items[1]);
        menu_driver(data.menu, REQ_DOWN_ITEM);
        EXPECT_FALSE(skip_menu_item_down_if_skippable(data.menu));
        EXPECT_EQ(item_index(current_item(data.menu)), c.expected);
        destroy_menu(&data);
    }
}

TEST_F(MenuToolkit, SingleSelectionClearsTheOthers)
{
    build();
    enable_selection();
    // Curses still allows many values here; keeping a single choice is left to the toolkit's flag.
    menu_.multiSelect = false;
    ITEM **items = menu_.lists[0].items;
    go_to(1);
    menu_item_select(&menu_, items[1]);
    go_to(2);
    menu_item_select(&menu_, items[2]);
    EXPECT_FALSE(item_value(items[1]));
    EXPECT_TRUE(item_value(items[2]));
    // The mask and lastSelected follow the curses values.
    EXPECT_EQ(menu_.selectedMask, mask_of({2}));
    EXPECT_EQ(menu_.lastSelected, 2);
    int subRow = submenuProps.subRow;
    // The mark sits in column 2 of row subRow + index: a blank for Alpha and an X for Beta.
    EXPECT_EQ(text(subRow + 1, 2, 1), " ");
    EXPECT_EQ(text(subRow + 2, 2, 1), "X");
    // Selecting the selected item again only clears it.
    menu_item_select(&menu_, items[2]);
    EXPECT_FALSE(item_value(items[2]));
    EXPECT_TRUE(selection_mask_empty(menu_.selectedMask));
    EXPECT_EQ(text(subRow + 2, 2, 1), " ");
}

TEST_F(MenuToolkit, MultiSelectionKeepsEveryChoiceAndRedrawRestoresIt)
{
    build();
    enable_selection();
    ITEM **items = menu_.lists[0].items;
    go_to(1);
    menu_item_select(&menu_, items[1]);
    go_to(4);
    menu_item_select(&menu_, items[4]);
    // In multi-selection both choices stay set together.
    EXPECT_EQ(menu_.selectedMask, mask_of({1, 4}));
    // Unposting loses the curses values; menu_draw puts them back from the mask.
    unpost_menu(menu_.menu);
    // Values are cleared by hand so that only the mask can bring them back.
    set_item_value(items[1], false);
    set_item_value(items[4], false);
    werase(win_);
    menu_draw(&menu_);
    EXPECT_TRUE(item_value(items[1]));
    EXPECT_TRUE(item_value(items[4]));
    // The mark for item 4 is drawn again on row subRow + 4.
    EXPECT_EQ(text(submenuProps.subRow + 4, 2, 1), "X");
}

// Index 64 lies past the first 64 indices of the mask, so it must not share a bit with index 0.
TEST_F(MenuToolkit, ItemSixtyFourKeepsItsOwnSelection)
{
    // A full item file (65 entries) and the table items after it.
    static std::vector<std::string> names;
    // ops holds c_str() pointers into names, so names is filled completely first; growing it
    // afterwards could move its strings.
    static std::vector<const char *> ops, descs;
    names.clear();
    for (int i = 0; i < ITEM_FILE_ROWS; ++i)
        names.push_back("Item " + std::to_string(i));
    for (const char *tail : {" ", "<HELP>", "<DONE>"})
        names.push_back(tail);
    ops.clear();
    descs.clear();
    for (const std::string &name : names) {
        ops.push_back(name.c_str());
        descs.push_back("d");
    }
    ops.push_back(nullptr);
    descs.push_back(nullptr);
    // The last field is the item count: 65 file rows, the three tail items and the null entry.
    static const MenuProperties props = {"Long", "", 18, 80, 5, 4, ITEM_FILE_ROWS + 4};
    MenuItems items = {ITEM_FILE_ROWS + 4, "", ops.data(), descs.data()};
    build(props, items);
    enable_selection();
    ITEM **list = menu_.lists[0].items;
    set_current_item(menu_.menu, list[64]);
    // Item 64 is made current before it is selected, as the loop would do.
    menu_item_select(&menu_, list[64]);
    EXPECT_EQ(menu_.selectedMask, mask_of({64}));
    EXPECT_EQ(menu_.lastSelected, 64);
    set_current_item(menu_.menu, list[0]);
    menu_item_select(&menu_, list[0]);
    EXPECT_EQ(menu_.selectedMask, mask_of({0, 64}));

    // Redrawing from the mask gives back both items and nothing else.
    unpost_menu(menu_.menu);
    // Each loop stops at the null entry that ends the list.
    for (int i = 0; list[i] != nullptr; ++i)
        set_item_value(list[i], false);
    menu_draw(&menu_);
    for (int i = 0; list[i] != nullptr; ++i)
        EXPECT_EQ(item_value(list[i]), i == 0 || i == 64) << i;

    // Clearing item 0 leaves item 64 selected.
    set_current_item(menu_.menu, list[0]);
    // Clearing item 0 must not touch the bit for item 64.
    menu_item_select(&menu_, list[0]);
    EXPECT_EQ(menu_.selectedMask, mask_of({64}));
    EXPECT_TRUE(item_value(list[64]));
}

TEST_F(MenuToolkit, ATableWithMoreItemsThanTheMaskHoldsIsRefused)
{
    static std::vector<std::string> names;
    static std::vector<const char *> ops, descs;
    names.clear();
    // That is MENU_SELECTION_ITEMS + 1 items, one more than the mask can hold.
    for (int i = 0; i <= MENU_SELECTION_ITEMS; ++i)
        names.push_back("Item " + std::to_string(i));
    ops.clear();
    descs.clear();
    for (const std::string &name : names) {
        ops.push_back(name.c_str());
        descs.push_back("d");
    }
    ops.push_back(nullptr);
    descs.push_back(nullptr);
    // The count includes the null entry, as in the other tables.
    MenuItems items = {static_cast<int32_t>(ops.size()), "", ops.data(), descs.data()};
    // Only the window is set, so the error has somewhere to be printed; create_menu is not called.
    menu_.win = win_;
    EXPECT_EQ(add_menu_items(&menu_, 0, &items), -1);
    // A refused table leaves the slot empty, so nothing is left half-built.
    EXPECT_EQ(menu_.lists[0].items, nullptr);
    EXPECT_EQ(text(MESSAGE_ROW, 1, 26), "ERROR: Too many menu items");
}

TEST_F(MenuToolkit, SelectableOptionFollowsTheFlag)
{
    build();
    ITEM *beta = menu_.lists[0].items[2];
    menu_set_item_select(&menu_, 2, false);
    EXPECT_EQ(item_opts(beta) & O_SELECTABLE, 0);
    menu_set_item_select(&menu_, 2, true);
    // Switching back sets O_SELECTABLE again, and it is the only option the item carries.
    EXPECT_EQ(item_opts(beta), O_SELECTABLE);
}

// Indexes past the items, the null entry that ends them included, change no item
// and write nothing outside the list.
TEST_F(MenuToolkit, SelectableOptionOutOfRangeChangesNothing)
{
    build();
    // Greying one item first shows that out-of-range calls change neither state.
    menu_set_item_select(&menu_, 2, false); // one item grey, so both states are seen
    auto options = [&] {
        std::vector<Item_Options> all;
        // Options are collected up to the count or the null entry, whichever comes first: 8 items.
        for (int i = 0; i < menu_.lists[0].count && menu_.lists[0].items[i] != nullptr; ++i)
            all.push_back(item_opts(menu_.lists[0].items[i]));
        return all;
    };
    const std::vector<Item_Options> before = options();
    ASSERT_EQ(before.size(), 8u);
    // 8 is the null entry itself, 9 the count, and the rest lie well past or before the list.
    for (int index : {8, 9, 10, 99, -1, -9}) {
        for (bool selectable : {false, true}) {
            SCOPED_TRACE(std::to_string(index) + (selectable ? " on" : " off"));
            menu_set_item_select(&menu_, index, selectable);
            EXPECT_EQ(options(), before);
            // The null entry must stay in place, or the list would run past its end.
            EXPECT_EQ(menu_.lists[0].items[8], nullptr);
            EXPECT_EQ(menu_.lists[0].count, 9);
        }
    }
}

TEST_F(MenuToolkit, WindowResizeNeedsThirtyByEightyFive)
{
    // The window must have at least 30 rows and at least 85 columns.
    EXPECT_TRUE(should_window_be_resized(win_, 30, 85));
    WINDOW *shortWindow = newwin(29, 85, 0, 0);
    WINDOW *narrowWindow = newwin(30, 84, 0, 0);
    EXPECT_FALSE(should_window_be_resized(shortWindow, 30, 85));
    EXPECT_FALSE(should_window_be_resized(narrowWindow, 30, 85));
    // A null window is never resized.
    EXPECT_FALSE(should_window_be_resized(nullptr, 30, 85));
    delwin(shortWindow);
    delwin(narrowWindow);
}

TEST_F(MenuToolkit, DrawPutsTitleHeadingDescriptionAndVersionInPlace)
{
    build();
    // 17 characters centred in 85 columns: column 34, bold.
    EXPECT_EQ(text(1, 34, 17), "Toolkit Test Menu");
    EXPECT_TRUE(cell(1, 34) & A_BOLD);
    EXPECT_EQ(PAIR_NUMBER(cell(1, 34)), PAIR_CYAN);
    EXPECT_EQ(text(1, 33, 1), " ");
    // The rule under the title runs from column 2 to column 82.
    EXPECT_EQ(cell(2, 2) & A_CHARTEXT, ACS_HLINE & A_CHARTEXT);
    EXPECT_EQ(cell(2, 82) & A_CHARTEXT, ACS_HLINE & A_CHARTEXT);
    EXPECT_EQ(text(3, 3, 7), "Choose:");
    // The list heading starts at row 3, column 3, in magenta.
    EXPECT_EQ(PAIR_NUMBER(cell(3, 3)), PAIR_MAGENTA);
    EXPECT_EQ(text(DESCRIPTION_ROW, 1, 3), "*  "); // the heading item's description
    // The version tag comes from config_ through version_tag.
    EXPECT_EQ(text(MESSAGE_ROW, VERSION_TAG_COL, 10), "v1.3-7.0.1");
    EXPECT_EQ(text(MESSAGE_ROW, VERSION_TAG_COL + 10, 1), " ");
    // The message row lies inside the frame's side lines at columns 0 and 84.
    EXPECT_TRUE(is_vline(MESSAGE_ROW, 0));
    EXPECT_TRUE(is_vline(MESSAGE_ROW, 84));
    // The control message is drawn on stdscr, not in win_, starting with its first character.
    EXPECT_EQ(mvwinch(stdscr, CONTROL_LINE_ROW, 0) & A_CHARTEXT, chtype{'<'});
}

TEST_F(MenuToolkit, TitleRowZeroMeansTheCursorRowAndWidthZeroMeans85)
{
    build();
    wmove(win_, 5, 0);
    print_menu_title(&menu_, 0, 0, 0, "Centre", COLOR_PAIR(PAIR_CYAN));
    // With row 0 the cursor row, 5, is used; with width 0 the title is centred in 85 columns.
    EXPECT_EQ(text(5, 39, 6), "Centre"); // (85 - 6) / 2 = 39
}

TEST_F(MenuToolkit, MessageFormsAndTheVersionTagCoveringLongText)
{
    build();
    print_menu_warning_msg(&menu_, "%d left", 3);
    // The trailing blank shows the rest of the row was cleared.
    EXPECT_EQ(text(MESSAGE_ROW, 1, 16), "WARNING: 3 left ");
    EXPECT_EQ(PAIR_NUMBER(cell(MESSAGE_ROW, 1)), PAIR_YELLOW);
    EXPECT_TRUE(cell(MESSAGE_ROW, 1) & A_BOLD);

    print_menu_msg(&menu_, COLOR_PAIR(PAIR_GREEN), "%s", "done");
    // "done" replaces the longer warning because the row is cleared before each message.
    EXPECT_EQ(text(MESSAGE_ROW, 1, 5), "done ");
    EXPECT_TRUE(cell(MESSAGE_ROW, 1) & A_BOLD);
    EXPECT_EQ(PAIR_NUMBER(cell(MESSAGE_ROW, 1)), PAIR_GREEN);

    // 70 characters with the prefix: the tag covers from the 70th on.
    std::string body(63, 'e');
    print_menu_err_msg(&menu_, "%s", body.c_str());
    EXPECT_EQ(text(MESSAGE_ROW, 1, 7), "ERROR: ");
    EXPECT_EQ(PAIR_NUMBER(cell(MESSAGE_ROW, 1)), PAIR_RED);
    EXPECT_EQ(text(MESSAGE_ROW, 69, 11), "ev1.3-7.0.1");
    // Far longer text stays on its row: the frame below and beside it is intact.
    print_menu_err_msg(&menu_, "%s", std::string(200, 'z').c_str());
    EXPECT_TRUE(is_vline(MESSAGE_ROW, 84));
    EXPECT_EQ(cell(MESSAGE_ROW + 1, 5) & A_CHARTEXT, ACS_HLINE & A_CHARTEXT);

    print_menu_dbg_msg(&menu_, "x=%d", 7);
    EXPECT_EQ(text(MESSAGE_ROW, 1, 11), "DEBUG: x=7 ");
    // Debug messages are drawn without bold.
    EXPECT_FALSE(cell(MESSAGE_ROW, 1) & A_BOLD);

    clear_menu_msg(&menu_);
    EXPECT_EQ(text(MESSAGE_ROW, 1, 20), std::string(20, ' '));
    // Clearing the message row keeps the version tag.
    EXPECT_EQ(text(MESSAGE_ROW, VERSION_TAG_COL, 10), "v1.3-7.0.1");
}

TEST_F(MenuToolkit, NoVersionTagWithoutConfiguration)
{
    build();
    // An empty tag means nothing is printed over the message.
    menu_.versionTag[0] = '\0';
    clear_menu_msg(&menu_);
    print_menu_msg(&menu_, 0, "%s", std::string(80, 'm').c_str());
    // The message then runs through the tag's columns.
    EXPECT_EQ(text(MESSAGE_ROW, VERSION_TAG_COL, 10), std::string(10, 'm'));
    // print_version returns 0 when there is no tag to draw.
    EXPECT_EQ(print_version(&menu_), 0);
}

TEST_F(MenuToolkit, LongDescriptionContinuesOnTheNextRowInsideTheFrame)
{
    build();
    std::string description;
    for (int i = 0; i < 12; ++i)
        description += "word" + std::to_string(i) + "-ab ";
    // With "* " in front, the text is longer than the 83 inner cells of one row, so it has to
    // wrap.
    description += "end"; // 11 * 9 + 10 + 3 characters, over two rows
    print_menu_item_selection_opt(&menu_, DESCRIPTION_ROW, 1, description.c_str());
    // Columns 1 to 83 of two rows are joined, between the frame lines at 0 and 84.
    std::string shown = text(DESCRIPTION_ROW, 1, 83) + text(DESCRIPTION_ROW + 1, 1, 83);
    // The description is shown after a "* " prefix and continues unbroken onto the next row.
    EXPECT_EQ(shown.substr(0, description.size() + 2), "* " + description);
    EXPECT_TRUE(is_vline(DESCRIPTION_ROW, 84));
    EXPECT_TRUE(is_vline(DESCRIPTION_ROW + 1, 0));
    EXPECT_TRUE(is_vline(DESCRIPTION_ROW + 1, 84));

    remove_menu_item_selection_description(&menu_, DESCRIPTION_ROW, 1);
    // Removal clears the continuation row too while leaving the frame lines.
    EXPECT_EQ(text(DESCRIPTION_ROW + 1, 1, 83), std::string(83, ' '));
    EXPECT_TRUE(is_vline(DESCRIPTION_ROW + 1, 0));
    EXPECT_TRUE(is_vline(DESCRIPTION_ROW, 84));
}

TEST_F(MenuToolkit, YesNoMarkers)
{
    build();
    menu_info_draw_bool(&menu_, 8, 40, true);
    // "yes" is green; the following blank is part of the drawn field.
    EXPECT_EQ(text(8, 40, 4), "yes ");
    EXPECT_EQ(PAIR_NUMBER(cell(8, 40)), PAIR_GREEN);
    menu_info_draw_bool(&menu_, 8, 40, false);
    // "no " shows the 's' left over from "yes" was cleared.
    EXPECT_EQ(text(8, 40, 3), "no ");
    EXPECT_EQ(PAIR_NUMBER(cell(8, 40)), PAIR_RED);
}

TEST_F(MenuToolkit, ScrollMarkerFollowsTheVisibleRange)
{
    static std::vector<std::string> names;
    static std::vector<const char *> ops, descs;
    names.clear();
    ops.clear();
    descs.clear();
    for (int i = 0; i < 30; ++i)
        names.push_back("Entry " + std::to_string(i));
    for (const std::string &name : names) {
        ops.push_back(name.c_str());
        descs.push_back("d");
    }
    ops.push_back(nullptr);
    descs.push_back(nullptr);
    // The 18 is the number of visible rows, and the last field counts 30 items plus the null
    // entry.
    static const MenuProperties props = {"Scroll", "", 18, 80, 5, 4, 31};
    MenuItems items = {31, "", ops.data(), descs.data()};
    build(props, items); // 18 rows visible, 30 items
    // The marker is drawn at row 25, column 77.
    EXPECT_EQ(text(25, 77, 6), " DOWN ");
    EXPECT_EQ(PAIR_NUMBER(cell(25, 77)), PAIR_BLACK_ON_WHITE);
    EXPECT_TRUE(cell(25, 77) & A_BOLD);
    for (int i = 0; i < 20; ++i) {
        menu_driver(menu_.menu, REQ_DOWN_ITEM);
        // Each move is reported with the current index so the visible range follows the cursor.
        menu_scroll_update_selections(&menu_, current());
    }
    // After 20 moves the cursor is on item 20, and the range [3, 21) still spans 18 rows.
    EXPECT_EQ(menu_.scrollTop, 3);
    EXPECT_EQ(menu_.scrollBottom, 21);
    EXPECT_EQ(text(25, 77, 6), " MORE ");
    for (int i = 0; i < 9; ++i) {
        menu_driver(menu_.menu, REQ_DOWN_ITEM);
        menu_scroll_update_selections(&menu_, current());
    }
    // Nine more moves reach item 29, the last one, so only UP is left.
    EXPECT_EQ(text(25, 77, 6), "  UP  ");
}

TEST_F(MenuToolkit, HiddenMarksAreNotDrawnButStillErased)
{
    build();
    menu_.hideMarks = true;
    ITEM *alpha = menu_.lists[0].items[1];
    int row = submenuProps.subRow + 1;
    // A 'Z' is put in the mark cell first to tell whether either call writes there.
    mvwaddch(win_, row, 2, 'Z');
    add_menu_item_selection_mark(&menu_, alpha);
    EXPECT_EQ(text(row, 2, 1), "Z");
    delete_menu_item_selection_mark(&menu_, alpha);
    EXPECT_EQ(text(row, 2, 1), " ");
}

TEST_F(MenuToolkit, LoopEndsOnDoneWithoutCallingHooks)
{
    build();
    set_menu_hook(menu_.menu, count_menu_hook);
    set_item_hook(menu_.lists[0].items[7], count_item_hook);
    go_to(7);
    push_keys({'\n'});
    // Enter on "<DONE>" leaves the loop before any hook runs.
    menu_loop(&menu_);
    EXPECT_EQ(menuHookCalls, 0);
    EXPECT_EQ(itemHookCalls, 0);
}

TEST_F(MenuToolkit, LoopMovesSkippingAndCallsTheArrivingItemsHook)
{
    build();
    // The draw hook is set here, but this test does not check its count.
    menu_.draw = count_draw_hook;
    set_item_hook(menu_.lists[0].items[4], count_item_hook);
    go_to(2);
    // Down skips the separator onto Gamma; Enter on "<HELP>" without a help screen
    // only calls the hooks; then down to "<DONE>".
    push_keys({KEY_DOWN, 'x', KEY_DOWN, '\n', KEY_DOWN, '\n'});
    set_menu_hook(menu_.menu, count_menu_hook);
    menu_loop(&menu_);
    // Only Gamma has an item hook, and the cursor arrives on it once; 'x' changes nothing the test
    // counts.
    EXPECT_EQ(itemHookCalls, 1);
    EXPECT_EQ(menuHookCalls, 1);
    // The loop ends on "<DONE>", and its description is left on the description row.
    EXPECT_EQ(current(), 7);
    EXPECT_EQ(text(DESCRIPTION_ROW, 1, 8), "* Leave.");
}

TEST_F(MenuToolkit, SpaceSelectsOnlyPlainSelectableItems)
{
    build();
    enable_selection();
    set_menu_hook(menu_.menu, count_menu_hook);
    ITEM **items = menu_.lists[0].items;
    // Gamma is greyed before the loop, so Space on it must do nothing.
    menu_set_item_select(&menu_, 4, false); // Gamma greyed
    go_to(1);
    // Space on Alpha selects it; the later presses reach Gamma, "<HELP>" and "<DONE>", which
    // neither select nor call the hook.
    push_keys({' ', KEY_DOWN, KEY_DOWN, ' ', KEY_DOWN, ' ', KEY_DOWN, ' ', '\n'});
    menu_loop(&menu_);
    EXPECT_TRUE(item_value(items[1]));
    EXPECT_FALSE(item_value(items[4]));
    EXPECT_EQ(menu_.selectedMask, mask_of({1}));
    EXPECT_EQ(menuHookCalls, 1); // only the one toggle reached the hook
}

TEST_F(MenuToolkit, EnterTogglesWhenTheMenuTogglesItems)
{
    build();
    enable_selection();
    go_to(2);
    // Enter toggles Beta; three downs each skip a separator or reach "<DONE>", and the final Enter
    // ends the loop.
    push_keys({'\n', KEY_DOWN, KEY_DOWN, KEY_DOWN, '\n'});
    menu_loop(&menu_);
    EXPECT_TRUE(item_value(menu_.lists[0].items[2]));
    EXPECT_EQ(menu_.selectedMask, mask_of({2}));
}

TEST_F(MenuToolkit, ResizeRedrawsThroughTheHookAndCallsTheItemHook)
{
    build();
    menu_.draw = count_draw_hook;
    set_item_hook(menu_.lists[0].items[7], count_item_hook);
    go_to(7);
    // KEY_RESIZE redraws through menu_.draw and calls the current item's hook; the Enter on
    // "<DONE>" then leaves without calling it again.
    push_keys({KEY_RESIZE, '\n'});
    menu_loop(&menu_);
    EXPECT_EQ(drawHookCalls, 1);
    EXPECT_EQ(itemHookCalls, 1);
}

} // namespace
