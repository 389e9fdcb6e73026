// Which line a scroll window or help screen shows first after a key: by line, by
// page, to either end, never past the ends; and which keys leave instead.
#include "toolkit/help_menu.h"
#include "toolkit/scroll_window.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace
{

struct KeyCase {
    const char *name;
    int key;
    int top;
    int lastTop;
    int pageRows;
    int newTop;
};

// 20,000 lines in pages of 24: the last page starts at line 19,976.
const KeyCase scrollCases[] = {
    {"Down", KEY_DOWN, 0, 19976, 24, 1},
    {"Down at the end", KEY_DOWN, 19976, 19976, 24, 19976},
    {"Up", KEY_UP, 10, 19976, 24, 9},
    {"Up at the start", KEY_UP, 0, 19976, 24, 0},
    {"PgDn", KEY_NPAGE, 0, 19976, 24, 24},
    {"PgDn near the end stops at the last page", KEY_NPAGE, 19960, 19976, 24, 19976},
    {"PgUp", KEY_PPAGE, 48, 19976, 24, 24},
    {"PgUp near the start stops at the first line", KEY_PPAGE, 5, 19976, 24, 0},
    {"End", KEY_END, 3, 19976, 24, 19976},
    {"Home", KEY_HOME, 19976, 19976, 24, 0},
    {"PgDn in a help page of 22", KEY_NPAGE, 0, 100, HELP_PAGE_ROWS, 22},
    {"PgDn when everything fits", KEY_NPAGE, 0, 0, 24, 0},
    {"End when everything fits", KEY_END, 0, 0, 24, 0},
};

TEST(ScrollKeys, MoveByLineByPageAndToEitherEnd)
{
    for (const KeyCase &c : scrollCases) {
        SCOPED_TRACE(c.name);
        int top = -1;
        EXPECT_TRUE(scroll_top_after_key(c.key, c.top, c.lastTop, c.pageRows, &top));
        EXPECT_EQ(top, c.newTop);
    }
}

// Every other key leaves the window, as before the paging keys came.
TEST(ScrollKeys, OtherKeysLeaveAndKeepTheTop)
{
    for (int key : {int{'\n'}, int{' '}, int{'q'}, KEY_RIGHT, KEY_LEFT, KEY_F(1), 27}) {
        SCOPED_TRACE(key);
        int top = 7;
        EXPECT_FALSE(scroll_top_after_key(key, 7, 100, 24, &top));
        EXPECT_EQ(top, 7);
    }
}

} // namespace
