// What the README promises a new user about the terminal and the first packages,
// checked against the code, so a change to the window's size updates both.
#include "toolkit/screen_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string readme()
{
    std::ifstream in(ORIM_README);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReadmeFacts, SmallestTerminalIsTheOneTheInstallerChecks)
{
    std::string text = readme();
    ASSERT_FALSE(text.empty()) << ORIM_README;
    std::string size = "at least " + std::to_string(REQUIRED_TERMINAL_COLS) + " columns by " +
                       std::to_string(REQUIRED_TERMINAL_ROWS) + " rows";
    EXPECT_NE(text.find(size), std::string::npos) << size;
}

TEST(ReadmeFacts, GitAndMakeComeBeforeTheTwoCommands)
{
    std::string text = readme();
    size_t first = text.find("apt-get install git make");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, text.find("make demo"));
}

} // namespace
