// Checks on a typed install path.
#include "scratch.h"
#include "host/install_path.h"
#include "host/package_checks.h"

#include <sys/wait.h>

#include <string>

namespace
{

struct PathCase {
    const char *path;
    bool valid;
};

// Going by the rows, letters, digits, '/', blank, '-', '.' and '_' pass, while shell marks, tab,
// backslash and any byte of 0x80 or above fail. Empty and null paths fail too.
TEST(ValidateInstallPath, AcceptsOnlyLettersDigitsAndTheFewMarks)
{
    const PathCase cases[] = {
        {"/opt", true},
        {"/home/user/my stack-1.0_x", true},
        {"relative/path", true}, // neither absoluteness nor existence is checked
        {"/", true},
        {"", false},
        {nullptr, false},
        {"/opt/$HOME", false},
        {"/opt;rm -rf x", false},
        {"~/stack", false},
        {"/opt/it's", false},
        {"/opt/\"x\"", false},
        {"/opt/`id`", false},
        {"/opt/a\tb", false},
        {"/opt/*", false},
        {"/opt/a\\b", false},
        {"/opt/caf\xc3\xa9", false},
        {"/opt/\x80", false},
        {"/opt/\xff", false},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.path == nullptr ? "(null)" : c.path);
        EXPECT_EQ(validate_install_path(c.path), c.valid);
    }
}

struct ExistsCase {
    const char *name;
    std::string path;
    int expected;
    std::string after; // the caller's buffer afterwards
};

// Trailing blanks are removed in the caller's buffer before stat. A plain file counts as existing,
// and a path of only blanks ends up empty and fails.
TEST(CheckPathExists, StripsTrailingBlanksThenAsksStat)
{
    scratch::Folder folder;
    std::string file = folder.write("plain-file", "x");
    std::string dir = folder.path();
    const ExistsCase cases[] = {
        {"directory with three blanks", dir + "   ", 0, dir},
        {"directory", dir, 0, dir},
        {"plain file", file, 0, file},
        {"missing", dir + "/absent", -1, dir + "/absent"},
        {"missing with blanks", dir + "/absent  ", -1, dir + "/absent"},
        {"inner blank kept", dir + "/a b ", -1, dir + "/a b"},
        {"only blanks", "   ", -1, ""},
    };
    for (const ExistsCase &c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[256];
        // This guarantees the snprintf below copies the whole path, so a cut buffer cannot pass
        // for a result of the function.
        ASSERT_LT(c.path.size(), sizeof buffer);
        snprintf(buffer, sizeof buffer, "%s", c.path.c_str());
        EXPECT_EQ(check_path_exists(buffer, 255), c.expected);
        EXPECT_EQ(std::string(buffer), c.after);
    }
    // The limit cuts before the check: the first characters name the folder.
    std::string cut = dir + "/ignored";
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s", cut.c_str());
    // The limit is applied first: "<dir>/ignored" with limit dir.size() is cut back to "<dir>",
    // which exists, so the result is 0.
    EXPECT_EQ(check_path_exists(buffer, static_cast<int>(dir.size())), 0);
    EXPECT_EQ(std::string(buffer), dir);
    EXPECT_EQ(check_path_exists(nullptr, 10), -1);
}

TEST(IsDirExist, OnlyForAFolderThatOpens)
{
    scratch::Folder folder;
    std::string file = folder.write("plain-file", "x");
    // Returns 1 only for a folder; a plain file, a missing path and null each give 0.
    EXPECT_EQ(is_dir_exist(folder.path().c_str()), 1);
    EXPECT_EQ(is_dir_exist(file.c_str()), 0);
    EXPECT_EQ(is_dir_exist(folder.at("absent").c_str()), 0);
    EXPECT_EQ(is_dir_exist(nullptr), 0);
}

TEST(CheckUrl, HandsTheUrlToTheSpiderAsOneWordAndReturnsTheRawStatus)
{
    scratch::Folder tools;
    std::string record = tools.at("wget-args.txt");
    tools.write("wget",
                scratch::argument_recorder(record) + "case \"$3\" in *down*) exit 8;; esac\n"
                                                     "exit 0\n",
                true);
    scratch::PathFront front(tools.path());

    EXPECT_EQ(check_url("https://example.invalid/kit"), 0);
    EXPECT_EQ(scratch::read_file(record), "[-q]\n[--spider]\n[https://example.invalid/kit]\n");

    int status = check_url("https://example.invalid/down");
    // The result is the raw wait status, not a 0/1 verdict, so a nonzero exit has to be read
    // through WIFEXITED and WEXITSTATUS.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 8) << status;

    // Shell marks in a URL stay inside the one argument.
    std::string marker = tools.at("injected");
    // Run through a shell, the '&', ';' and quotes would split this URL and run touch. The record
    // shows a single argument and no marker file.
    std::string hostile = "https://x.invalid/?a=1&b=2;touch " + marker + " 'q'";
    EXPECT_EQ(check_url(hostile.c_str()), 0);
    EXPECT_EQ(scratch::read_file(record), "[-q]\n[--spider]\n[" + hostile + "]\n");
    EXPECT_FALSE(scratch::exists(marker));

    // A URL of 300 characters and a null URL both give -1.
    EXPECT_EQ(check_url(std::string(300, 'u').c_str()), -1);
    EXPECT_EQ(check_url(nullptr), -1);
}

} // namespace
