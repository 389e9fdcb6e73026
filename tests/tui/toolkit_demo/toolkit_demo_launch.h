// Starting the toolkit demo in the pseudo-terminal, and the places on the terminal
// where the toolkit's screens stand.
#ifndef ORIM_TESTS_TOOLKIT_DEMO_LAUNCH_H
#define ORIM_TESTS_TOOLKIT_DEMO_LAUNCH_H

#include "pty_terminal.h"

#include <string>
#include <vector>

namespace toolkit
{

// The main window's top-left corner on the terminal.
constexpr int WINDOW_ROW = 4;
constexpr int WINDOW_COL = 4;
// Terminal colour numbers of the pairs' colours.
constexpr int BLACK = 0, YELLOW = 3, MAGENTA = 5, CYAN = 6, WHITE = 7;

inline tui::LaunchOptions demo(const std::vector<std::string> &args)
{
    tui::LaunchOptions options;
    options.program = tui::build_dir() + "/tests/tui/toolkit_demo/toolkit_demo";
    options.args = args;
    return options;
}

// Numbered lines "<prefix> 01" ... as file content.
inline std::string numbered_lines(const std::string &prefix, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += prefix + (i < 10 ? " 0" : " ") + std::to_string(i) + "\n";
    return text;
}

inline std::string numbered(const std::string &prefix, int i)
{
    return prefix + (i < 10 ? " 0" : " ") + std::to_string(i);
}

// The text of `count` cells from (row, col); rows hold UTF-8 line characters, so
// byte offsets into row_text are not columns.
inline std::string cells(const tui::Terminal &terminal, int row, int col, int count)
{
    std::string text;
    for (int c = col; c < col + count && c < terminal.cols(); ++c)
        text += terminal.cell(row, c).text;
    return text;
}

} // namespace toolkit

#endif
