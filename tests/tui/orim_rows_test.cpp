// The rows of "Orim Options" as a user sees them: text from outside (a GPU's
// name from the detection script) stays in its cells.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using menus::Kit;
using menus::move_to_item;
using menus::text_at;
using tui::Key;

bool open_orim_menu(tui::Terminal &terminal)
{
    if (!menus::wait_main_menu(terminal))
        return false;
    terminal.key(Key::Down); // "Orim Options"
    terminal.key(Key::Enter);
    return menus::wait_text_settled(terminal, "Uninstall Orim");
}

bool stack_on(tui::Terminal &terminal)
{
    if (!open_orim_menu(terminal))
        return false;
    terminal.key(Key::Enter);
    return menus::wait_settled(terminal, [&] { return text_at(terminal, 5, 29) == "yes"; });
}

// The window's frame and its first rows, as "Orim Options" draws them.
void expect_upper_screen(const tui::Terminal &terminal)
{
    EXPECT_EQ(text_at(terminal, 1, 1), std::string(35, ' ') + "Orim Options");
    EXPECT_EQ(text_at(terminal, 3, 3), "Settings:");
    EXPECT_EQ(text_at(terminal, 5, 29), "yes");
    for (const char *label :
         {"Install Orim", "Orim Device", "Orim Components", "Orim Install Path", "Uninstall Orim"})
        EXPECT_TRUE(terminal.screen_contains(label)) << label;
    for (int r = 1; r < 29; ++r)
        EXPECT_EQ(terminal.cell(menus::row(r), menus::col(84)).text, "│") << "row " << r;
}

TEST(OrimRows, ControlBytesInAGpuNameStayInTheDeviceRow)
{
    Kit kit;
    kit.env("ORIM_GPU_FIXTURE", "fixtures/gpus-control.txt");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(stack_on(terminal));
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return !text_at(terminal, 6, 29).empty(); }));

    // The code, the name with a "?" for each control or stray byte, cut with dots
    // at the row's 51 cells.
    std::string row = text_at(terminal, 6, 29);
    EXPECT_EQ(row.substr(0, 24), "gfx1210 : Vela X300 ?[1m");
    EXPECT_EQ(row.substr(row.size() - 3), "...");
    EXPECT_EQ(text_at(terminal, 6, 80), "");
    // The next row still shows its own label only.
    EXPECT_EQ(text_at(terminal, 7, 1, 28), "      Orim Components");
    EXPECT_EQ(text_at(terminal, 7, 29), "");
    expect_upper_screen(terminal);
}

} // namespace
