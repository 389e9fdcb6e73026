// The terminal-size notice broken into rows that fit the terminal, the check that
// a terminal can place the cursor, and where a scroll window's heading stands.
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> rows_of(const char *text, int width)
{
    static WrappedText wrapped;
    wrap_text(text, width, &wrapped);
    std::vector<std::string> rows;
    for (int i = 0; i < wrapped.count; ++i)
        rows.emplace_back(wrapped.rows[i]);
    return rows;
}

struct WrapCase {
    const char *text;
    int width;
    std::vector<std::string> rows;
};

TEST(TextWrapping, BreaksAtBlanksAndCutsOnlyWordsLongerThanARow)
{
    const WrapCase cases[] = {
        {"short text", 40, {"short text"}},
        {"exactly ten", 11, {"exactly ten"}},
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 8, {"one two", "three"}},
        {"one two three", 3, {"one", "two", "thr", "ee"}},
        {"  leading   and   inner blanks  ", 9, {"leading", "and", "inner", "blanks"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 10, {}},
        {"   ", 10, {}},
        {"anything", 0, {}},
    };
    for (const WrapCase &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.width));
        EXPECT_EQ(rows_of(c.text, c.width), c.rows);
    }
}

TEST(TextWrapping, RowsPastTheLimitAreDropped)
{
    std::string many;
    for (int i = 0; i < NOTICE_MAX_ROWS + 5; ++i)
        many += "w ";
    std::vector<std::string> rows = rows_of(many.c_str(), 1);
    ASSERT_EQ(rows.size(), static_cast<size_t>(NOTICE_MAX_ROWS));
    EXPECT_EQ(rows.back(), "w");
}

// The notice must be read whole on the usual 80 by 24 terminal and on one as
// small as 40 by 10; one column is kept free at the right.
TEST(TerminalSizeNotice, WholeAtEightyAndFortyColumns)
{
    struct NoticeCase {
        int rows;
        int cols;
        std::vector<std::string> shown;
    };
    const NoticeCase cases[] = {
        {24,
         80,
         {"Terminal is 24 rows by 80 columns; orim_ui needs 36 by 89. Resize it, or press",
          "F1 to exit."}},
        {10,
         40,
         {"Terminal is 10 rows by 40 columns;", "orim_ui needs 36 by 89. Resize it, or",
          "press F1 to exit."}},
    };
    for (const NoticeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
        char notice[NOTICE_ROW_LENGTH];
        format_terminal_size_notice(notice, sizeof notice, c.rows, c.cols);
        EXPECT_EQ(rows_of(notice, c.cols - 1), c.shown);
    }
}

TEST(TerminalCapability, CursorAddressingMustBeAUsableString)
{
    EXPECT_TRUE(cursor_addressing_usable("\x1b[%i%p1%d;%p2%dH"));
    EXPECT_FALSE(cursor_addressing_usable(nullptr));
    EXPECT_FALSE(cursor_addressing_usable(""));
    EXPECT_FALSE(cursor_addressing_usable(reinterpret_cast<const char *>(-1)));
}

struct HeadingCase {
    int lineCount;
    int headingCol;
};

// "Total %d" starts at column 1; the heading stays at column 10 until the count
// would reach it, then moves right so one blank stays between them.
TEST(ScrollHeading, KeepsABlankAfterTheTotal)
{
    const HeadingCase cases[] = {{0, 10}, {9, 10}, {99, 10}, {100, 11}, {150, 11}, {12345, 13}};
    for (const HeadingCase &c : cases) {
        SCOPED_TRACE(c.lineCount);
        std::string total = "Total " + std::to_string(c.lineCount);
        EXPECT_EQ(scroll_heading_col(static_cast<int>(total.size())), c.headingCol);
    }
}

} // namespace
