// Text helpers that fit values into screen columns, and shell quoting.
#include "host/shell_quote.h"
#include "host/text_helpers.h"
#include "scratch.h"

#include <cstdio>
#include <string>

namespace
{

// One field_trim call: the value, the column width, and the exact text the destination must then
// hold.
struct TrimCase {
    const char *source;
    int width;
    const char *shown;
};

TEST(FieldTrim, KeepsAShortValueAndEndsEveryCutOneInDots)
{
    const std::string longest(400, 'p');
    // A value longer than width minus 3 keeps width minus 3 bytes plus "...": at width 10,
    // "abcdefg" (7) stays and "abcdefgh" (8) becomes 7 letters and dots. In the last case, width 9
    // allows 6 bytes, but the sixth is the second byte of the two-byte omega, so the cut falls
    // back to the 5 bytes of "/opt/".
    const TrimCase cases[] = {
        {"abcdefg", 10, "abcdefg"},
        {"abcdefgh", 10, "abcdefg..."},
        {"ab cdefghijkl", 10, "ab cdef..."}, // a blank in the value does not hide the cut
        {"abcdef", 10, "abcdef"},
        {"", 10, ""},
        {"/opt", 17, "/opt"},
        {"/opt/orim/stack", 17, "/opt/orim/stac..."},
        {"/opt/orim/stac", 17, "/opt/orim/stac"},
        {"/home/user/my stack-1.0", 17, "/home/user/my ..."},
        {"core,libs,tools,samples", 17, "core,libs,tool..."},
        {"core libs,tools,samples", 17, "core libs,tool..."},
        {"abc", 3, "..."},
        {"", 0, ""},
        {"/opt/\u03a9x", 9, "/opt/..."}, // never ends inside a UTF-8 sequence
    };
    for (const TrimCase &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " @" + std::to_string(c.width));
        char destination[256];
        // The '#' fill makes any byte that field_trim leaves unwritten show up.
        memset(destination, '#', sizeof destination);
        field_trim(c.source, destination, c.width);
        EXPECT_STREQ(destination, c.shown);
        // The whole destination is cleared first.
        EXPECT_EQ(destination[255], '\0');
    }
    // Longer than the destination: cut, and marked all the same.
    char destination[256];
    // The 256-byte destination caps the text at 255 characters: 400 letters at width 300 keep 252
    // plus "...", while exactly 255 letters fit whole.
    field_trim(longest.c_str(), destination, 300);
    EXPECT_EQ(std::string(destination), std::string(252, 'p') + "...");
    field_trim(std::string(255, 'q').c_str(), destination, 300);
    EXPECT_EQ(std::string(destination), std::string(255, 'q'));
}

// The count stops at the first blank, at the width, or at 255; a null pointer or a leading blank
// gives 0.
TEST(GetFieldLength, CountsUpToTheFirstBlankOrTheWidth)
{
    EXPECT_EQ(get_field_length("abc def", 10), 3);
    EXPECT_EQ(get_field_length("abcdef", 4), 4);
    EXPECT_EQ(get_field_length(" abc", 10), 0);
    EXPECT_EQ(get_field_length("", 10), 0);
    EXPECT_EQ(get_field_length(std::string(400, 'a').c_str(), 1000), 255);
    EXPECT_EQ(get_field_length(nullptr, 10), 0);
}

struct EndSpaceCase {
    const char *name;
    std::string text;
    int max;
    std::string kept;
};

// The text is cut to max characters first, then the blanks at its end go: 95 letters and 25 blanks
// at max 100 keep 95 letters.
TEST(RemoveEndSpaces, KeepsAtMostMaxCharactersWithoutTrailingBlanks)
{
    std::string long_text(120, 'a');
    std::string blanks_at_cut = std::string(95, 'a') + std::string(25, ' ');
    const EndSpaceCase cases[] = {
        {"three blanks", "abc   ", 100, "abc"},
        {"inner blank stays", "a b", 100, "a b"},
        {"only blanks", "    ", 100, ""},
        {"empty", "", 100, ""},
        {"long text cut at the limit", long_text, 100, std::string(100, 'a')},
        {"cut that ends in blanks", blanks_at_cut, 100, std::string(95, 'a')},
        {"limit zero", "abc", 0, ""},
    };
    for (const EndSpaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[200];
        // remove_end_spaces writes into its argument, so each text is copied into a writable
        // buffer large enough for the 120-character cases.
        snprintf(buffer, sizeof buffer, "%s", c.text.c_str());
        remove_end_spaces(buffer, c.max);
        EXPECT_EQ(std::string(buffer), c.kept);
    }
}

TEST(ClearStr, ZeroesOnlyTheTextsOwnCharacters)
{
    // The bytes after the first NUL must survive, since clear_str stops there.
    char buffer[8] = {'a', 'b', 'c', '\0', 'x', 'y', 'z', '\0'};
    EXPECT_EQ(clear_str(buffer), 0);
    const char expected[8] = {'\0', '\0', '\0', '\0', 'x', 'y', 'z', '\0'};
    EXPECT_EQ(memcmp(buffer, expected, sizeof buffer), 0);
    EXPECT_EQ(clear_str(nullptr), -1);
}

TEST(SmallHelpers, BlanksSlashesHeightsAndCounts)
{
    EXPECT_EQ(is_field_empty(""), 1);
    EXPECT_EQ(is_field_empty("   "), 1);
    EXPECT_EQ(is_field_empty("  x "), 0);
    EXPECT_EQ(is_field_empty("\t"), 0);

    char path[] = "/opt/orim/core-7.0";
    remove_slash(path);
    EXPECT_STREQ(path, "-opt-orim-core-7.0");

    // The four heights fit rows = ceil(length / width) + 1 with width 0 taken as 1, so "abc" needs
    // 3 rows plus 1.
    EXPECT_EQ(calculate_text_height("", 10), 1);
    EXPECT_EQ(calculate_text_height("abcdefghij", 10), 2);
    EXPECT_EQ(calculate_text_height("abcdefghijk", 10), 3);
    EXPECT_EQ(calculate_text_height("abc", 0), 4); // one column at least

    const char *names[] = {"a", "b", "c", nullptr, "d"};
    EXPECT_EQ(get_char_array_size(names), 3);
    EXPECT_EQ(get_char_array_size(nullptr), 0);
}

// The shell reads the quoted word back as the original text.
std::string shell_echo(const std::string &word)
{
    // The word goes into the command as it is, and printf '%s' adds no newline, so the output is
    // exactly what the shell parsed.
    std::string command = "printf '%s' " + word;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "popen failed";
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, got);
    pclose(pipe);
    return text;
}

TEST(QuoteForShell, TheShellReadsBackExactlyTheText)
{
    scratch::Folder folder;
    // Several values run touch on this path if the shell executes any part of them.
    std::string marker = folder.at("broke-out");
    const std::string values[] = {
        "/home/user/my stack",
        "it's",
        "'",
        "a'; touch " + marker + "; echo '",
        "$(touch " + marker + ")",
        "`touch " + marker + "`",
        "back\\slash \"double\"",
        "  leading and trailing  ",
        "",
    };
    for (const std::string &value : values) {
        SCOPED_TRACE(value);
        char quoted[512];
        ASSERT_TRUE(quote_for_shell(value.c_str(), quoted, sizeof quoted));
        EXPECT_EQ(shell_echo(quoted), value);
    }
    EXPECT_FALSE(scratch::exists(marker));

    // Six bytes hold 'abc' and its NUL; "abcd" quoted needs 7, so the call fails and leaves an
    // empty string.
    char small[6];
    EXPECT_TRUE(quote_for_shell("abc", small, sizeof small));
    EXPECT_STREQ(small, "'abc'");
    EXPECT_FALSE(quote_for_shell("abcd", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_FALSE(quote_for_shell("a'", small, sizeof small)); // 'a'\''' needs 8
}

TEST(NeedsShellQuoting, PlainWordsStayAsTheyAre)
{
    // Letters, digits, / . - _ , = : @ % + and the empty string need no quotes; every case in the
    // loop does, non-ASCII bytes included.
    EXPECT_FALSE(needs_shell_quoting("/opt/orim-7.0_x"));
    EXPECT_FALSE(needs_shell_quoting("gfx1100,gfx942"));
    EXPECT_FALSE(needs_shell_quoting("a=b:c@d%e+f"));
    EXPECT_FALSE(needs_shell_quoting(""));
    for (const char *special : {"a b", "a'b", "a\"b", "a$b", "a;b", "a&b", "a|b", "a*b", "a?b",
                                "a~b", "a\\b", "a`b", "a(b", "a<b", "a\tb", "a#b", "caf\xc3\xa9"})
        EXPECT_TRUE(needs_shell_quoting(special)) << special;
}

} // namespace
