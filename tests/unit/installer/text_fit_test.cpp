// Fitting a text or a path into a number of screen cells.
#include "toolkit/text_fit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{

// Cells are counted as a UTF-8 terminal shows them, as orim_ui runs.
class TextFit : public ::testing::Test
{
protected:
    // The current locale is copied before switching, because a later setlocale call may overwrite
    // the string it returned; TearDown puts it back.
    void SetUp() override
    {
        const char *current = setlocale(LC_ALL, nullptr);
        saved_ = current != nullptr ? current : "C";
        // Cell counts depend on a UTF-8 locale, so the test is skipped when C.UTF-8 is missing.
        if (setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "no C.UTF-8 locale";
    }
    void TearDown() override { setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// One input text with its room in cells, the expected output, and the cells that output uses.
struct FitCase {
    const char *name;
    std::string text;
    int cells;
    std::string shown;
    int used;
};

TEST_F(TextFit, TextIsCutAtTheLastWholeCharacterThatFits)
{
    // A wide character takes two cells and is never split, and control bytes and broken UTF-8 are
    // shown as '?', each taking one cell.
    const FitCase cases[] = {
        {"fits", "Vela X300", 20, "Vela X300", 9},
        {"exactly the room", "abcdef", 6, "abcdef", 6},
        {"cut at the border", "abcdefgh", 5, "abcde", 5},
        {"no room", "abc", 0, "", 0},
        {"negative room", "abc", -4, "", 0},
        {"empty", "", 10, "", 0},
        {"two-byte letters count one cell", "\u03a9\u03a9\u03a9x", 3, "\u03a9\u03a9\u03a9", 3},
        {"wide character counts two", "a\u4e2d\u4e2d", 5, "a\u4e2d\u4e2d", 5},
        {"wide character half over the border is left out", "a\u4e2d\u4e2d", 4, "a\u4e2d", 3},
        {"control bytes become one '?' each", "GPU\x01\x1b[31m", 20, "GPU??[31m", 9},
        {"delete and tab are control bytes too", "a\x7f\tb", 10, "a??b", 4},
        {"line end inside the text", "a\nb", 10, "a?b", 3},
        {"stray byte",
         "a\xff"
         "b",
         10, "a?b", 3},
        {"broken sequence: its lead only",
         "a\xc3"
         "b",
         10, "a?b", 3},
        {"C1 control as UTF-8", "a\u0085b", 10, "a?b", 3},
        {"overlong encoding",
         "a\xc0\xaf"
         "b",
         10, "a??b", 4},
        {"surrogate half",
         "a\xed\xa0\x80"
         "b",
         10, "a?b", 3},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        char out[64];
        int used = fit_text_to_cells(c.text.c_str(), c.cells, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown);
        EXPECT_EQ(used, c.used);
        // The returned count always matches a recount of the output.
        EXPECT_EQ(text_cells(out), used);
    }
}

TEST_F(TextFit, CellsOfAWholeText)
{
    EXPECT_EQ(text_cells(nullptr), 0);
    EXPECT_EQ(text_cells(""), 0);
    EXPECT_EQ(text_cells("abc"), 3);
    // A wide character counts 2 and the Greek letter 1, giving 3.
    EXPECT_EQ(text_cells("\u4e2d\u03a9"), 3);
    // Each control byte counts as one cell, as the '?' it turns into does.
    EXPECT_EQ(text_cells("\x01\x02"), 2);
}

TEST_F(TextFit, SmallOutputBufferEndsOnAWholeCharacter)
{
    // Five bytes hold "a", one three-byte character and the terminator, so the second wide
    // character is dropped rather than cut.
    char out[5];
    EXPECT_EQ(fit_text_to_cells("a\u4e2d\u4e2d", 10, out, sizeof out), 3);
    EXPECT_EQ(std::string(out), "a\u4e2d");
    // The '#' proves that a one-byte buffer still gets its terminator.
    char tiny[1] = {'#'};
    EXPECT_EQ(fit_text_to_cells("abc", 10, tiny, sizeof tiny), 0);
    EXPECT_EQ(tiny[0], '\0');
}

TEST_F(TextFit, ConsumedCountsTheSourceBytesTaken)
{
    char out[32];
    // consumed starts at 99 to show that the call writes it.
    size_t consumed = 99;
    // Four cells take a, b, the '?' for the control byte and the letter.
    fit_text_to_cells("ab\x01\u03a9xyz", 4, out, sizeof out, &consumed);
    EXPECT_EQ(std::string(out), "ab?\u03a9");
    EXPECT_EQ(consumed, 5u); // a, b, the control byte, two bytes of the letter
}

TEST_F(TextFit, PathLongerThanItsRoomKeepsItsEndAfterDots)
{
    std::string folder(150, 'k');
    std::string longPath = "/tmp/" + folder + "/deps_list.txt";
    const FitCase cases[] = {
        {"fits", "/opt/kit/deps_list.txt", 30, "/opt/kit/deps_list.txt", 22},
        {"exactly the room", "/opt/kit", 8, "/opt/kit", 8},
        {"one cell too long", "/opt/kit/", 8, ".../kit/", 8},
        {"long folder keeps the file name", longPath, 40,
         "..." + longPath.substr(longPath.size() - 37), 40},
        {"file name longer than the room", "/a/very_long_file_name.txt", 12, "..._name.txt", 12},
        {"wide characters in the tail", "/data/\u4e2d\u4e2d\u4e2d/f", 8, "...\u4e2d/f", 7},
        {"wide character that cannot be half shown", "/x/\u4e2d\u4e2d", 6, "...\u4e2d", 5},
        {"control bytes in the path", "/tmp/\x01\x02/logs/deps", 14, "...?/logs/deps", 14},
        {"only the dots fit", "/opt/kit", 3, "...", 3},
        {"fewer cells than the dots", "/opt/kit", 2, "..", 2},
        {"no room", "/opt/kit", 0, "", 0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        char out[ROW_TEXT_SIZE];
        int used = fit_path_to_cells(c.text.c_str(), c.cells, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown);
        EXPECT_EQ(used, c.used);
        // At most the room is used; a wide character can leave one cell empty, and a negative room
        // counts as 0.
        EXPECT_LE(text_cells(out), c.cells > 0 ? c.cells : 0);
    }
}

TEST_F(TextFit, TextLongerThanItsRoomEndsInDots)
{
    const FitCase cases[] = {
        {"fits", "gfx1210 : Vela X300", 30, "gfx1210 : Vela X300", 19},
        {"exactly the room", "gfx1210", 7, "gfx1210", 7},
        {"one cell too long", "gfx1210,", 7, "gfx1...", 7},
        {"control bytes count one cell each", "Vela\x1b[1m\x01\x02 X300 board", 12, "Vela?[1m?...",
         12},
        {"a wide character that cannot be half shown", "ab\u4e2d\u4e2dcd", 7, "ab\u4e2d...", 7},
        {"only the dots fit", "gfx1210", 3, "...", 3},
        {"fewer cells than the dots", "gfx1210", 2, "..", 2},
        {"no room", "gfx1210", 0, "", 0},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        char out[ROW_TEXT_SIZE];
        int used = fit_text_marked_to_cells(c.text.c_str(), c.cells, out, sizeof out);
        EXPECT_EQ(std::string(out), c.shown);
        EXPECT_EQ(used, c.used);
        // As with paths, the output never takes more cells than its room.
        EXPECT_LE(text_cells(out), c.cells > 0 ? c.cells : 0);
    }
}

} // namespace
