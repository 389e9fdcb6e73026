// The installer's main screen as a user sees it in a terminal: layout, colours,
// moving through the items, leaving, resizing, and start-up failures.
#include "menus_fixture.h"
#include "pty_terminal.h"
#include "scratch.h"

#include <algorithm>
#include <curses.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

// The main window stands at terminal row 4, column 4.
constexpr int kWindowRow = 4;
constexpr int kWindowCol = 4;
// Also the mark of a redraw: title_written_since searches the raw output for it after a given
// offset.
constexpr const char *kTitle = "Orim Runfile Installer";

std::string program()
{
    // The installer binary is expected under the build directory's installer folder, not looked up
    // on PATH.
    return tui::build_dir() + "/installer/orim_ui";
}

tui::LaunchOptions options_with_gpus(const std::string &fixture)
{
    tui::LaunchOptions options;
    options.program = program();
    // An empty fixture leaves ORIM_GPU_FIXTURE unset; MissingVersionFileEndsBeforeCursesStarts
    // relies on this.
    if (!fixture.empty())
        options.env.emplace_back("ORIM_GPU_FIXTURE", fixture);
    return options;
}

// PRETTY_NAME of the machine the test runs on, without quotes.
std::string host_pretty_name()
{
    // When /etc/os-release cannot be opened, getline fails at once and the function returns "", so
    // the test skips its host-line checks.
    std::ifstream file("/etc/os-release");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        // 12 is the length of "PRETTY_NAME="; a line PRETTY_NAME="Example OS" gives "Example OS"
        // once the quote pair is stripped below.
        std::string value = line.substr(12);
        // Quotes are removed only when both ends are double quotes; an unquoted value is returned
        // as it stands.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return "";
}

using menus::window_text;

std::string description(const tui::Terminal &terminal)
{
    // Window row 26 holds the one-line description of the current item, read from window column 1.
    return window_text(terminal, 26, 1);
}

// The whole main screen is up once the frame's bottom-right corner is drawn.
bool shows_main_menu(tui::Terminal &terminal)
{
    // The title and control line can be drawn before the frame. The bottom-right corner, terminal
    // row 33 and column 88, comes last, so waiting up to 5000 ms for it to be non-blank means the
    // whole window has arrived.
    return terminal.wait_for_text(kTitle) && terminal.wait_for_text("F1 to exit") &&
           terminal.wait_until(
               [&] { return terminal.cell(kWindowRow + 29, kWindowCol + 84).text != " "; }, 5000,
               "the window's frame");
}

TEST(MainScreen, ShowsTitleHostLinesVersionAndControlLineInTheirPlaces)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-1.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));

    // Title centred in 85 columns: column 31 of the window, bold cyan.
    EXPECT_EQ(terminal.find_text(kTitle), std::make_pair(kWindowRow + 1, kWindowCol + 31));
    // Terminal row 5, column 35: window row 1, column 31.
    tui::Cell title = terminal.cell(kWindowRow + 1, kWindowCol + 31);
    EXPECT_EQ(title.fg, COLOR_CYAN);
    EXPECT_TRUE(title.bold);

    std::string pretty = host_pretty_name();
    // A host without a PRETTY_NAME has no expected text, so row 3 is then left unchecked.
    if (!pretty.empty()) {
        EXPECT_EQ(window_text(terminal, 3, 2), pretty);
        EXPECT_EQ(terminal.cell(kWindowRow + 3, kWindowCol + 2).fg, COLOR_MAGENTA);
    }
    // With a single GPU the line names it with its device and GFX; several GPUs get a count line
    // and numbered entries instead, as in the parameterised cases.
    EXPECT_EQ(window_text(terminal, 4, 2), "Vela X300 (Device: 0x7410, GFX: gfx1210)");
    EXPECT_EQ(terminal.cell(kWindowRow + 4, kWindowCol + 2).fg, COLOR_MAGENTA);

    // Only the first 10 cells from window column 70 are compared, so whatever follows the version
    // on that row does not matter.
    EXPECT_EQ(window_text(terminal, 28, 70).substr(0, 10), "v1.3-7.0.1");
    // Terminal row 35 lies below the window's last row, 33; this is why the size notice asks for
    // 36 rows.
    EXPECT_EQ(terminal.row_text(35), "F1 to exit");
    EXPECT_EQ(description(terminal), "* Pre-installation configuration.");

    // Items from window row 10, the current one marked and bold; "< INSTALL >" grey.
    auto [itemRow, itemCol] = terminal.find_text("Pre-Install Configuration");
    EXPECT_EQ(itemRow, kWindowRow + 10);
    EXPECT_TRUE(terminal.cell(itemRow, itemCol).bold);
    EXPECT_EQ(terminal.find_text("< INSTALL >").first, kWindowRow + 17);
    auto [installRow, installCol] = terminal.find_text("< INSTALL >");
    EXPECT_EQ(terminal.cell(installRow, installCol).fg, COLOR_BLUE);

    // Frame corners of the 30 by 85 window.
    EXPECT_NE(terminal.cell(kWindowRow, kWindowCol).text, " ");
    // Columns 4 to 88 give 85 columns; with the blank cell at column 89 this proves the width
    // exactly and explains the 89 columns the notice asks for.
    EXPECT_NE(terminal.cell(kWindowRow + 29, kWindowCol + 84).text, " ");
    EXPECT_EQ(terminal.cell(kWindowRow + 29, kWindowCol + 85).text, " ");

    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

// One detection fixture with the text expected from window row 4 down, the colour of that first
// line, and an optional text that must be missing.
struct GpuCase {
    const char *fixture;
    std::vector<std::string> lines; // from window row 4
    int firstLineColour;
    const char *absent; // a text that must not be shown, or null
};

// Keeps test names readable and stable in the test runner's listing.
void PrintTo(const GpuCase &gpuCase, std::ostream *out)
{
    *out << gpuCase.fixture;
}

// Empty: TEST_P and INSTANTIATE_TEST_SUITE_P need a named fixture class to carry the GpuCase
// parameter.
class MainScreenGpus : public ::testing::TestWithParam<GpuCase>
{
};

TEST_P(MainScreenGpus, ShowsTheDetectedGpus)
{
    const GpuCase &gpuCase = GetParam();
    tui::Terminal terminal(options_with_gpus(gpuCase.fixture));
    ASSERT_TRUE(shows_main_menu(terminal));
    // Only as many rows as the case lists are compared, so rows below them are not checked.
    for (size_t i = 0; i < gpuCase.lines.size(); ++i) {
        EXPECT_EQ(window_text(terminal, 4 + static_cast<int>(i), 2), gpuCase.lines[i])
            << "GPU line " << i;
    }
    // Yellow goes with the "No KAV GPU detected" cases, magenta with detected GPUs.
    EXPECT_EQ(terminal.cell(kWindowRow + 4, kWindowCol + 2).fg, gpuCase.firstLineColour);
    if (gpuCase.absent != nullptr) {
        EXPECT_FALSE(terminal.screen_contains(gpuCase.absent));
    }
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

// Four runs of ShowsTheDetectedGpus, one per fixture; the last lambda below turns each fixture
// path into the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MainScreenGpus,
    ::testing::Values(
        GpuCase{"fixtures/gpus-0.txt", {"No KAV GPU detected"}, COLOR_YELLOW, "GPUs:"},
        GpuCase{"fixtures/gpus-2.txt",
                {"GPUs: 2 detected", "  GPU 1: Lumen Pro 9 (0x7530, gfx1130)",
                 "  GPU 2: Vela X300 (0x7410, gfx1210)"},
                COLOR_MAGENTA,
                nullptr},
        GpuCase{"fixtures/gpus-5.txt",
                {"GPUs: 5 detected", "  GPU 1: Vela X300 (0x7410, gfx1210)",
                 "  GPU 2: Vela X320 (0x7412, gfx1212)", "  GPU 3: Lumen Pro 9 (0x7530, gfx1130)",
                 "  GPU 4: Lumen Pro 7 (0x7531, gfx1131)", "  ... and 1 more not shown"},
                COLOR_MAGENTA,
                "Lumen 880"},
        // A fixture that cannot be read makes the script fail: no GPU.
        GpuCase{"fixtures/missing.txt", {"No KAV GPU detected"}, COLOR_YELLOW, nullptr}),
    [](const ::testing::TestParamInfo<GpuCase> &param_info) {
        // Named after the fixture file: "fixtures/gpus-2.txt" gives gpus_2.
        std::string name = param_info.param.fixture;
        // If the path has no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole string
        // is kept.
        name = name.substr(name.rfind('/') + 1);
        name = name.substr(0, name.find('.'));
        // gtest accepts only letters, digits and underscores in parameter names:
        // "fixtures/gpus-5.txt" gives "gpus-5", then "gpus_5".
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST(MainScreen, ShowsAProductNameOutsideAscii)
{
    scratch::Folder fixtures;
    // The fixture line has tab-separated fields; the name carries a non-ASCII character, and the
    // second field is shown after "Device: 0x".
    std::string fixture = fixtures.write("gpus.txt", "Vela \u03a9900\t7999\tvo9\tgfx1299\n");
    tui::Terminal terminal(options_with_gpus(fixture));
    ASSERT_TRUE(shows_main_menu(terminal));
    EXPECT_EQ(window_text(terminal, 4, 2), "Vela \u03a9900 (Device: 0x7999, GFX: gfx1299)");
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(MainScreen, UpAndDownPassOverSeparators)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-1.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));
    struct Step {
        tui::Key key;
        const char *description;
    };
    // Each Down reaches the next item without stopping on the separators between them. The fifth
    // Down and the fifth Up press against the end of the list and must leave the description
    // unchanged.
    const Step steps[] = {
        {tui::Key::Down, "* Set Orim install options."},
        {tui::Key::Down, "* Set vazire driver install options."},
        {tui::Key::Down, "* Post-installation configuration."},
        {tui::Key::Down, "* Install Orim configuration."},
        {tui::Key::Down, "* Install Orim configuration."}, // the last item stays current
        {tui::Key::Up, "* Post-installation configuration."},
        {tui::Key::Up, "* Set vazire driver install options."},
        {tui::Key::Up, "* Set Orim install options."},
        {tui::Key::Up, "* Pre-installation configuration."},
        {tui::Key::Up, "* Pre-installation configuration."},
    };
    for (const Step &step : steps) {
        terminal.key(step.key);
        // Each step waits up to 3000 ms for its own description; the step's text also names the
        // wait if it times out.
        EXPECT_TRUE(terminal.wait_until([&] { return description(terminal) == step.description; },
                                        3000, step.description));
    }
    // Keys outside the table change nothing.
    terminal.send("x");
    terminal.key(tui::Key::Space);
    // There is no redraw to wait for when nothing should change, so a fixed 200 ms settle lets any
    // stray output arrive before the check.
    terminal.settle(200);
    EXPECT_EQ(description(terminal), "* Pre-installation configuration.");
    // Enter on the grey "< INSTALL >" only redraws the menu.
    for (int i = 0; i < 4; ++i)
        terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_until(
        [&] { return description(terminal) == "* Install Orim configuration."; }, 3000));
    terminal.key(tui::Key::Enter);
    // As with the ignored keys, a short settle stands in for a signal that never comes; the
    // program must still be running and showing its title.
    terminal.settle(300);
    EXPECT_FALSE(terminal.exited());
    EXPECT_TRUE(terminal.screen_contains(kTitle));
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(MainScreen, F1LeavesWithStatusZeroAndPrintsOnlyTheLogPath)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-1.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
    std::string after = terminal.output_after_curses();
    // Only the session log's path is said on the plain terminal.
    size_t first = after.find_first_not_of(" \r\n");
    size_t last = after.find_last_not_of(" \r\n");
    ASSERT_NE(first, std::string::npos) << after;
    EXPECT_EQ(after.substr(first, last + 1 - first),
              "Session log: " + terminal.workdir() + "/logs/orim_ui.log")
        << after;
}

// Redraws are seen as the title being written again after the resize.
bool title_written_since(const tui::Terminal &terminal, size_t offset)
{
    // Searching from `offset` ignores titles drawn before the resize, so only a fresh redraw
    // counts.
    return terminal.raw_output().find(kTitle, offset) != std::string::npos;
}

TEST(MainScreen, ResizeRedrawsAndTooSmallShowsTheNoticeUntilItFits)
{
    tui::Terminal terminal(options_with_gpus("fixtures/gpus-1.txt"));
    ASSERT_TRUE(shows_main_menu(terminal));

    // The output length before the resize is the offset from which a redraw is looked for.
    size_t before = terminal.raw_output().size();
    terminal.resize(45, 110);
    EXPECT_TRUE(terminal.wait_until([&] { return title_written_since(terminal, before); }, 3000,
                                    "redraw after growing"));
    // The window keeps row 4, column 4 in a larger terminal rather than moving to the centre.
    EXPECT_EQ(terminal.find_text(kTitle), std::make_pair(kWindowRow + 1, kWindowCol + 31));

    // Too small for the window: the whole notice instead of a clipped menu without
    // its control line.
    terminal.resize(30, 80);
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            // At 80 columns the notice wraps, so its end, "F1 to exit.", stands alone on row 1.
            return terminal.row_text(0) == "Terminal is 30 rows by 80 columns; orim_ui needs 36 "
                                           "by 89. Resize it, or press" &&
                   terminal.row_text(1) == "F1 to exit.";
        },
        3000, "the size notice"));
    EXPECT_FALSE(terminal.screen_contains(kTitle));
    EXPECT_FALSE(terminal.exited());

    before = terminal.raw_output().size();
    terminal.resize(40, 100);
    EXPECT_TRUE(terminal.wait_until([&] { return title_written_since(terminal, before); }, 3000,
                                    "redraw after growing back"));
    EXPECT_TRUE(terminal.wait_for_text("F1 to exit"));
    // The control line stays on terminal row 35 in a 40-row terminal instead of following the
    // bottom edge.
    EXPECT_EQ(terminal.row_text(35), "F1 to exit");
    EXPECT_TRUE(shows_main_menu(terminal));
    EXPECT_TRUE(terminal.wait_for_text_gone("Terminal is"));
    // After going through the size notice, the highlight is still on the first item.
    EXPECT_EQ(description(terminal), "* Pre-installation configuration.");
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(MainScreen, StartsInASmallTerminalWithANoticeUntilItFits)
{
    tui::LaunchOptions options = options_with_gpus("fixtures/gpus-1.txt");
    options.rows = 24;
    options.cols = 80;
    tui::Terminal terminal(options);
    ASSERT_TRUE(
        terminal.wait_for_text("Terminal is 24 rows by 80 columns; orim_ui needs 36 by 89."));
    EXPECT_FALSE(terminal.screen_contains(kTitle));
    // One column more than needed: the emulator wraps a character written right
    // after a repeat sequence that ends next to the last column.
    terminal.resize(36, 90);
    ASSERT_TRUE(shows_main_menu(terminal));
    EXPECT_FALSE(terminal.screen_contains("Terminal is"));
    EXPECT_EQ(terminal.row_text(35), "F1 to exit");
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(MainScreen, F1LeavesTheSmallTerminalNoticeWithStatusZero)
{
    tui::LaunchOptions options = options_with_gpus("fixtures/gpus-1.txt");
    options.rows = 24;
    options.cols = 80;
    tui::Terminal terminal(options);
    ASSERT_TRUE(terminal.wait_for_text("Terminal is 24 rows by 80 columns"));
    // 88 columns is one short of the 89 needed, so only the notice's numbers change.
    terminal.resize(30, 88); // still too small: the notice follows the size
    ASSERT_TRUE(terminal.wait_for_text("Terminal is 30 rows by 88 columns"));
    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
}

TEST(MainScreen, NoTerminalOnStandardInputEndsAtOnce)
{
    tui::LaunchOptions options = options_with_gpus("fixtures/gpus-1.txt");
    options.stdinNotTerminal = true;
    tui::Terminal terminal(options);
    // Status 1, with the message below on the raw output.
    EXPECT_EQ(terminal.wait_exit(), 1);
    EXPECT_NE(terminal.raw_output().find("needs a terminal on standard input and output"),
              std::string::npos)
        << terminal.raw_output();
    // ESC [ ? 1049 h switches to the alternate screen; its absence shows curses never took over
    // the terminal.
    EXPECT_EQ(terminal.raw_output().find("\x1b[?1049h"), std::string::npos) << "curses started";
}

TEST(MainScreen, MissingVersionFileEndsBeforeCursesStarts)
{
    scratch::Folder empty;
    tui::LaunchOptions options = options_with_gpus("");
    // The empty folder as working directory holds no VERSION file.
    options.workdir = empty.path();
    tui::Terminal terminal(options);
    EXPECT_EQ(terminal.wait_exit(), 1);
    const std::string &output = terminal.raw_output();
    // The pseudo-terminal turns each newline into a carriage return and newline, hence the "\r\n"
    // in the expected text.
    EXPECT_NE(output.find("ERROR: Could not open VERSION file\r\nFailed to read VERSION file. "
                          "Exiting.\r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "curses started";
}

TEST(MainScreen, EmptyTermFallsBackAndStillDraws)
{
    // TERM empty becomes "linux"; the menu still comes up and F1 leaves.
    tui::LaunchOptions options = options_with_gpus("fixtures/gpus-1.txt");
    // Appended after any inherited value, so the launched program sees TERM set but empty.
    options.env.emplace_back("TERM", "");
    tui::Terminal terminal(options);
    ASSERT_TRUE(shows_main_menu(terminal));
    terminal.send("\x1b[[A"); // F1 of the linux console
    EXPECT_EQ(terminal.wait_exit(), 0);
}

} // namespace
