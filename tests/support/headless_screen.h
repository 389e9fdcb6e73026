// A real curses screen for in-process unit tests: output goes to /dev/null, keys
// come from nowhere (end of file), from keys pushed back with ungetch, or from a
// pipe the test writes terminal sequences into. Windows, menus and forms run for
// real and the tests read what they drew back from curses' own memory.
#ifndef ORIM_TESTS_SUPPORT_HEADLESS_SCREEN_H
#define ORIM_TESTS_SUPPORT_HEADLESS_SCREEN_H

#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// Where the screen reads its keys from.
enum class ScreenKeys {
    None, // end of file at once; keys pushed back with push_keys still come first
    Pipe, // whatever queue_keys wrote
};

// The screen is 40 by 100 so the program's 30 by 85 main window at (4, 4) and the
// control line below it fit; `win_` is that main window, made by the program's own
// function. `config_` carries a version tag for menus that show it.
class HeadlessScreen : public ::testing::Test
{
protected:
    void SetUp() override { open_screen(ScreenKeys::None); }

    // `terminal` names the terminal description curses draws for.
    void open_screen(ScreenKeys keys, const char *terminal = "xterm-256color")
    {
        save_env("LINES", savedLines_);
        save_env("COLUMNS", savedColumns_);
        ASSERT_EQ(setenv("LINES", "40", 1), 0);
        ASSERT_EQ(setenv("COLUMNS", "100", 1), 0);
        output_ = fopen("/dev/null", "w");
        ASSERT_NE(output_, nullptr);
        if (keys == ScreenKeys::Pipe) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            keysOut_ = fds[1];
            input_ = fdopen(fds[0], "r");
            if (input_ == nullptr)
                close(fds[0]);
        } else {
            input_ = fopen("/dev/null", "r");
        }
        ASSERT_NE(input_, nullptr);
        screen_ = newterm(terminal, output_, input_);
        ASSERT_NE(screen_, nullptr) << "no terminfo entry for " << terminal;
        start_color();
        for (short pair = 1; pair <= COLOR_PAIR_COUNT; ++pair)
            init_pair(pair, COLOR_WHITE, COLOR_BLACK);
        win_ = create_main_window();
        ASSERT_NE(win_, nullptr);
        orim::copy_text(config_.versionLines[0], "1.3");
        orim::copy_text(config_.versionLines[1], "7.0.1");
    }

    void TearDown() override
    {
        if (screen_ != nullptr) {
            if (menu_.menu != nullptr || menu_.lists[0].items != nullptr)
                destroy_menu(&menu_);
            if (win_ != nullptr)
                delwin(win_);
            endwin();
            delscreen(screen_);
        }
        if (output_ != nullptr)
            fclose(output_);
        if (input_ != nullptr)
            fclose(input_);
        if (keysOut_ >= 0)
            close(keysOut_);
        restore_env("LINES", savedLines_);
        restore_env("COLUMNS", savedColumns_);
    }

    // `count` cells of one window row from `col`, one character each, as curses
    // holds them.
    std::string text(int row, int col, int count) const
    {
        std::string cells;
        for (int c = col; c < col + count; ++c)
            cells += static_cast<char>(cell(row, c) & A_CHARTEXT);
        return cells;
    }
    chtype cell(int row, int col) const { return mvwinch(win_, row, col); }
    chtype attributes_at(int row, int col) const { return cell(row, col) & A_ATTRIBUTES; }
    bool is_vline(int row, int col) const
    {
        return (cell(row, col) & A_CHARTEXT) == (ACS_VLINE & A_CHARTEXT);
    }
    int current() const { return item_index(current_item(menu_.menu)); }
    void go_to(int index) { set_current_item(menu_.menu, menu_.lists[0].items[index]); }

    // Keys for a key loop; curses hands pushed keys back last in, first out.
    static void push_keys(std::initializer_list<int> sequence)
    {
        std::vector<int> reversed(sequence);
        for (auto key = reversed.rbegin(); key != reversed.rend(); ++key)
            ungetch(*key);
    }
    // Bytes for the next reads of a ScreenKeys::Pipe screen: arrows in the
    // terminal's own sequences.
    void queue_keys(const std::string &bytes)
    {
        ASSERT_GE(keysOut_, 0) << "the screen reads no pipe";
        ASSERT_EQ(write(keysOut_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    FILE *output_ = nullptr;
    FILE *input_ = nullptr;
    int keysOut_ = -1;
    SCREEN *screen_ = nullptr;
    WINDOW *win_ = nullptr;
    OfflineConfig config_{};
    MenuData menu_{};

private:
    struct SavedEnv {
        bool set = false;
        std::string value;
    };
    static void save_env(const char *name, SavedEnv &saved)
    {
        const char *value = getenv(name);
        saved.set = value != nullptr;
        saved.value = value != nullptr ? value : "";
    }
    static void restore_env(const char *name, const SavedEnv &saved)
    {
        if (saved.set)
            setenv(name, saved.value.c_str(), 1);
        else
            unsetenv(name);
    }
    SavedEnv savedLines_;
    SavedEnv savedColumns_;
};

#endif
