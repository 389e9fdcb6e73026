// A curses screen on /dev/null: enough for windows and menus whose contents the
// tests read back from curses' own memory, with no terminal involved.
#ifndef ORIM_TESTS_INSTALLER_UTILS_OFFSCREEN_H
#define ORIM_TESTS_INSTALLER_UTILS_OFFSCREEN_H

#include "installer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class OffscreenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        output_ = fopen("/dev/null", "w");
        input_ = fopen("/dev/null", "r");
        ASSERT_NE(output_, nullptr);
        ASSERT_NE(input_, nullptr);
        screen_ = newterm("xterm", output_, input_);
        if (screen_ == nullptr)
            GTEST_SKIP() << "no terminal description for xterm";
        start_color();
        for (short pair = 1; pair <= COLOR_PAIR_COUNT; ++pair)
            init_pair(pair, COLOR_WHITE, COLOR_BLACK);
        win_ = newwin(MAIN_WINDOW_ROWS, MAIN_WINDOW_COLS, 0, 0);
        ASSERT_NE(win_, nullptr);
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
    }

    // Characters of one window row from `col`, `count` cells, as curses holds them.
    std::string text_at(int row, int col, int count) const
    {
        std::string text;
        for (int c = col; c < col + count; ++c)
            text += static_cast<char>(mvwinch(win_, row, c) & A_CHARTEXT);
        return text;
    }
    chtype attributes_at(int row, int col) const { return mvwinch(win_, row, col) & A_ATTRIBUTES; }

    FILE *output_ = nullptr;
    FILE *input_ = nullptr;
    SCREEN *screen_ = nullptr;
    WINDOW *win_ = nullptr;
    MenuData menu_{};
};

#endif
