// A temporary kit and host for the pre-install, driver and post-install menu
// suites: the kit's installer script is replaced by a stand-in that records each
// run and answers as files beside it say, and stand-in apt, dpkg, rpm and dkms
// scripts first on PATH play the host's package state.
#ifndef ORIM_TESTS_MENUS_FIXTURE_H
#define ORIM_TESTS_MENUS_FIXTURE_H

#include "missing_here.h"
#include "pty_terminal.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace menus
{

// The main window stands at terminal row 4, column 4.
constexpr int WIN_ROW = 4;
constexpr int WIN_COL = 4;
constexpr int MESSAGE_ROW = WIN_ROW + 28;

inline std::string orim_ui()
{
    return tui::build_dir() + "/installer/orim_ui";
}

// What the package tools of the host report.
struct HostState {
    bool dkms = false;          // the dkms package is installed
    bool driverPackage = false; // the driver's dkms package is installed
    std::string dkmsListing;    // what "dkms status" prints
    std::string extraInstalled; // further "apt list --installed" lines, each ending in "\n"
};

inline const char *STAND_IN_SCRIPT = R"(#!/bin/sh
# Stand-in for the kit's installer script: records every run as one line of
# [word] groups and answers as the files beside it say.
line=""
for word in "$@"; do line="$line[$word]"; done
echo "$line" >> calls.log
case "$1" in
deps=list)
  [ -f list_fails ] && exit 1
  cp deps_required.txt deps_list.txt
  exit 0 ;;
deps=validate)
  [ -f validate_slow ] && sleep 1
  [ -f validate_fails ] && exit 1
  # Writes the list only when something is missing; never removes an old one.
  [ -f deps_missing.txt ] && cp deps_missing.txt deps_list.txt
  exit 0 ;;
deps=install-only)
  echo "stand-in: installing dependencies"
  [ -f install_fails ] && exit 1
  exit 0 ;;
uninstall-vazire)
  echo "stand-in: removing the runfile driver"
  [ -f uninstall_fails ] && exit 1
  exit 0 ;;
esac
# Anything else is the final install run.
if [ -f final_install_status ]; then read -r status < final_install_status; exit "$status"; fi
exit 0
)";

class Kit
{
public:
    Kit()
    {
        std::filesystem::copy(tui::kit_source_dir(), kit_.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        kit_.write("orim-installer.sh", STAND_IN_SCRIPT, true);
        kit_.write("deps_required.txt", "libdrm2\nlibelf1\ncmake\n");
        host(HostState{});
    }

    const std::string &path() const { return kit_.path(); }
    const std::string &bin() const { return bin_.path(); }

    void write(const std::string &name, const std::string &content) const
    {
        kit_.write(name, content);
    }
    void remove(const std::string &name) const
    {
        std::filesystem::remove(kit_.path() + "/" + name);
    }
    bool exists(const std::string &name) const
    {
        return std::filesystem::exists(kit_.path() + "/" + name);
    }

    // Writes the stand-in package tools for a host state; each run of apt is
    // counted in apt_calls.log.
    void host(const HostState &state) const
    {
        std::string installed = "bash/stable,now 5.2.15-2+b2 amd64 [installed]\n";
        if (state.dkms)
            installed += "dkms/stable,now 3.0.10-8+deb12u1 all [installed]\n";
        if (state.driverPackage)
            installed += "vazire-dkms/now 6.12.4 all [installed,local]\n";
        installed += state.extraInstalled;
        bin_.write("installed.txt", installed);
        bin_.write("dkms_status.txt", state.dkmsListing);
        const std::string list = bin_.path() + "/installed.txt";
        bin_.write("apt",
                   "#!/bin/sh\necho run >> " + bin_.path() +
                       "/apt_calls.log\n[ \"$1\" = list ] || exit 0\necho 'Listing...'\ncat " +
                       list + "\n",
                   true);
        // rpm -q NAME and dpkg -s NAME answer from the same list.
        const std::string query = "#!/bin/sh\nname=\"$2\"\ngrep -q \"^$name/\" " + list + "\n";
        bin_.write("rpm", query, true);
        bin_.write("dpkg", query, true);
        bin_.write("dkms",
                   "#!/bin/sh\n[ \"$1\" = status ] || exit 0\ncat " + bin_.path() +
                       "/dkms_status.txt\n",
                   true);
    }

    int apt_runs() const { return count_lines(bin_.path() + "/apt_calls.log"); }

    // Puts the sample kit's own installer script back in place of the stand-in:
    // it records every call in logs/orim-installer.log, one argument per line.
    void use_kit_script() const
    {
        std::filesystem::copy_file(tui::kit_source_dir() + "/orim-installer.sh",
                                   kit_.path() + "/orim-installer.sh",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The calls the kit's own script recorded, each as its list of arguments.
    std::vector<std::vector<std::string>> script_calls() const
    {
        std::vector<std::vector<std::string>> calls;
        std::ifstream in(kit_.path() + "/logs/orim-installer.log");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("# ", 0) == 0)
                calls.emplace_back();
            else if (!calls.empty() && line.size() >= 2 && line.front() == '[' &&
                     line.back() == ']')
                calls.back().push_back(line.substr(1, line.size() - 2));
        }
        return calls;
    }

    // One more environment variable for the installer.
    void env(const std::string &name, const std::string &value) { env_.push_back({name, value}); }

    // Every recorded run of the installer script, in order.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(kit_.path() + "/calls.log");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Detection reports one GPU of `arch`; the kit holds a dependency list for
    // gfx1210 only, so that architecture is the one that needs its own kernel.
    void gpu(const std::string &arch)
    {
        kit_.write("gpu_fixture.txt", "Vela X300\t7410\tvx3\t" + arch + "\n");
        env_.push_back({"ORIM_GPU_FIXTURE", kit_.path() + "/gpu_fixture.txt"});
    }

    tui::LaunchOptions options() const
    {
        tui::LaunchOptions options;
        options.program = orim_ui();
        options.workdir = kit_.path();
        options.env = env_;
        const char *path = getenv("PATH");
        options.env.push_back(
            {"PATH", bin_.path() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
        return options;
    }

    // Runs orim_ui after `setup` in a private mount namespace.
    tui::LaunchOptions namespace_options(const std::string &setup) const
    {
        tui::LaunchOptions options = this->options();
        options.program = "/usr/bin/unshare";
        options.args = {"-m", "sh", "-c", setup + " && exec " + orim_ui()};
        return options;
    }

private:
    static int count_lines(const std::string &file)
    {
        std::ifstream in(file);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    }

    scratch::Folder kit_;
    scratch::Folder bin_;
    std::vector<std::pair<std::string, std::string>> env_;
};

// True when this process may make a private mount namespace and mount in it.
inline bool mount_namespace_allowed()
{
    return system("unshare -m sh -c 'mount -t tmpfs none /usr/src' >/dev/null 2>&1") == 0;
}

inline void press(tui::Terminal &terminal, tui::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        terminal.key(key);
}

// Terminal row of a window row.
inline int row(int windowRow)
{
    return WIN_ROW + windowRow;
}
inline int col(int windowCol)
{
    return WIN_COL + windowCol;
}

// The text of a window row from a window column up to the right border (or
// `width` cells), trailing blanks removed.
inline std::string text_at(const tui::Terminal &terminal, int windowRow, int windowCol,
                           int width = 0)
{
    int end = width > 0 ? windowCol + width : 84;
    std::string text;
    for (int c = windowCol; c < end && col(c) < terminal.cols(); ++c)
        text += terminal.cell(row(windowRow), col(c)).text;
    size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// The foreground colour of the first cell of `text` on screen; -2 when absent.
inline int colour_of(const tui::Terminal &terminal, const std::string &text)
{
    auto [r, c] = terminal.find_text(text);
    if (r < 0)
        return -2;
    return terminal.cell(r, c).fg;
}

inline bool is_grey(const tui::Terminal &terminal, const std::string &item)
{
    return colour_of(terminal, item) == 4; // colour pair 5: blue
}

// Waits for a condition, then lets the rest of the redraw arrive: one key's
// output may reach the terminal in several pieces.
inline bool wait_settled(tui::Terminal &terminal, const std::function<bool()> &condition,
                         int timeout_ms = 5000, const char *what = "condition")
{
    if (!terminal.wait_until(condition, timeout_ms, what))
        return false;
    terminal.settle(300);
    return true;
}

inline bool wait_text_settled(tui::Terminal &terminal, const std::string &text)
{
    if (!terminal.wait_for_text(text))
        return false;
    terminal.settle(300);
    return true;
}

// Waits until the message line reads `text` (from column 1 of the window).
inline bool wait_message(tui::Terminal &terminal, const std::string &text)
{
    if (!terminal.wait_until([&] { return text_at(terminal, 28, 1).rfind(text, 0) == 0; }, 5000,
                             text.c_str()))
        return false;
    // The message comes before the rest of the redraw: let that arrive too.
    terminal.settle(300);
    return true;
}

// Starts orim_ui and waits for the main menu.
inline bool wait_main_menu(tui::Terminal &terminal)
{
    if (!terminal.wait_for_text("Orim Runfile Installer", 8000))
        return false;
    terminal.settle(300);
    return true;
}

// Window row of the highlighted item of a menu, -1 when none. In a menu where
// several items can be chosen, curses also marks each chosen item with " > ",
// drawn in the menu's highlight attributes (bold, or white on blue); the
// current item's mark is plain.
inline int current_item_row(const tui::Terminal &terminal)
{
    for (int r = 3; r < 26; ++r) {
        for (int c = 1; c < 8; ++c) {
            tui::Cell cell = terminal.cell(row(r), col(c));
            if (cell.text == ">" && !cell.bold && cell.bg != 4)
                return r;
        }
    }
    return -1;
}

// Rows showing the current-item mark; one once a move has been drawn whole.
inline int current_marks(const tui::Terminal &terminal)
{
    int marks = 0;
    for (int r = 3; r < 26; ++r) {
        for (int c = 1; c < 8; ++c) {
            tui::Cell cell = terminal.cell(row(r), col(c));
            if (cell.text == ">" && !cell.bold && cell.bg != 4) {
                ++marks;
                break;
            }
        }
    }
    return marks;
}

// Moves the highlight onto the item showing `name`, one key at a time: the next
// key once the mark stands on one other row (or a scrolled list has settled),
// then lets the last redraw (the description row) arrive.
inline bool move_to_item(tui::Terminal &terminal, const std::string &name)
{
    for (int step = 0; step < 70; ++step) {
        int target = terminal.find_text(name).first - WIN_ROW;
        int current = current_item_row(terminal);
        if (target < 0 || current < 0)
            break;
        if (current == target) {
            terminal.settle();
            return true;
        }
        std::string before = terminal.screen_text();
        terminal.key(current < target ? tui::Key::Down : tui::Key::Up);
        // A list that scrolls keeps the mark on its row and changes the rows
        // around it instead: that redraw has no single sign of its end.
        bool moved = false;
        if (!terminal.wait_until(
                [&] {
                    moved = current_marks(terminal) == 1 && current_item_row(terminal) != current;
                    return moved || terminal.screen_text() != before;
                },
                3000, "the highlight to move"))
            break;
        if (!moved)
            terminal.settle();
    }
    terminal.dump_screen(("cannot reach item " + name).c_str());
    return false;
}

// The selection mark beside an item: "X", or " " when it is not chosen.
inline std::string mark_beside(const tui::Terminal &terminal, const std::string &name)
{
    int r = terminal.find_text(name).first;
    return r < 0 ? std::string("?") : terminal.cell(r, col(2)).text;
}

// The text inside the frame on a window row from window column `windowCol` to
// the right border, trailing blanks removed: what the screens' readers compare.
inline std::string window_text(const tui::Terminal &terminal, int windowRow, int windowCol = 1)
{
    return text_at(terminal, windowRow, windowCol);
}

// Opens the pre-install menu from the main menu (its first item).
inline bool open_pre_menu(tui::Terminal &terminal)
{
    if (!wait_main_menu(terminal))
        return false;
    terminal.key(tui::Key::Enter);
    return terminal.wait_for_text("Settings:") && wait_text_settled(terminal, "Graphics [");
}

// Opens the driver options from the main menu (its third item).
inline bool open_driver_menu(tui::Terminal &terminal)
{
    if (!wait_main_menu(terminal))
        return false;
    press(terminal, tui::Key::Down, 2); // Orim Options, Driver Options
    terminal.key(tui::Key::Enter);
    return terminal.wait_for_text("Driver Options") &&
           wait_text_settled(terminal, "Uninstall Driver");
}

// In the pre-install menu: toggles the chosen categories from the first item and
// leaves the highlight on "Display  Dependencies".
inline void choose(tui::Terminal &terminal, bool orim, bool driver, bool graphics)
{
    const bool wanted[3] = {orim, driver, graphics};
    for (bool want : wanted) {
        if (want)
            terminal.key(tui::Key::Enter);
        terminal.key(tui::Key::Down);
    }
}

// The cell between the brackets of a category item.
inline std::string mark_of(const tui::Terminal &terminal, const std::string &item)
{
    auto [r, c] = terminal.find_text(item + " [");
    if (r < 0)
        return "?";
    return terminal.cell(r, c + static_cast<int>(item.size()) + 2).text;
}

// The control line of the install path form.
inline const std::string PATH_FORM_CONTROL = "<ENTER> to exit : Ctrl+D to delete field.";

// In "Orim Options": opens the install path form, clears it, types `path` and
// gives it with Enter. The verdict (and any search it starts) is the caller's
// to wait for.
inline bool type_install_path(tui::Terminal &terminal, const std::string &path)
{
    if (!move_to_item(terminal, "Orim Install Path"))
        return false;
    terminal.key(tui::Key::Enter);
    if (!terminal.wait_for_text(PATH_FORM_CONTROL))
        return false;
    terminal.key(tui::Key::CtrlD);
    terminal.type(path);
    terminal.key(tui::Key::Enter);
    return true;
}

// Enter on the item showing `item`, then waits for `text` to be drawn.
inline bool enter_and_wait(tui::Terminal &terminal, const std::string &item,
                           const std::string &text)
{
    if (!move_to_item(terminal, item))
        return false;
    terminal.key(tui::Key::Enter);
    return wait_text_settled(terminal, text);
}

// In a device or component menu: Space on the item showing `name`, true once
// it bears the "X" mark. Not the pre-install menu's `choose`, which toggles
// categories by position.
inline bool choose_item(tui::Terminal &terminal, const std::string &name)
{
    if (!move_to_item(terminal, name))
        return false;
    terminal.key(tui::Key::Space);
    return wait_settled(terminal, [&] { return mark_beside(terminal, name) == "X"; });
}

// Opens "Orim Options" from the main menu (its second item).
inline bool open_orim_menu(tui::Terminal &terminal)
{
    if (!wait_main_menu(terminal))
        return false;
    terminal.key(tui::Key::Down);
    terminal.key(tui::Key::Enter);
    return wait_text_settled(terminal, "Uninstall Orim");
}

// "Orim Options" opened and the stack switched on with the kit's default
// target; the highlight stays on "Install Orim".
inline bool stack_on(tui::Terminal &terminal)
{
    if (!open_orim_menu(terminal))
        return false;
    terminal.key(tui::Key::Enter);
    return wait_settled(terminal, [&] { return text_at(terminal, 5, 29) == "yes"; });
}

// In "Orim Options": Enter on "Install Orim", true once its row reads `value`.
// Switching on starts a search of the target, so a slow search wants a longer
// `timeout_ms`.
inline bool switch_stack(tui::Terminal &terminal, const char *value, int timeout_ms = 5000)
{
    if (!move_to_item(terminal, "Install Orim"))
        return false;
    terminal.key(tui::Key::Enter);
    return wait_settled(
        terminal, [&] { return text_at(terminal, 5, 29) == value; }, timeout_ms, value);
}

// The progress bar of a search covers the message row while the search runs.
inline bool bar_running(const tui::Terminal &terminal)
{
    return terminal.cell(MESSAGE_ROW, 6).text == "[" && terminal.cell(MESSAGE_ROW, 85).text == "]";
}

// Stack on, target `target`, then into the uninstall menu from "Orim Options".
inline bool open_uninstall(tui::Terminal &terminal, const std::string &target)
{
    if (!stack_on(terminal))
        return false;
    if (!type_install_path(terminal, target))
        return false;
    if (!terminal.wait_for_text(target) || !move_to_item(terminal, "Uninstall Orim"))
        return false;
    if (!terminal.wait_until([&] { return !is_grey(terminal, "Uninstall Orim"); }))
        return false;
    terminal.key(tui::Key::Enter);
    return wait_text_settled(terminal, "Install Locations:");
}

} // namespace menus

#endif
