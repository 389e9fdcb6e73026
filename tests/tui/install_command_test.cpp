// The install side of the main screen as a user sees it: on a fresh start, with
// any number of detected GPUs, there is no summary and no stack message,
// "< INSTALL >" is grey, taking it does nothing but redraw, and the kit's
// installer script is never called before the configuration is complete.
#include "menus_fixture.h"
#include "pty_terminal.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

constexpr int kWindowRow = 4; // the main window's top-left corner on the terminal
constexpr int kVersionTagCol = 70;

tui::LaunchOptions options_with_gpus(const std::string &fixture)
{
    tui::LaunchOptions options;
    options.program = tui::build_dir() + "/installer/orim_ui";
    options.env.emplace_back("ORIM_GPU_FIXTURE", fixture);
    return options;
}

// Window text from column `from` up to (not including) column `to`, trailing
// blanks removed.
std::string window_span(const tui::Terminal &terminal, int row, int from, int to)
{
    return menus::text_at(terminal, row, from, to - from);
}

bool blank(const std::string &text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

std::string description(const tui::Terminal &terminal)
{
    return menus::window_text(terminal, 26);
}

// The kit's script records every call in its own log; the folder alone also
// holds the installer's session log.
bool script_was_called(const tui::Terminal &terminal)
{
    struct stat info;
    return stat((terminal.workdir() + "/logs/orim-installer.log").c_str(), &info) == 0;
}

struct FreshCase {
    const char *fixture;
    std::vector<std::string> gpuLines; // from window row 4, column 2
};

// Names the case in test listings by its fixture.
void PrintTo(const FreshCase &fresh, std::ostream *out)
{
    *out << fresh.fixture;
}

class FreshStart : public ::testing::TestWithParam<FreshCase>
{
};

TEST_P(FreshStart, NoSummaryAGreyInstallAndEnterOnItOnlyRedraws)
{
    const FreshCase &fresh = GetParam();
    tui::Terminal terminal(options_with_gpus(fresh.fixture));
    // The screen arrives in pieces: wait for its last parts, not just the title.
    ASSERT_TRUE(terminal.wait_for_text("F1 to exit"));
    ASSERT_TRUE(terminal.wait_for_text(fresh.gpuLines.back()));
    ASSERT_TRUE(terminal.wait_for_text("< INSTALL >"));
    ASSERT_TRUE(terminal.wait_for_text("* Pre-installation configuration."));

    for (size_t i = 0; i < fresh.gpuLines.size(); ++i) {
        int row = 4 + static_cast<int>(i);
        EXPECT_EQ(window_span(terminal, row, 2, 84), fresh.gpuLines[i]) << "GPU line " << i;
    }
    // Nothing below the GPU lines before the items start on row 10.
    for (int row = 4 + static_cast<int>(fresh.gpuLines.size()); row < 10; ++row)
        EXPECT_TRUE(blank(window_span(terminal, row, 1, 84))) << "row " << row;

    auto check_fresh_screen = [&](const char *when) {
        SCOPED_TRACE(when);
        for (int row = 10; row < 18; ++row)
            EXPECT_TRUE(blank(window_span(terminal, row, 50, 84))) << "summary row " << row;
        EXPECT_TRUE(blank(window_span(terminal, 28, 1, kVersionTagCol))) << "message line";
        std::pair<int, int> install = terminal.find_text("< INSTALL >");
        ASSERT_EQ(install.first, kWindowRow + 17);
        EXPECT_EQ(terminal.cell(install.first, install.second).fg, COLOR_BLUE);
        EXPECT_EQ(terminal.cell(install.first, install.second + 10).fg, COLOR_BLUE);
    };
    check_fresh_screen("at start");

    for (int i = 0; i < 4; ++i)
        terminal.key(tui::Key::Down);
    ASSERT_TRUE(terminal.wait_until(
        [&] { return description(terminal) == "* Install Orim configuration."; }, 3000,
        "the cursor on < INSTALL >"));
    // Curses sends only what changed, so an unchanged screen is what a redraw
    // that changes nothing looks like; the program must still be running.
    std::string screen = terminal.screen_text();
    terminal.key(tui::Key::Enter);
    terminal.settle(300);
    EXPECT_FALSE(terminal.exited());
    EXPECT_EQ(terminal.screen_text(), screen);
    check_fresh_screen("after Enter on < INSTALL >");
    EXPECT_EQ(description(terminal), "* Install Orim configuration.");

    terminal.key(tui::Key::F1);
    EXPECT_EQ(terminal.wait_exit(), 0);
    EXPECT_EQ(terminal.output_after_curses().find("Running:"), std::string::npos);
    EXPECT_FALSE(script_was_called(terminal));
}

std::string case_name(const ::testing::TestParamInfo<FreshCase> &info)
{
    std::string name = info.param.fixture; // "fixtures/gpus-N.txt" gives "gpus_N"
    name = name.substr(name.find('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char &c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    DetectedGpus, FreshStart,
    ::testing::Values(
        FreshCase{"fixtures/gpus-0.txt", {"No KAV GPU detected"}},
        FreshCase{"fixtures/gpus-1.txt", {"Vela X300 (Device: 0x7410, GFX: gfx1210)"}},
        FreshCase{"fixtures/gpus-2.txt",
                  {"GPUs: 2 detected", "  GPU 1: Lumen Pro 9 (0x7530, gfx1130)",
                   "  GPU 2: Vela X300 (0x7410, gfx1210)"}},
        FreshCase{"fixtures/gpus-5.txt",
                  {"GPUs: 5 detected", "  GPU 1: Vela X300 (0x7410, gfx1210)",
                   "  GPU 2: Vela X320 (0x7412, gfx1212)", "  GPU 3: Lumen Pro 9 (0x7530, gfx1130)",
                   "  GPU 4: Lumen Pro 7 (0x7531, gfx1131)", "  ... and 1 more not shown"}}),
    case_name);

} // namespace
