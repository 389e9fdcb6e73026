// A kit whose menu files cannot be used ends the installer at start-up. The
// reason names the file and the line, and reaches the plain terminal after curses
// has given it back, so it is not drawn over by the menus or wiped with them.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

const char *const DEVICE_ITEMS = "UI/orim_menus/orim_device_items_multiarch";
const char *const COMPONENT_DESCS = "UI/orim_menus/orim_compo_items_desc";

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The kit file with its line `line` (from 1) replaced.
std::string with_line(const std::string &text, int line, const std::string &replacement)
{
    std::istringstream in(text);
    std::string out;
    int number = 0;
    for (std::string current; std::getline(in, current);)
        out += (++number == line ? replacement : current) + "\n";
    return out;
}

TEST(StartUpFailure, ItemFileFaultIsPrintedAfterCursesWithFileAndLine)
{
    const struct {
        const char *name;
        const char *file;
        bool removed; // else line 12 gets a tab
        std::string reason;
    } cases[] = {
        {"a tab on line 12", DEVICE_ITEMS, false,
         "ERROR: ./" + std::string(DEVICE_ITEMS) +
             ": line 12: a tab is not allowed in an item. Exiting."},
        {"a missing description file", COMPONENT_DESCS, true,
         "ERROR: ./" + std::string(COMPONENT_DESCS) + ": No such file or directory. Exiting."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        menus::Kit kit;
        std::string path = kit.path() + "/" + c.file;
        if (c.removed)
            kit.remove(c.file);
        else
            kit.write(c.file, with_line(read_file(path), 12, "Vela X900\t(gfx1250)"));
        tui::Terminal terminal(kit.options());
        EXPECT_EQ(terminal.wait_exit(8000), 1);
        EXPECT_FALSE(terminal.on_alternate_screen());
        const std::string after = terminal.output_after_curses();
        EXPECT_NE(after.find(c.reason), std::string::npos) << after;
        EXPECT_NE(terminal.raw_output().find("\x1b[?1049h"), std::string::npos)
            << "the failure came after curses had started";
        EXPECT_TRUE(terminal.screen_contains(c.reason.substr(0, 40))) << terminal.screen_text();
    }
}

} // namespace
