// The rows of "Orim Options" as a user sees them: text from outside (a GPU's
// name from the detection script) stays in its cells, and the install path form
// keeps the screen around it and refuses what does not fit, visibly.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using menus::Kit;
using menus::move_to_item;
using menus::stack_on;
using menus::text_at;
using tui::Key;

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

const std::string FORM_CONTROL = "<ENTER> to exit : Ctrl+D to delete field.";

// Opens the path form and empties it.
bool open_path_form(tui::Terminal &terminal)
{
    if (!move_to_item(terminal, "Orim Install Path"))
        return false;
    terminal.key(Key::Enter);
    if (!terminal.wait_for_text(FORM_CONTROL))
        return false;
    terminal.key(Key::CtrlD);
    return menus::wait_settled(terminal, [&] { return text_at(terminal, 8, 29).empty(); });
}

TEST(OrimRows, AResizeDuringThePathFormRedrawsTheWholeScreenKeepingTextAndCursor)
{
    Kit kit;
    scratch::Folder targets;
    std::filesystem::create_directories(targets.at("fresh target"));
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(stack_on(terminal));
    ASSERT_TRUE(open_path_form(terminal));
    terminal.type(targets.at("freshtarget"));
    menus::press(terminal, Key::Left, 6); // the cursor before "target"
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return text_at(terminal, 8, 29) == targets.at("freshtarget"); }));

    // Both sizes hold the screen: each redraw shows all of it around the form.
    for (auto [rows, cols] : {std::pair{36, 89}, std::pair{40, 100}}) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
        std::string before = terminal.raw_output();
        terminal.resize(rows, cols);
        ASSERT_TRUE(menus::wait_settled(terminal, [&] {
            return terminal.raw_output().size() > before.size() &&
                   terminal.screen_contains("Orim Options") &&
                   terminal.screen_contains(FORM_CONTROL);
        }));
        expect_upper_screen(terminal);
        EXPECT_EQ(text_at(terminal, 8, 29), targets.at("freshtarget"));
    }

    // Typing goes on at the cursor, and Enter checks the whole text.
    terminal.type(" ");
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "Orim 7.0.1: Install Path valid."));
    EXPECT_EQ(text_at(terminal, 8, 29), targets.at("fresh target"));
}

TEST(OrimRows, AHundredAndFirstCharacterIsRefusedVisiblyAndNothingIsChecked)
{
    Kit kit;
    scratch::Folder targets;
    // A folder whose path has exactly 100 characters; one more names no folder.
    std::string hundred = targets.path() + "/";
    hundred += std::string(100 - hundred.size(), 'd');
    ASSERT_EQ(hundred.size(), 100u);
    std::filesystem::create_directories(hundred);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(stack_on(terminal));
    ASSERT_TRUE(open_path_form(terminal));

    const std::string full = "ERROR: An install path can hold at most 100 characters: shorten it.";
    terminal.type(hundred + "x");
    ASSERT_TRUE(menus::wait_message(terminal, full));
    EXPECT_EQ(menus::colour_of(terminal, full), 1); // red

    // Enter does not take the 100 characters kept for the 101 typed.
    terminal.key(Key::Enter);
    terminal.settle(400);
    EXPECT_TRUE(terminal.screen_contains(FORM_CONTROL));
    EXPECT_TRUE(terminal.screen_contains(full));
    EXPECT_FALSE(terminal.screen_contains("Install Path valid"));

    // Once the text is edited, Enter checks what the field shows.
    terminal.key(Key::Backspace);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] { return !terminal.screen_contains(full); }));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "ERROR: Orim Install Path Invalid"));
}

} // namespace
