// Help markup, paging rules, row fitting and the line array of the help screens
// and scroll windows.
#include "toolkit/help_menu.h"
#include "toolkit/scroll_window.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// One markup case: the raw line, the heading level help_line_level must find in it (0 for plain
// text), and the text help_line_body must return once the tag is dropped.
struct TagCase {
    const char *line;
    int level;
    const char *body;
};

TEST(HelpMarkup, OnlyExactTagsAtTheStartOfALineCount)
{
    // A tag counts only as exactly "[H", a digit from 1 to 3 and "]" as the line's first four
    // characters. Lower case, a leading blank or tab, another digit, a missing or padded bracket,
    // or a tag later in the line each leave the level at 0 and the body equal to the whole line.
    const TagCase cases[] = {
        {"[H1]Orim Options Help\n", 1, "Orim Options Help\n"},
        {"[H2]Install Orim", 2, "Install Orim"},
        {"[H3]", 3, ""},
        {"[h2]lower case tag", 0, "[h2]lower case tag"},
        {" [H2]indented tag", 0, " [H2]indented tag"},
        {"\t[H1]tab before the tag", 0, "\t[H1]tab before the tag"},
        {"[H4]no such level", 0, "[H4]no such level"},
        {"[H0]no such level", 0, "[H0]no such level"},
        {"[H2", 0, "[H2"},
        {"[H2 ]", 0, "[H2 ]"},
        {"plain text [H1]", 0, "plain text [H1]"},
        {"", 0, ""},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(help_line_level(c.line), c.level);
        EXPECT_STREQ(help_line_body(c.line), c.body);
    }
    // A null line is treated like an empty one: level 0 and an empty body.
    EXPECT_EQ(help_line_level(nullptr), 0);
    EXPECT_STREQ(help_line_body(nullptr), "");

    // A line that ends inside a tag is looked at no further than its end (the
    // sanitizer build sees any byte read past the exact-size buffer).
    for (const char *text : {"[H", "[H2"}) {
        SCOPED_TRACE(text);
        size_t size = strlen(text) + 1;
        char *line = static_cast<char *>(malloc(size));
        ASSERT_NE(line, nullptr);
        memcpy(line, text, size);
        EXPECT_EQ(help_line_level(line), 0);
        EXPECT_STREQ(help_line_body(line), text);
        free(line);
    }
}

TEST(HelpMarkup, LevelsMapToBoldColourPairs)
{
    EXPECT_EQ(help_line_attributes(0), static_cast<chtype>(A_NORMAL));
    EXPECT_EQ(help_line_attributes(1), A_BOLD | COLOR_PAIR(2));
    EXPECT_EQ(help_line_attributes(2), A_BOLD | COLOR_PAIR(6));
    EXPECT_EQ(help_line_attributes(3), A_BOLD | COLOR_PAIR(7));
}

TEST(HelpMarkup, MissingFileMessageFitsItsRoomAndMarksACutPath)
{
    const std::string deep = "/srv/" + std::string(80, 'k') + "/orim_help";
    // Worked cases: the whole message is exactly 79 characters, so it fits 79 cells. At 61 cells
    // the hint is dropped, leaving 46. The deep path is 5 + 80 + 10 = 95 characters; the prefix
    // with "..." takes 23 cells and the final "." one, so the last 37 characters of the path
    // remain and the text fills exactly 61.
    const struct {
        const char *name;
        std::string path;
        int cells;
        std::string text;
    } cases[] = {
        {"fits whole", "./UI/orim_menus/orim_help", 79,
         "Failed to open file ./UI/orim_menus/orim_help. Press any key to exit this menu."},
        {"the hint gives way first", "./UI/orim_menus/orim_help", 61,
         "Failed to open file ./UI/orim_menus/orim_help."},
        {"then the path shows its end", deep, 61,
         "Failed to open file ..." + deep.substr(deep.size() - 37) + "."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char out[400];
        help_open_error_text(c.path.c_str(), c.cells, out, sizeof out);
        EXPECT_EQ(std::string(out), c.text);
        // Whatever is dropped, the text never takes more characters than the cells it was given.
        EXPECT_LE(strlen(out), static_cast<size_t>(c.cells));
    }
}

// One paging case: a text of `lines` lines shown `pageRows` at a time, the index of the line at
// the top, and the marker expected there.
struct PageCase {
    int lines;
    int pageRows;
    int top;
    ScrollMarker marker;
};

TEST(ScrollPaging, MarkerFollowsTopAndEnd)
{
    // By these cases a help page holds 22 rows and a scroll window 24; one line more than a page
    // gives a last top of 1 and a Down marker. A top above 0 adds Up, a top below the last top
    // adds Down, so 30 help lines at top 4 (last top 8) show both.
    const PageCase cases[] = {
        {0, HELP_PAGE_ROWS, 0, ScrollMarker::None},
        {22, HELP_PAGE_ROWS, 0, ScrollMarker::None},
        {23, HELP_PAGE_ROWS, 0, ScrollMarker::Down},
        {23, HELP_PAGE_ROWS, 1, ScrollMarker::Up},
        {30, HELP_PAGE_ROWS, 4, ScrollMarker::Both},
        {30, HELP_PAGE_ROWS, 8, ScrollMarker::Up},
        {24, SCROLL_WINDOW_PAGE_ROWS, 0, ScrollMarker::None},
        {25, SCROLL_WINDOW_PAGE_ROWS, 0, ScrollMarker::Down},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, top " << c.top);
        EXPECT_EQ(scroll_marker(c.top, scroll_last_top(c.lines, c.pageRows)), c.marker);
    }
    // Each marker text is six characters wide; with no marker there is no text at all, hence the
    // null.
    EXPECT_STREQ(scroll_marker_text(ScrollMarker::Both), " MORE ");
    EXPECT_STREQ(scroll_marker_text(ScrollMarker::Up), "  UP  ");
    EXPECT_STREQ(scroll_marker_text(ScrollMarker::Down), " DOWN ");
    EXPECT_EQ(scroll_marker_text(ScrollMarker::None), nullptr);
}

TEST(ScrollPaging, StepsStopAtBothEnds)
{
    // With 23 lines and 22 rows the top can only be 0 or 1, so each direction is checked at both
    // ends.
    int lastTop = scroll_last_top(23, HELP_PAGE_ROWS);
    ASSERT_EQ(lastTop, 1);
    EXPECT_EQ(scroll_step(0, lastTop, -1), 0);
    EXPECT_EQ(scroll_step(0, lastTop, +1), 1);
    EXPECT_EQ(scroll_step(1, lastTop, +1), 1);
    EXPECT_EQ(scroll_step(1, lastTop, -1), 0);
    // Five lines fit on one page, so the last top is 0 and a step down stays at 0.
    EXPECT_EQ(scroll_step(0, scroll_last_top(5, HELP_PAGE_ROWS), +1), 0);
}

TEST(ScrollPaging, PositionIndicatorOfScrollWindows)
{
    // The position shows only when the text runs past the 24 rows of the first view. The last
    // visible line is the top plus 24, capped at the line count: 26 lines at top 2 give 26, and a
    // 10-line text gives 10.
    EXPECT_FALSE(scroll_window_shows_position(0));
    EXPECT_FALSE(scroll_window_shows_position(24));
    EXPECT_TRUE(scroll_window_shows_position(25)); // line 25 is out of sight at first
    EXPECT_TRUE(scroll_window_shows_position(26));
    EXPECT_EQ(scroll_window_last_visible(26, 0), 24);
    EXPECT_EQ(scroll_window_last_visible(26, 2), 26);
    EXPECT_EQ(scroll_window_last_visible(10, 0), 10);
}

// One fitting case: the input line, the columns available, the text expected in the row, and the
// columns it takes.
struct FitCase {
    const char *line;
    int maxCols;
    const char *shown;
    int cols;
};

TEST(RowFitting, LineEndsTabsControlsAndCuts)
{
    // A trailing "\n" or "\r\n" is dropped. A tab moves to the next multiple of 8 columns, so
    // "a\tb" takes 9, and is cut like any text at the row's end. Any other control byte, and any
    // byte that does not start or finish a valid multibyte sequence, shows as "?". A valid
    // sequence is kept whole and here counts one column, so 1 column keeps only the first of two.
    const FitCase cases[] = {
        {"text\n", 83, "text", 4},
        {"text\r\n", 83, "text", 4},
        {"a\tb\n", 83, "a       b", 9},
        {"\tx", 4, "    ", 4},
        {"bell\a!", 83, "bell?!", 6},
        {"abcdef", 3, "abc", 3},
        {"caf\xc3\xa9 ok", 4, "caf\xc3\xa9", 4},
        {"\xe2\x82\xac\xe2\x82\xac", 1, "\xe2\x82\xac", 1},
        {"broken \xc3(", 83, "broken ?(", 9},
        {"stray \x80 byte", 83, "stray ? byte", 12},
        {"", 83, "", 0},
        {"\n", 83, "", 0},
    };
    char out[64];
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fit_line_to_row(c.line, c.maxCols, out, sizeof out), c.cols);
        EXPECT_STREQ(out, c.shown);
    }
}

// Under the UTF-8 locale the program runs in, a wide character takes two
// columns: a row of them must stop at the border, not run over it.
TEST(RowFitting, WideCharactersCountTwoColumns)
{
    // The string setlocale returns may be overwritten by the next call, so it is copied before the
    // locale changes.
    const char *before = setlocale(LC_CTYPE, nullptr);
    std::string saved = before != nullptr ? before : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale here";
    // Each wide character takes two columns: three of them in 5 columns keep two (4 columns), and
    // "a" followed by one in 2 columns leaves no room for it, so only the "a" (1 column) is kept.
    const FitCase cases[] = {
        {"\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad", 5, "\xe4\xb8\xad\xe4\xb8\xad", 4},
        {"\xe4\xb8\xad\xe4\xb8\xad", 4, "\xe4\xb8\xad\xe4\xb8\xad", 4},
        {"a\xe4\xb8\xad", 2, "a", 1},
        {"e\xcc\x81!", 2, "e\xcc\x81!", 2},              // a combining accent takes no column
        {"C1 \xc2\x85 control", 83, "C1 ? control", 12}, // does not print
        {"caf\xc3\xa9 ok", 4, "caf\xc3\xa9", 4},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.line);
        char out[64];
        EXPECT_EQ(fit_line_to_row(c.line, c.maxCols, out, sizeof out), c.cols);
        EXPECT_STREQ(out, c.shown);
    }
    // Restores the locale for the tests that run after this one in the same process.
    setlocale(LC_CTYPE, saved.c_str());
}

TEST(RowFitting, LongLineIsCutToTheRowAndTheBufferStaysTerminated)
{
    std::string line(500, 'x');
    char row[4 * 85 + 1];
    EXPECT_EQ(fit_line_to_row(line.c_str(), 83, row, sizeof row), 83);
    EXPECT_EQ(strlen(row), 83u);
    // When the buffer is smaller than the row, the buffer limits the copy: 5 bytes hold 4
    // characters and the terminator.
    char tiny[5];
    fit_line_to_row(line.c_str(), 83, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "xxxx");
}

// A stream over a text held in memory.
class TextFile
{
public:
    // fmemopen reads straight from content_'s bytes, so the text is kept as a member for the
    // stream's whole life. A failed open leaves file_ null, which the tests check through get().
    explicit TextFile(const std::string &content) : content_(content)
    {
        file_ = fmemopen(content_.data(), content_.size(), "r");
    }
    // The stream is closed in the destructor body, before content_ and its buffer are destroyed
    // with the members.
    ~TextFile()
    {
        if (file_ != nullptr)
            fclose(file_);
    }
    FILE *get() const { return file_; }

private:
    std::string content_;
    FILE *file_ = nullptr;
};

TEST(TextLinesReader, ReadsEveryLineWholeWithItsLineEnd)
{
    // The 20000-character line must come back as a single entry ending in "\n". The final line
    // counts even without a line end, giving 4 lines.
    std::string longLine(20000, 'y');
    TextFile file("first\n\n" + longLine + "\nlast without line end");
    ASSERT_NE(file.get(), nullptr);
    TextLines lines = {};
    ASSERT_EQ(read_text_lines(file.get(), &lines), TEXT_LINES_OK);
    ASSERT_EQ(lines.count, 4u);
    EXPECT_STREQ(lines.lines[0], "first\n");
    EXPECT_STREQ(lines.lines[1], "\n");
    EXPECT_EQ(std::string(lines.lines[2]), longLine + "\n");
    EXPECT_STREQ(lines.lines[3], "last without line end");
    // Freeing leaves a null array and a zero count rather than a dangling pointer.
    free_text_lines(&lines);
    EXPECT_EQ(lines.lines, nullptr);
    EXPECT_EQ(lines.count, 0u);
}

TEST(TextLinesReader, EmptyFileGivesNoLines)
{
    // /dev/null reads as end of file at once, so the reader must succeed with nothing.
    FILE *file = fopen("/dev/null", "r");
    ASSERT_NE(file, nullptr);
    TextLines lines = {};
    EXPECT_EQ(read_text_lines(file, &lines), TEXT_LINES_OK);
    EXPECT_EQ(lines.count, 0u);
    free_text_lines(&lines);
    fclose(file);
}

// Counts the growths still allowed. The old value is tested before it drops, so with n allowed the
// (n+1)th call fails: with 0 the first fails, with 2 the third.
int growCallsLeft = 0;
void *grow_until_exhausted(void *block, size_t size)
{
    if (growCallsLeft-- <= 0)
        return nullptr;
    return realloc(block, size);
}

// Running out of memory while the array grows frees everything read so far; the
// sanitizer build turns any line left behind into a failure.
TEST(TextLinesReader, OutOfMemoryFreesEverythingReadSoFar)
{
    // With 300 lines, the test expects each of the three runs to reach its failing growth.
    std::string content;
    for (int i = 0; i < 300; ++i)
        content += "line " + std::to_string(i) + "\n";
    for (int grows : {0, 1, 2}) {
        SCOPED_TRACE(grows);
        TextFile file(content);
        ASSERT_NE(file.get(), nullptr);
        growCallsLeft = grows;
        TextLines lines = {};
        EXPECT_EQ(read_text_lines(file.get(), &lines, grow_until_exhausted), TEXT_LINES_NO_MEMORY);
        // After the failure the record is fully reset: null array, zero count and zero capacity.
        EXPECT_EQ(lines.lines, nullptr);
        EXPECT_EQ(lines.count, 0u);
        EXPECT_EQ(lines.capacity, 0u);
    }
}

} // namespace
