// Text never leaves the window: a kit unpacked under a long folder name keeps its
// paths on their row with the file name in view, and the driver menu's runfile
// version stays inside the frame whenever its status is current.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using menus::HostState;
using menus::Kit;
using menus::press;
using tui::Key;

constexpr int kRightBorder = 84;

// A copy of the stand-in kit under a folder with a 150-character name.
class LongFolderKit
{
public:
    LongFolderKit()
    {
        std::string folder = base_.path() + "/" + std::string(150, 'k');
        std::filesystem::create_directories(folder);
        std::filesystem::copy(kit_.path(), folder, std::filesystem::copy_options::recursive);
        // What the installer's getcwd reports.
        path_ = std::filesystem::canonical(folder).string();
    }

    Kit &kit() { return kit_; }
    const std::string &path() const { return path_; }
    void write(const std::string &name, const std::string &content) const
    {
        std::ofstream(path_ + "/" + name) << content;
    }

    tui::LaunchOptions options() const
    {
        tui::LaunchOptions options = kit_.options();
        options.workdir = path_;
        return options;
    }

private:
    Kit kit_;
    scratch::Folder base_;
    std::string path_;
};

// The frame's right edge on a window row, as drawn on a row nothing else touches.
void expect_right_border(const tui::Terminal &terminal, int windowRow)
{
    EXPECT_EQ(terminal.cell(menus::row(windowRow), menus::col(kRightBorder)).text,
              terminal.cell(menus::row(20), menus::col(kRightBorder)).text)
        << "right border of row " << windowRow;
}

// "..." and the end of `text` in `cells` cells.
std::string dots_and_tail(const std::string &text, size_t cells)
{
    return "..." + text.substr(text.size() - (cells - 3));
}

using menus::open_driver_menu;
using menus::open_pre_menu;

TEST(TextFit, FileLineOfAKitUnderALongFolderKeepsTheFileNameInsideTheFrame)
{
    LongFolderKit kit;
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    terminal.key(Key::Enter); // Orim
    press(terminal, Key::Down, 3);
    terminal.key(Key::Enter); // Display
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Total 3"));
    terminal.key(Key::Right);
    ASSERT_TRUE(menus::wait_message(terminal, "3 Dependencies required. deps_list.txt written."));

    // "File: " at column 5 leaves 73 cells before the border.
    const std::string file = kit.path() + "/deps_list.txt";
    ASSERT_GT(file.size(), 73u);
    EXPECT_EQ(menus::text_at(terminal, 7, 5), "File: " + dots_and_tail(file, 73));
    expect_right_border(terminal, 7);
    EXPECT_EQ(menus::text_at(terminal, 8, 1), ""); // nothing wrapped onto the next row
    EXPECT_TRUE(terminal.screen_contains("Orim     [X]"));
}

TEST(TextFit, LogFolderOfAFailedInstallStaysOnItsRowAboveTheItems)
{
    LongFolderKit kit;
    kit.write("install_fails", "");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_pre_menu(terminal));
    terminal.key(Key::Enter); // Orim
    press(terminal, Key::Down, 5);
    terminal.key(Key::Enter); // Install
    // A failed visible run may wait for Enter on the plain terminal first.
    ASSERT_TRUE(terminal.wait_until(
        [&] {
            return terminal.screen_contains("Press Enter") ||
                   terminal.screen_contains("ERROR: Failed to install dependencies.");
        },
        8000, "the end of the install run"));
    if (terminal.screen_contains("Press Enter"))
        terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "ERROR: Failed to install dependencies."));
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return menus::text_at(terminal, 7, 5) == "Install logs:"; }, 5000,
        "log label"));

    // The path at column 5 has 79 cells before the border.
    const std::string logs = kit.path() + "/logs";
    EXPECT_EQ(menus::text_at(terminal, 8, 5), dots_and_tail(logs, 79));
    expect_right_border(terminal, 8);
    // The first item keeps its row and its mark.
    EXPECT_NE(menus::text_at(terminal, 9, 1).find("Orim     [X]"), std::string::npos);
}

TEST(TextFit, RunfileVersionStaysInsideTheFrameAndComesBackWithTheMenu)
{
    Kit kit;
    kit.host(HostState{true, false, "vazire/6.12.4, 6.1.0-28-amd64, x86_64: installed\n"});
    // The sixth VERSION line at its longest: 63 characters, 55 cells of room.
    const std::string release = "6.12.4-runfile-build-20261201-" + std::string(33, 'r');
    ASSERT_EQ(release.size(), 63u);
    kit.write("VERSION", "1.3\n7.0.1\n20261201\nlinux-x86_64\nrunfile\n" + release + "\n");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_driver_menu(terminal));
    EXPECT_EQ(menus::text_at(terminal, 8, 29), "");

    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(
        terminal, "ERROR: vazire driver runfile install found.  Uninstall required."));
    EXPECT_EQ(menus::text_at(terminal, 8, 29), release.substr(0, 55));
    expect_right_border(terminal, 8);
    EXPECT_EQ(menus::text_at(terminal, 9, 1), ""); // nothing wrapped

    // <DONE>, then the menu again: the check is still current, so is the row.
    press(terminal, Key::Down, 4);
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Orim Runfile Installer"));
    ASSERT_TRUE(terminal.wait_for_text_gone("Uninstall Driver"));
    terminal.key(Key::Enter); // the highlight is still on "Driver Options"
    ASSERT_TRUE(menus::wait_text_settled(terminal, "Uninstall Driver"));
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return menus::text_at(terminal, 8, 29) == release.substr(0, 55); }, 5000,
        "the runfile version after reopening"));
    expect_right_border(terminal, 8);
    EXPECT_EQ(kit.apt_runs(), 2); // dkms and the driver package were asked once
}

} // namespace
