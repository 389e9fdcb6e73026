// The main menu on a curses screen that writes to /dev/null: its record, its
// screen, and what each key of the main loop does.
#include "headless_screen.h"
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace
{

class MainMenu : public HeadlessScreen
{
protected:
    void SetUp() override
    {
        HeadlessScreen::SetUp();
        g_pConfig = &config_; // the main menu draws from the installer's record
        orim::copy_text(config_.osPrettyName, "Tern Linux 4 (Gull)");
        // One detected GPU whose device id "7410" the menu shows as 0x7410.
        config_.gpuList.detectionRan = true;
        config_.gpuList.count = 1;
        orim::copy_text(config_.gpuList.gpus[0].marketingName, "Vela X300");
        orim::copy_text(config_.gpuList.gpus[0].deviceId, "7410");
        orim::copy_text(config_.gpuList.gpus[0].gfxArch, "gfx1210");
        // The menu is created, drawn and posted before any test reads the window or presses a key.
        ASSERT_EQ(create_main_menu(&menu_, win_, &config_), 0);
        main_menu_draw(&menu_);
        post_menu(menu_.menu);
    }

    // Sends one key to the main loop's handler; returns {quit, installChosen}.
    std::pair<bool, bool> press(int key)
    {
        bool quit = false;
        bool installChosen = false;
        main_menu_handle_key(&menu_, key, &quit, &installChosen);
        return {quit, installChosen};
    }
    // post_menu on a menu that is already posted returns E_POSTED. If the menu is not posted, this
    // call posts it as a side effect.
    bool posted() const { return post_menu(menu_.menu) == E_POSTED; }
};

TEST_F(MainMenu, InstallStartsGreyAndTheScreenIsInPlace)
{
    // Install starts unselectable, and a grey item is drawn with the blue pair.
    ITEM *install = menu_.lists[0].items[MAIN_MENU_INSTALL_INDEX];
    EXPECT_EQ(item_opts(install) & O_SELECTABLE, 0);
    EXPECT_EQ(menu_grey(menu_.menu), static_cast<chtype>(COLOR_PAIR(PAIR_BLUE)));

    EXPECT_EQ(text(1, 31, 22), "Orim Runfile Installer");
    EXPECT_EQ(text(3, 2, 19), "Tern Linux 4 (Gull)");
    EXPECT_EQ(PAIR_NUMBER(cell(3, 2)), PAIR_MAGENTA);
    EXPECT_EQ(text(4, 2, 40), "Vela X300 (Device: 0x7410, GFX: gfx1210)");
    EXPECT_EQ(text(10, 4, 25), "Pre-Install Configuration");
    EXPECT_EQ(text(17, 4, 11), "< INSTALL >");
    EXPECT_EQ(text(MESSAGE_ROW, VERSION_TAG_COL, 10), "v1.3-7.0.1");
    // The control line is drawn on stdscr and not on the main window.
    EXPECT_EQ(mvwinch(stdscr, CONTROL_LINE_ROW, 0) & A_CHARTEXT, chtype{'F'});
    // The box's sides sit at columns 0 and 84 of the 85-column window.
    EXPECT_TRUE(is_vline(15, 0));
    EXPECT_TRUE(is_vline(15, 84));
}

TEST_F(MainMenu, ArrowsSkipSeparatorsAndRefreshTheDescription)
{
    const struct {
        int key;
        int index;
        const char *description;
    } steps[] = {
        {KEY_DOWN, 2, "* Set Orim install options."},
        {KEY_DOWN, 3, "* Set vazire driver install options."},
        {KEY_DOWN, 5, "* Post-installation configuration."},
        {KEY_DOWN, 7, "* Install Orim configuration."},
        {KEY_DOWN, 7, "* Install Orim configuration."},
        {KEY_UP, 5, "* Post-installation configuration."},
        {KEY_UP, 3, "* Set vazire driver install options."},
        {KEY_UP, 2, "* Set Orim install options."},
        {KEY_UP, 0, "* Pre-installation configuration."},
        {'x', 0, "* Pre-installation configuration."},
    };
    for (const auto &step : steps) {
        EXPECT_EQ(press(step.key), std::make_pair(false, false));
        EXPECT_EQ(current(), step.index);
        EXPECT_EQ(text(DESCRIPTION_ROW, 1, static_cast<int>(strlen(step.description))),
                  step.description);
    }
}

TEST_F(MainMenu, F1QuitsWithoutInstalling)
{
    EXPECT_EQ(press(KEY_F(1)), std::make_pair(true, false));
}

TEST_F(MainMenu, EnterOnInstallFinishesOnlyWhenEnabled)
{
    go_to(MAIN_MENU_INSTALL_INDEX);
    // While install is disabled, Enter neither quits nor installs, and the menu is drawn and
    // posted again.
    EXPECT_EQ(press('\n'), std::make_pair(false, false));
    EXPECT_TRUE(posted());
    EXPECT_EQ(text(1, 31, 22), "Orim Runfile Installer"); // redrawn

    config_.installEnabled = true;
    EXPECT_EQ(press('\n'), std::make_pair(true, true));
}

TEST_F(MainMenu, EnterOnOtherEntriesRedrawsAndPostsAgain)
{
    // Each Enter clears the stale text at row 6 through a full redraw and keeps the same current
    // item.
    for (int index : {0, 5}) {
        go_to(index);
        mvwaddstr(win_, 6, 2, "stale");
        EXPECT_EQ(press('\n'), std::make_pair(false, false));
        EXPECT_TRUE(posted());
        EXPECT_EQ(text(6, 2, 5), "     ") << index;
        EXPECT_EQ(current(), index);
    }
}

TEST_F(MainMenu, ResizeRedrawsOnlyWhileTheWindowFits)
{
    mvwaddstr(win_, 6, 2, "stale");
    EXPECT_EQ(press(KEY_RESIZE), std::make_pair(false, false));
    EXPECT_EQ(text(6, 2, 5), "     ");
    EXPECT_TRUE(posted());

    // At 29 rows the window is smaller than the 30-row main window, so a resize is ignored: the
    // stale text stays and the size is not restored.
    wresize(win_, 29, 85);
    mvwaddstr(win_, 6, 2, "stale");
    press(KEY_RESIZE);
    EXPECT_EQ(text(6, 2, 5), "stale");
    EXPECT_EQ(getmaxy(win_), 29);
}

} // namespace
