// A real curses screen for unit tests whose output goes to /dev/null, with the
// 30 by 85 main window and a configuration record carrying a version tag.
#ifndef ORIM_TESTS_INSTALLER_HEADLESS_SCREEN_H
#define ORIM_TESTS_INSTALLER_HEADLESS_SCREEN_H

#include "installer.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

// Gives each test a fresh curses screen made with newterm onto /dev/null, so menus draw and can be
// read back without a terminal. SetUp's order matters: the screen must exist before start_color,
// colours before init_pair, and the screen before newwin.
class HeadlessScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ncurses takes LINES and COLUMNS from the environment over the terminal size, so the
        // screen is 40 by 100 and larger than the main window.
        setenv("LINES", "40", 1);
        setenv("COLUMNS", "100", 1);
        output_ = fopen("/dev/null", "w");
        input_ = fopen("/dev/null", "r");
        ASSERT_NE(output_, nullptr);
        ASSERT_NE(input_, nullptr);
        screen_ = newterm("xterm-256color", output_, input_);
        ASSERT_NE(screen_, nullptr) << "no terminfo entry for xterm-256color";
        start_color();
        // Every pair is white on black; the tests check text and pair numbers, not actual colours.
        for (short pair = 1; pair <= COLOR_PAIR_COUNT; ++pair)
            init_pair(pair, COLOR_WHITE, COLOR_BLACK);
        win_ = newwin(MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS, MAIN_WINDOW_ROW, MAIN_WINDOW_COL);
        ASSERT_NE(win_, nullptr);
        keypad(win_, TRUE);
        // These two version lines become the tag the main menu shows as "v1.3-7.0.1".
        orim::copy_text(config_.versionLines[0], "1.3");
        orim::copy_text(config_.versionLines[1], "7.0.1");
    }

    // gtest runs TearDown even after a fatal failure in SetUp, which is why each handle is checked
    // before it is released. The menu goes before its window, and endwin before delscreen.
    void TearDown() override
    {
        destroy_menu(&menu_);
        if (win_ != nullptr)
            delwin(win_);
        if (screen_ != nullptr) {
            endwin();
            delscreen(screen_);
        }
        if (output_ != nullptr)
            fclose(output_);
        if (input_ != nullptr)
            fclose(input_);
    }

    std::string text(int row, int col, int length) const
    {
        // One extra zeroed byte keeps the result terminated, since mvwinnstr copies at most length
        // characters.
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
        mvwinnstr(win_, row, col, buffer.data(), length);
        return buffer.data();
    }
    chtype cell(int row, int col) const { return mvwinch(win_, row, col); }
    bool is_vline(int row, int col) const
    {
        // Masks off attributes and colour so only the character is compared.
        return (cell(row, col) & A_CHARTEXT) == (ACS_VLINE & A_CHARTEXT);
    }
    int current() const { return item_index(current_item(menu_.menu)); }
    void go_to(int index) { set_current_item(menu_.menu, menu_.lists[0].items[index]); }
    // Keys for a key loop; curses hands pushed keys back last in, first out.
    static void keys(std::initializer_list<int> sequence)
    {
        // For example, keys({'a', 'b'}) pushes 'b' first and 'a' last, so getch returns 'a' first.
        std::vector<int> reversed(sequence);
        for (auto key = reversed.rbegin(); key != reversed.rend(); ++key)
            ungetch(*key);
    }

    FILE *output_ = nullptr;
    FILE *input_ = nullptr;
    SCREEN *screen_ = nullptr;
    WINDOW *win_ = nullptr;
    OfflineConfig config_{};
    MenuData menu_{};
};

#endif
