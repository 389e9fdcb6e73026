// Kit files as a user may leave them, seen on the screen: a FIFO or a folder where
// a help file or VERSION should be, item files written with "\r\n" line ends, and
// scroll windows over lists of 25 and of 150 lines.
#include "menus_fixture.h"
#include "scratch.h"
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

using toolkit::WINDOW_COL;
using toolkit::WINDOW_ROW;

// Opens the demo menu's help screen: the highlight starts on the first item and
// passes over the blank line before "<HELP>".
void open_demo_help(tui::Terminal &terminal)
{
    ASSERT_TRUE(terminal.wait_for_text("Show a form"));
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Enter);
    ASSERT_TRUE(terminal.wait_for_text("Toolkit Demo Help"));
}

// A FIFO with no writer would hold the help screen for ever; a folder would show
// as an empty help text. Both get the missing-file message, and a key returns.
TEST(HelpFile, FifoOrFolderShowsTheMissingFileMessage)
{
    // Short relative paths, so the whole message fits on the message line.
    scratch::Folder dir;
    ASSERT_EQ(mkfifo(dir.at("help_fifo").c_str(), 0600), 0) << strerror(errno);
    ASSERT_EQ(mkdir(dir.at("help_folder").c_str(), 0700), 0) << strerror(errno);
    for (const std::string path : {"./help_fifo", "./help_folder"}) {
        SCOPED_TRACE(path);
        tui::LaunchOptions options = toolkit::demo({"help", path});
        options.workdir = dir.path();
        tui::Terminal terminal(options);
        open_demo_help(terminal);
        const std::string error =
            "ERROR: Failed to open file " + path + ". Press any key to exit this menu.";
        ASSERT_TRUE(terminal.wait_for_text(error));
        EXPECT_EQ(terminal.find_text(error).first, WINDOW_ROW + 28);
        terminal.send("k");
        ASSERT_TRUE(terminal.wait_for_text_gone("Toolkit Demo Help"));
        ASSERT_TRUE(terminal.wait_for_text("Show a form"));
        terminal.key(tui::Key::Down);
        terminal.key(tui::Key::Enter);
        EXPECT_EQ(terminal.wait_exit(), 0);
    }
}

// A folder named VERSION is no version file: start-up stops before curses as
// when the file is missing, instead of running with an empty version tag.
TEST(VersionFile, FolderInItsPlaceStopsStartUp)
{
    menus::Kit kit;
    kit.remove("VERSION");
    ASSERT_TRUE(std::filesystem::create_directory(kit.path() + "/VERSION"));
    tui::Terminal terminal(kit.options());
    EXPECT_EQ(terminal.wait_exit(), 1);
    const std::string &output = terminal.raw_output();
    EXPECT_NE(output.find("ERROR: Could not open VERSION file"), std::string::npos) << output;
    EXPECT_NE(output.find("Failed to read VERSION file. Exiting."), std::string::npos) << output;
    EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "curses started";
}

// Item and description files from another system: every entry shows as written,
// with no "^M" after it, and the description line follows the highlight.
TEST(ItemFiles, CrlfLineEndsShowTheSameEntries)
{
    scratch::Folder dir;
    std::string items =
        dir.write("items", "Vela X300 (gfx1210)\r\nAll supported devices (all)\r\n");
    std::string descs = dir.write("descs", "First device.\r\n\r\nEvery device.\r\n");
    tui::Terminal terminal(toolkit::demo({"items", items, descs}));
    ASSERT_TRUE(terminal.wait_for_text("> Vela X300 (gfx1210)"));
    ASSERT_TRUE(terminal.wait_for_text("* First device."));
    EXPECT_FALSE(terminal.screen_contains("^M"));
    auto [row, col] = terminal.find_text("Vela X300 (gfx1210)");
    EXPECT_EQ(toolkit::cells(terminal, row, col, 21), "Vela X300 (gfx1210)  ");
    EXPECT_EQ(menus::text_at(terminal, 26, 1), "* First device.");
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("* Every device."));
    EXPECT_EQ(menus::text_at(terminal, 26, 1), "* Every device.");
    terminal.key(tui::Key::Down); // over the blank line to "<HELP>"
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_for_text("> <DONE>"));
    terminal.key(tui::Key::Enter);
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("items demo done, 2 entries"), std::string::npos)
        << terminal.output_after_curses();
}

// 150 lines: "Total 150" stands apart from the heading by a blank, in its own
// colour, and the heading keeps its own.
TEST(ScrollWindowTotal, LongCountKeepsABlankBeforeTheHeading)
{
    scratch::Folder dir;
    std::string file = dir.write("list", toolkit::numbered_lines("package", 150));
    tui::Terminal terminal(toolkit::demo({"scroll", file, "Required:"}));
    ASSERT_TRUE(terminal.wait_for_text("Total 150 Required:"));
    EXPECT_EQ(terminal.find_text("Total 150 Required:"),
              std::make_pair(WINDOW_ROW + 3, WINDOW_COL + 1));
    tui::Cell lastDigit = terminal.cell(WINDOW_ROW + 3, WINDOW_COL + 9);
    EXPECT_EQ(lastDigit.bg, toolkit::MAGENTA);
    tui::Cell blank = terminal.cell(WINDOW_ROW + 3, WINDOW_COL + 10);
    EXPECT_EQ(blank.text, " ");
    EXPECT_NE(blank.bg, toolkit::MAGENTA);
    tui::Cell heading = terminal.cell(WINDOW_ROW + 3, WINDOW_COL + 11);
    EXPECT_EQ(heading.fg, toolkit::MAGENTA);
    EXPECT_NE(heading.bg, toolkit::MAGENTA);
    terminal.send("q");
    EXPECT_EQ(terminal.wait_exit(), 0);
}

} // namespace
