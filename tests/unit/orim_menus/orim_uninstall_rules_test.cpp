/*
 * Checks the pure helpers of the Orim uninstall screen. They find the install prefix before the
 * copy folder, build the argument words for the uninstall command, and pick a type letter and the
 * range of rows that show one. They also track which listed copies were removed and fit paths into
 * the widths of the message, the row, the description and the conflict warning. The helpers write
 * into caller buffers sized by header constants, and the tests feed them edge cases such as
 * blanks, control bytes and paths at full length.
 */
#include "screens/orim_uninstall_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct PrefixCase {
    const char *path;
    const char *prefix;
};

TEST(OrimUninstallRules, PrefixIsThePathBeforeTheCopy)
{
    // The prefix ends before the first orim/core- folder, so a second, nested copy is ignored. A
    // copy directly under the root leaves "/" rather than an empty string, and a path without such
    // a folder comes back whole.
    const PrefixCase cases[] = {
        {"/opt/orim/core-7.0.0", "/opt"},
        {"/home/u/st/orim/core-7.0.0", "/home/u/st"},
        {"/home/user/my stack/orim/core-6.4.1", "/home/user/my stack"},
        {"/a/orim/core-1.0/b/orim/core-2.0", "/a"},
        {"/orim/core-7.0.0", "/"},
        {"/srv/odd/place", "/srv/odd/place"},
    };
    for (const PrefixCase &c : cases) {
        SCOPED_TRACE(c.path);
        char prefix[FOUND_PATH_LENGTH];
        orim_uninstall_prefix(c.path, prefix);
        EXPECT_STREQ(prefix, c.prefix);
    }
}

TEST(OrimUninstallRules, WordsKeepAPrefixWithBlanksAsOneWord)
{
    char target[ORIM_TARGET_WORD_LENGTH];
    const char *words[4];
    // words[0] is "target=" followed by the prefix with its blank kept, words[1] and words[2] are
    // fixed, and a null pointer in words[3] ends the list.
    orim_uninstall_words("/home/user/my stack/orim/core-7.0.0", target, words);
    EXPECT_STREQ(words[0], "target=/home/user/my stack");
    EXPECT_STREQ(words[1], "gfx=all");
    EXPECT_STREQ(words[2], "uninstall-orim");
    EXPECT_EQ(words[3], nullptr);
}

TEST(OrimUninstallRules, WordsHoldAWholeLongestPath)
{
    // Builds a path of exactly FOUND_PATH_LENGTH - 1 characters: a slash, FOUND_PATH_LENGTH - 18
    // d's, and the 16-character "/orim/core-7.0.0". The target word must then hold "target=" plus
    // the whole prefix of FOUND_PATH_LENGTH - 17 characters, with nothing cut.
    std::string path(FOUND_PATH_LENGTH - 1 - 16, 'd');
    path = "/" + path.substr(1) + "/orim/core-7.0.0";
    ASSERT_EQ(path.size(), static_cast<size_t>(FOUND_PATH_LENGTH - 1));
    char target[ORIM_TARGET_WORD_LENGTH];
    const char *words[4];
    orim_uninstall_words(path.c_str(), target, words);
    EXPECT_EQ(std::string(words[0]), "target=" + path.substr(0, path.size() - 16));
}

TEST(OrimUninstallRules, TypeLetterPackageBeforeConflictBeforeRunfile)
{
    // In these cases an index that matches the second argument gets P even when it also matches
    // the third. One that matches only the third gets C, and any other index gets R; -1 matches no
    // index.
    EXPECT_EQ(orim_uninstall_type_letter(0, 0, 1), 'P');
    EXPECT_EQ(orim_uninstall_type_letter(1, 0, 1), 'C');
    EXPECT_EQ(orim_uninstall_type_letter(2, 0, 1), 'R');
    EXPECT_EQ(orim_uninstall_type_letter(0, -1, -1), 'R');
    EXPECT_EQ(orim_uninstall_type_letter(3, 3, 3), 'P');
}

struct RangeCase {
    const char *name;
    int top;
    int paths;
    int first;
    int last;
};

TEST(OrimUninstallRules, TypeRangeFollowsTheRowsShown)
{
    const RangeCase cases[] = {
        {"two copies", 0, 2, 0, 1},
        {"thirty copies at the top: 18 rows", 0, 30, 0, 17},
        {"thirty copies scrolled by one", 1, 30, 1, 18},
        {"thirty copies at the bottom", 15, 30, 15, 29},
        {"fifty copies in the middle", 20, 50, 20, 37},
        {"no copies", 0, 0, 0, -1},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The range starts at the top row and stops after 18 rows or at the last path, whichever
        // comes first. Top 15 with 30 paths gives 15 to 29, top 20 with 50 paths gives 20 to 37,
        // and no paths gives the empty range 0 to -1.
        UninstallTypeRange range = orim_uninstall_type_range(c.top, 18, c.paths);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
        // Never more letters than rows, never one past the list.
        EXPECT_LE(range.last - range.first + 1, 18);
        EXPECT_LT(range.last, c.paths);
    }
}

TEST(OrimUninstallRules, RemovingCopiesKeepsEveryEntryReachable)
{
    UninstallCopies copies;
    // The reset lists three copies with none removed. Each call to orim_uninstall_copy_removed
    // returns how many listed copies are not yet removed.
    orim_uninstall_copies_reset(&copies, 3);
    EXPECT_EQ(orim_uninstall_copy_removed(&copies, 0), 2);
    // The list keeps its length: the last entry can still be chosen and removed.
    EXPECT_EQ(copies.listLength, 3);
    EXPECT_TRUE(orim_uninstall_can_remove(&copies, 2));
    EXPECT_EQ(orim_uninstall_copy_removed(&copies, 2), 1);
    // A removed copy cannot be removed again, and counts once.
    EXPECT_FALSE(orim_uninstall_can_remove(&copies, 0));
    EXPECT_EQ(orim_uninstall_copy_removed(&copies, 0), 1);
    EXPECT_EQ(orim_uninstall_copy_removed(&copies, 1), 0);
}

TEST(OrimUninstallRules, OnlyListedIndicesCanBeRemoved)
{
    UninstallCopies copies;
    orim_uninstall_copies_reset(&copies, 2);
    EXPECT_FALSE(orim_uninstall_can_remove(&copies, -1));
    EXPECT_FALSE(orim_uninstall_can_remove(&copies, 2));
    // An index outside the list leaves the count at 2 instead of failing. A reset that asks for
    // more than FOUND_PATH_MAX entries is clamped to FOUND_PATH_MAX.
    EXPECT_EQ(orim_uninstall_copy_removed(&copies, 2), 2);
    orim_uninstall_copies_reset(&copies, FOUND_PATH_MAX + 5);
    EXPECT_EQ(copies.listLength, FOUND_PATH_MAX);
}

TEST(OrimUninstallRules, ChosenMessageEndsBeforeTheVersionTag)
{
    // Columns 1 to 68 hold the message; the tag stands from column 70.
    const std::string fits(57, 'a');
    // "Uninstall: " takes 11 columns, so a 57-character path fills the 68 exactly. This
    // 65-character path does not fit, so the message keeps "Uninstall: ..." (14 columns) and the
    // last 54 characters, which still end with the copy folder.
    const std::string longer = "/t/long-directory-name-number-3-abcdefghijklmnopq/orim/core-7.0.3";
    const struct {
        const char *name;
        std::string path;
        std::string message;
    } cases[] = {
        {"a path that fits stays whole", "/opt/orim/core-7.0.0", "Uninstall: /opt/orim/core-7.0.0"},
        {"exactly the room stays whole", fits, "Uninstall: " + fits},
        {"a longer path keeps its end", longer,
         "Uninstall: ..." + longer.substr(longer.size() - 54)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char out[ORIM_UNINSTALL_MESSAGE_SIZE];
        orim_uninstall_chosen_message(c.path.c_str(), out);
        EXPECT_EQ(std::string(out), c.message);
        EXPECT_LE(std::string(out).size(), 68u);
    }
}

TEST(OrimUninstallRules, ShownPathKeepsItsEndAfterDots)
{
    // The deep path is 121 characters (5 + 100 + 16): too long for a row, but it fits the
    // description width whole. When a path is cut, the result is three dots plus the last cells -
    // 3 characters, so the copy's version folder stays visible. The escape byte shows as one '?'.
    const std::string deep = "/srv/" + std::string(100, 'd') + "/orim/core-6.4.2";
    const struct {
        const char *name;
        std::string path;
        int cells;
        std::string shown;
    } cases[] = {
        {"a row that fits", "/opt/orim/core-7.0.0", ORIM_UNINSTALL_ROW_CELLS,
         "/opt/orim/core-7.0.0"},
        {"a long row shows the copy's folder", deep, ORIM_UNINSTALL_ROW_CELLS,
         "..." + deep.substr(deep.size() - (ORIM_UNINSTALL_ROW_CELLS - 3))},
        {"the description takes two rows", deep, ORIM_UNINSTALL_DESCRIPTION_CELLS, deep},
        {"the conflict warning", deep, ORIM_CONFLICT_PATH_CELLS,
         "..." + deep.substr(deep.size() - 27)},
        {"a control byte is one cell", "/t/\x1b[2J/orim/core-7.0.0", ORIM_UNINSTALL_ROW_CELLS,
         "/t/?[2J/orim/core-7.0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char out[ORIM_UNINSTALL_SHOWN_SIZE];
        orim_uninstall_shown_path(c.path.c_str(), c.cells, out);
        EXPECT_EQ(std::string(out), c.shown);
    }
}

} // namespace
