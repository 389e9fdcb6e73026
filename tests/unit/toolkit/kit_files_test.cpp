// Kit files as another system or a mistake may leave them: written with "\r\n"
// line ends, or a FIFO or a folder where a file should be. Entries read the same
// as from plain files; anything but a regular file is refused at once, as if it
// were missing.
#include "common/regular_file.h"
#include "scratch.h"
#include "toolkit/menu_data.h"
#include "toolkit/scroll_window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Table = char[ITEM_FILE_ROWS][ITEM_FILE_COLS];

std::vector<std::string> entries(const std::string &path)
{
    static Table table;
    int count = read_file_for_items(path.c_str(), table);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(table[i]);
    return out;
}

struct CrlfCase {
    const char *what;
    std::string content;
    std::vector<std::string> entries;
};

TEST(ItemFileLineEnds, CarriageReturnsBeforeLineEndsAreDropped)
{
    const CrlfCase cases[] = {
        {"two entries",
         "Vela X300 (gfx1210)\r\nAll devices (all)\r\n",
         {"Vela X300 (gfx1210)", "All devices (all)"}},
        {"blank CRLF lines do not count", "\r\na\r\n\r\nb\r\n", {"a", "b"}},
        {"last line without line end", "a\r\nb\r", {"a", "b"}},
        {"77 characters then CRLF",
         std::string(77, 'c') + "\r\nnext\r\n",
         {std::string(77, 'c'), "next"}},
        {"78 characters then CRLF",
         std::string(78, 'd') + "\r\nnext\r\n",
         {std::string(78, 'd'), "next"}},
    };
    scratch::Folder dir;
    for (const CrlfCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(entries(dir.write("items", c.content)), c.entries);
    }
}

TEST(TextLineEnds, CrlfLinesAreStoredWithAPlainLineEnd)
{
    scratch::Folder dir;
    std::string path = dir.write("list", "libdrm2\r\ncmake\nlast\r");
    FILE *file = fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    TextLines lines = {};
    ASSERT_EQ(read_text_lines(file, &lines), TEXT_LINES_OK);
    fclose(file);
    ASSERT_EQ(lines.count, 3u);
    EXPECT_STREQ(lines.lines[0], "libdrm2\n");
    EXPECT_STREQ(lines.lines[1], "cmake\n");
    EXPECT_STREQ(lines.lines[2], "last\r"); // no line end: left for the row fitting
    free_text_lines(&lines);
}

// Paths that exist but are no regular file: a FIFO with no writer (reading it
// would wait for ever) and a folder (reading it gives nothing).
struct OddPath {
    const char *what;
    std::string path;
};

std::vector<OddPath> odd_paths(const scratch::Folder &dir)
{
    std::string fifo = dir.at("fifo");
    if (mkfifo(fifo.c_str(), 0600) != 0)
        ADD_FAILURE() << "mkfifo: " << strerror(errno);
    std::string folder = dir.at("folder");
    if (mkdir(folder.c_str(), 0700) != 0)
        ADD_FAILURE() << "mkdir: " << strerror(errno);
    return {{"FIFO", fifo}, {"folder", folder}, {"device", "/dev/null"}};
}

TEST(RegularFile, OnlyRegularFilesOpen)
{
    scratch::Folder dir;
    for (const OddPath &odd : odd_paths(dir)) {
        SCOPED_TRACE(odd.what);
        errno = 0;
        EXPECT_EQ(orim::open_regular_file(odd.path.c_str()), nullptr);
        EXPECT_EQ(errno, EINVAL);
    }
    errno = 0;
    EXPECT_EQ(orim::open_regular_file(dir.at("absent").c_str()), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(orim::open_regular_file(nullptr), nullptr);

    FILE *file = orim::open_regular_file(dir.write("plain", "text\n").c_str());
    ASSERT_NE(file, nullptr);
    char line[16] = {};
    EXPECT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "text\n");
    fclose(file);
}

TEST(ItemFile, FifoFolderAndDeviceAreMissingFiles)
{
    scratch::Folder dir;
    static Table table;
    for (const OddPath &odd : odd_paths(dir)) {
        SCOPED_TRACE(odd.what);
        ItemFileError error;
        EXPECT_EQ(read_file_for_items(odd.path.c_str(), table, &error), -1);
        EXPECT_EQ(std::string(error.text), odd.path + ": not a regular file");
    }
}

TEST(ScrollWindowFile, FifoFolderAndDeviceAreMissingFiles)
{
    scratch::Folder dir;
    for (const OddPath &odd : odd_paths(dir)) {
        SCOPED_TRACE(odd.what);
        int count = -7;
        // Refused before any window is made, so no terminal is needed here.
        EXPECT_EQ(display_scroll_window("Title", nullptr, odd.path.c_str(), &count), -1);
        EXPECT_EQ(count, -7);
    }
}

} // namespace
