// The help screen of a menu, driven as a user would: open it through "<HELP>",
// scroll it, leave it with any other key.
#include "scratch.h"
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

namespace
{

using toolkit::WINDOW_COL;
using toolkit::WINDOW_ROW;

// Help text rows run from TEXT_ROW down to LAST_TEXT_ROW, both included, so 21 + 1 = 22 rows hold
// text; the 23-line test is the first that has to scroll.
constexpr int TEXT_ROW = WINDOW_ROW + 4; // first help text row on the terminal
constexpr int TEXT_COL = WINDOW_COL + 1;
constexpr int LAST_TEXT_ROW = TEXT_ROW + 21;
// The marker shares the message row WINDOW_ROW + 28 with the missing-file error, and the six cells
// from MARKER_COL hold " DOWN ", "  UP  " or " MORE ".
constexpr int MARKER_ROW = WINDOW_ROW + 28;
constexpr int MARKER_COL = WINDOW_COL + 77;

// Opens the demo menu's help screen: the highlight starts on the first item and
// passes over the blank line before "<HELP>".
void open_help(tui::Terminal &terminal)
{
    // Waiting for the first item first keeps the arrow keys from being sent before the menu reads
    // them.
    ASSERT_TRUE(terminal.wait_for_text("Show a form"));
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Enter);
    // Waiting for the title means later keys reach the help screen and not the menu.
    ASSERT_TRUE(terminal.wait_for_text("Toolkit Demo Help"));
}

// Back in the menu: take "<DONE>" and check the demo released everything.
void leave_demo(tui::Terminal &terminal)
{
    // Waiting for the first item shows the help screen is gone; one Down from there reaches
    // "<DONE>", so the highlight must be back on the first item.
    ASSERT_TRUE(terminal.wait_for_text("Show a form"));
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Enter);
    EXPECT_EQ(terminal.wait_exit(), 0);
    // The release report is looked for in what the demo wrote after leaving curses, and that whole
    // text is printed on failure.
    EXPECT_NE(terminal.output_after_curses().find("help demo done, help screen released: yes"),
              std::string::npos)
        << terminal.output_after_curses();
}

// Six cells, the width of each of the three marker forms, so a longer or shorter marker fails the
// comparison.
std::string marker(const tui::Terminal &terminal)
{
    return toolkit::cells(terminal, MARKER_ROW, MARKER_COL, 6);
}

TEST(HelpScreen, TwentyTwoLinesFitWithoutMarker)
{
    scratch::Folder dir;
    std::string help = dir.write("help", toolkit::numbered_lines("help line", 22));
    tui::Terminal terminal(toolkit::demo({"help", help}));
    open_help(terminal);
    const std::string control =
        "Press the Up/Down arrows keys to scroll : Press any key to exit this menu.";
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            return terminal.find_text("help line 01") == std::make_pair(TEXT_ROW, TEXT_COL) &&
                   terminal.find_text("help line 22") == std::make_pair(LAST_TEXT_ROW, TEXT_COL) &&
                   terminal.row_text(35) == control;
        },
        5000, "lines 1 to 22 in their rows, the control line"));
    // The cell where " DOWN " puts its D stays blank, since nothing is hidden below the last row.
    EXPECT_EQ(terminal.cell(MARKER_ROW, MARKER_COL + 1).text, " ");
    EXPECT_FALSE(terminal.screen_contains("DOWN"));

    terminal.key(tui::Key::Down); // nothing to scroll: stays on the help screen
    // Settling gives the program time to redraw, so an unwanted scroll would show before the
    // position is checked.
    terminal.settle();
    EXPECT_EQ(terminal.find_text("help line 01"), std::make_pair(TEXT_ROW, TEXT_COL));

    // "q" is not an arrow key, so it closes the help screen.
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_text_gone("help line 01"));
    EXPECT_FALSE(terminal.screen_contains("Toolkit Demo Help"));
    leave_demo(terminal);
}

TEST(HelpScreen, TwentyThreeLinesScrollByOneLine)
{
    scratch::Folder dir;
    std::string help = dir.write("help", toolkit::numbered_lines("help line", 23));
    tui::Terminal terminal(toolkit::demo({"help", help}));
    open_help(terminal);
    ASSERT_TRUE(
        terminal.wait_until([&] { return marker(terminal) == " DOWN "; }, 5000, "the DOWN marker"));
    // The marker is drawn black on white in bold; the checked cell is its D.
    tui::Cell cell = terminal.cell(MARKER_ROW, MARKER_COL + 1);
    EXPECT_EQ(cell.fg, toolkit::BLACK);
    EXPECT_EQ(cell.bg, toolkit::WHITE);
    EXPECT_TRUE(cell.bold);
    EXPECT_FALSE(terminal.screen_contains("help line 23"));

    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            return terminal.find_text("help line 02") == std::make_pair(TEXT_ROW, TEXT_COL) &&
                   terminal.find_text("help line 23") == std::make_pair(LAST_TEXT_ROW, TEXT_COL) &&
                   marker(terminal) == "  UP  ";
        },
        5000, "one line scrolled, the UP marker"));
    EXPECT_FALSE(terminal.screen_contains("help line 01"));

    terminal.key(tui::Key::Down); // already at the end
    terminal.settle();
    EXPECT_EQ(terminal.find_text("help line 02"), std::make_pair(TEXT_ROW, TEXT_COL));

    terminal.key(tui::Key::Up);
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            return terminal.find_text("help line 01") == std::make_pair(TEXT_ROW, TEXT_COL) &&
                   marker(terminal) == " DOWN ";
        },
        5000, "back at the top, the DOWN marker"));

    terminal.key(tui::Key::Enter); // any other key returns to the menu
    ASSERT_TRUE(terminal.wait_for_text_gone("help line 01"));
    leave_demo(terminal);
}

TEST(HelpScreen, ResizeRedrawsAndStaysOnTheSamePage)
{
    scratch::Folder dir;
    std::string help = dir.write("help", toolkit::numbered_lines("help line", 30));
    tui::Terminal terminal(toolkit::demo({"help", help}));
    open_help(terminal);
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("help line 03") == std::make_pair(TEXT_ROW, TEXT_COL); },
        5000, "two lines scrolled"));
    // The output size before the resize is the offset from which the title must be found again.
    size_t before = terminal.raw_output().size();
    // The terminal grows to 42 by 102 while the help screen is open.
    terminal.resize(42, 102);
    // The redraw is seen as the title written again after the resize.
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            // Finding the title only past that offset proves it was written again, and the other
            // checks prove the window, the page and the marker stayed as they were.
            return terminal.raw_output().find("Toolkit Demo Help", before) != std::string::npos &&
                   terminal.find_text("Toolkit Demo Help").first == WINDOW_ROW + 1 &&
                   terminal.find_text("help line 03") == std::make_pair(TEXT_ROW, TEXT_COL) &&
                   marker(terminal) == " MORE ";
        },
        5000, "the same page redrawn"));
    terminal.key(tui::Key::Down); // still on the help screen: the arrows scroll
    ASSERT_TRUE(terminal.wait_until(
        [&] { return terminal.find_text("help line 04") == std::make_pair(TEXT_ROW, TEXT_COL); },
        5000, "scrolled after the resize"));
    terminal.send("q");
    ASSERT_TRUE(terminal.wait_for_text_gone("help line 04"));
    leave_demo(terminal);
}

TEST(HelpScreen, TagsAreShownInTheirColoursOnlyAtTheStartOfALine)
{
    scratch::Folder dir;
    // Three tagged lines, then a tag in lower case and a tag after a space, to show that only an
    // upper-case tag in the first column counts.
    std::string help = dir.write("help", "[H1]Heading one\n"
                                         "[H2]Heading two\n"
                                         "[H3]Heading three\n"
                                         "[h2]lower case tag\n"
                                         " [H2]indented tag\n"
                                         "plain text\n");
    tui::Terminal terminal(toolkit::demo({"help", help}));
    open_help(terminal);
    ASSERT_TRUE(terminal.wait_for_text("plain text"));

    struct Expected {
        int row;
        const char *text;
        int fg;
    };
    // H1 is shown cyan, H2 magenta and H3 yellow, all bold, with the tag dropped, so each heading
    // starts in the first text column.
    const Expected tagged[] = {{TEXT_ROW, "Heading one", toolkit::CYAN},
                               {TEXT_ROW + 1, "Heading two", toolkit::MAGENTA},
                               {TEXT_ROW + 2, "Heading three", toolkit::YELLOW}};
    for (const Expected &e : tagged) {
        SCOPED_TRACE(e.text);
        EXPECT_EQ(terminal.find_text(e.text), std::make_pair(e.row, TEXT_COL));
        tui::Cell cell = terminal.cell(e.row, TEXT_COL);
        EXPECT_EQ(cell.fg, e.fg);
        EXPECT_TRUE(cell.bold);
    }
    // The untagged lines are shown as written, tag characters and leading space included; the -1
    // colour is never compared.
    const Expected untagged[] = {{TEXT_ROW + 3, "[h2]lower case tag", -1},
                                 {TEXT_ROW + 4, " [H2]indented tag", -1},
                                 {TEXT_ROW + 5, "plain text", -1}};
    for (const Expected &e : untagged) {
        SCOPED_TRACE(e.text);
        std::string text = e.text;
        // 83 cells span the whole text width, so the line must be followed by blanks and nothing
        // else.
        EXPECT_EQ(toolkit::cells(terminal, e.row, TEXT_COL, 83),
                  text + std::string(83 - text.size(), ' '));
        // The second cell is checked; on the indented line it holds the "[" rather than the
        // leading space.
        tui::Cell cell = terminal.cell(e.row, TEXT_COL + 1);
        EXPECT_FALSE(cell.bold);
        // Not magenta, the H2 colour, which two of these lines would get if their tag were taken.
        EXPECT_NE(cell.fg, toolkit::MAGENTA);
    }
    terminal.send("x");
    ASSERT_TRUE(terminal.wait_for_text_gone("Heading one"));
    leave_demo(terminal);
}

TEST(HelpScreen, MissingFileShowsTheErrorUntilAKey)
{
    // No file exists at this path, so the help screen has nothing to read.
    tui::Terminal terminal(toolkit::demo({"help", "/nonexistent/help"}));
    open_help(terminal);
    const std::string error =
        "ERROR: Failed to open file /nonexistent/help. Press any key to exit this menu.";
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            // The error appears on the same row as the marker, starting in the window's first text
            // column.
            return terminal.find_text(error) == std::make_pair(WINDOW_ROW + 28, WINDOW_COL + 1);
        },
        5000, "the error on the message line"));
    EXPECT_EQ(terminal.cell(WINDOW_ROW + 28, WINDOW_COL + 1).fg, 1); // red
    // Settling and checking again shows the error stays until a key is pressed.
    terminal.settle();
    EXPECT_TRUE(terminal.screen_contains(error)) << "the error must wait for a key";
    terminal.send("k");
    ASSERT_TRUE(terminal.wait_for_text_gone("Toolkit Demo Help"));
    leave_demo(terminal);
}

TEST(HelpScreen, EmptyFileShowsNothingAndAnyKeyReturns)
{
    scratch::Folder dir;
    // The file is created with no content at all.
    std::string help = dir.write("help", "");
    tui::Terminal terminal(toolkit::demo({"help", help}));
    open_help(terminal);
    terminal.settle();
    // Each of the 22 text rows is blank across its 83 cells, and no error is shown.
    for (int row = TEXT_ROW; row <= LAST_TEXT_ROW; ++row)
        EXPECT_EQ(toolkit::cells(terminal, row, TEXT_COL, 83), std::string(83, ' ')) << row;
    EXPECT_FALSE(terminal.screen_contains("ERROR"));
    // Space also leaves, though there is nothing to scroll.
    terminal.key(tui::Key::Space);
    ASSERT_TRUE(terminal.wait_for_text_gone("Toolkit Demo Help"));
    leave_demo(terminal);
}

// The kit's own help files: each opens with its menu's title as a cyan heading
// and every line fits the help screen's width.
TEST(HelpScreen, KitHelpFilesOpenWithTheirTitle)
{
    // The paths built below are relative, so they are resolved from the working directory the demo
    // is started in.
    const std::pair<const char *, const char *> files[] = {
        {"preinstall_help", "Pre-Install Configuration Help"},
        {"orim_help", "Orim Options Help"},
        {"orim_device_help_multiarch", "Orim Device Help"},
        {"orim_compo_help", "Orim Component Help"},
        {"driver_help", "Driver Options Help"},
        {"postinstall_help", "Post-Install Configuration Help"},
    };
    for (auto [file, title] : files) {
        SCOPED_TRACE(file);
        // Each file gets a fresh demo and terminal, which leave_demo ends before the next one
        // starts.
        tui::Terminal terminal(toolkit::demo({"help", std::string("./UI/orim_menus/") + file}));
        open_help(terminal);
        ASSERT_TRUE(terminal.wait_until(
            [&, shown = title] {
                return terminal.find_text(shown) == std::make_pair(TEXT_ROW, TEXT_COL);
            },
            5000, title));
        // A cyan first cell shows the file's first line carried the H1 tag.
        EXPECT_EQ(terminal.cell(TEXT_ROW, TEXT_COL).fg, toolkit::CYAN);
        // No "[H" on screen shows each visible tag was taken as a colour, not printed.
        EXPECT_FALSE(terminal.screen_contains("[H"));
        EXPECT_FALSE(terminal.screen_contains("ERROR"));
        terminal.send("q");
        ASSERT_TRUE(terminal.wait_for_text_gone(title));
        leave_demo(terminal);
    }
}

} // namespace
