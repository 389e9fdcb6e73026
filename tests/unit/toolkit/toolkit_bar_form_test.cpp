// The progress bar's text and the child's result, and the text form's key rules
// and field properties (against the real form library on a screen that writes to
// /dev/null).
#include "child_process.h"
#include "headless_screen.h"
#include "offline_config.h"
#include "toolkit/form_rules.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

TEST(ProgressBarText, FilledCellsFromPercent)
{
    const std::pair<int, int> cases[] = {{0, 0},   {1, 0},    {2, 1},    {50, 39},
                                         {99, 77}, {100, 78}, {101, 78}, {-5, 0}};
    for (auto [percent, cells] : cases)
        EXPECT_EQ(progress_filled_cells(percent), cells) << percent << "%";
}

std::string bar_text(int percent, bool withNumber)
{
    char bar[PROGRESS_BAR_TEXT_LENGTH + 1];
    EXPECT_TRUE(format_progress_bar(percent, withNumber, bar, sizeof bar));
    return bar;
}

TEST(ProgressBarText, TextWithAndWithoutTheNumber)
{
    EXPECT_EQ(bar_text(50, false), "[" + std::string(39, '#') + std::string(39, ' ') + "]");
    EXPECT_EQ(bar_text(100, false), "[" + std::string(78, '#') + "]");
    EXPECT_EQ(bar_text(1, false), "[" + std::string(78, ' ') + "]");
    // The number stands over "[" and the first three cells, right-aligned.
    EXPECT_EQ(bar_text(50, true), " 50%" + std::string(36, '#') + std::string(39, ' ') + "]");
    EXPECT_EQ(bar_text(7, true), "  7%" + std::string(2, '#') + std::string(73, ' ') + "]");
    EXPECT_EQ(bar_text(100, true), "100%" + std::string(75, '#') + "]");
}

TEST(ProgressBarText, RefusesABufferTooSmall)
{
    char small[PROGRESS_BAR_TEXT_LENGTH];
    small[0] = 'x';
    EXPECT_FALSE(format_progress_bar(50, false, small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST(ProgressBarText, SweepStartsOverAfterHundred)
{
    EXPECT_EQ(progress_next_percent(0), 1);
    EXPECT_EQ(progress_next_percent(99), 100);
    EXPECT_EQ(progress_next_percent(100), 0);
}

TEST(ProgressBarText, ChildResultFromRealWaitStatuses)
{
    struct Case {
        int code;   // exit code, or -signal
        int result; // what the waiting function reports
    };
    for (Case c : {Case{0, 0}, Case{3, 3}, Case{255, 255}, Case{-SIGKILL, 128 + SIGKILL},
                   Case{-SIGTERM, 128 + SIGTERM}}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (c.code < 0)
                raise(-c.code);
            _exit(c.code);
        }
        int status = 0;
        ASSERT_EQ(child_process::wait_bounded(child, &status), child);
        EXPECT_EQ(child_result_from_wait_status(status), c.result) << c.code;
    }
}

TEST(ProgressBarText, WaitingForAProcessThatIsNoChildFails)
{
    // Process 1 is never our child; waiting cannot succeed and must not report 0.
    // A wait that never gives up fails the test within seconds.
    child_process::Outcome outcome =
        child_process::run([] { EXPECT_EQ(wait_with_progress_bar(1, 1000, false), -1); }, 5);
    EXPECT_EQ(outcome, child_process::Outcome::passed);
}

TEST(FormRules, BackspaceOnlyWithTextLeftOfTheCursor)
{
    EXPECT_FALSE(form_backspace_deletes(30, 30, 0));
    EXPECT_TRUE(form_backspace_deletes(31, 30, 0));
    EXPECT_TRUE(form_backspace_deletes(30, 30, 12)); // scrolled sideways
}

TEST(FormRules, KeyActions)
{
    struct Case {
        int key;
        bool arrows;
        FormKeyAction action;
    };
    const Case cases[] = {
        {'\n', false, FormKeyAction::Finish},
        {4, false, FormKeyAction::Clear},
        {8, false, FormKeyAction::DeletePrevious},
        {127, false, FormKeyAction::DeletePrevious},
        {KEY_BACKSPACE, false, FormKeyAction::DeletePrevious},
        {KEY_DC, false, FormKeyAction::DeleteChar},
        {KEY_LEFT, false, FormKeyAction::Left},
        {KEY_RIGHT, false, FormKeyAction::Right},
        {KEY_DOWN, false, FormKeyAction::Ignore},
        {KEY_UP, false, FormKeyAction::Ignore},
        {KEY_DOWN, true, FormKeyAction::NextField},
        {KEY_UP, true, FormKeyAction::PrevField},
        {'a', false, FormKeyAction::PassOn},
        {KEY_RESIZE, false, FormKeyAction::Redraw},
        {KEY_RESIZE, true, FormKeyAction::Redraw},
    };
    for (const Case &c : cases)
        EXPECT_EQ(form_key_action(c.key, c.arrows), c.action) << c.key << " " << c.arrows;
}

TEST(FormRules, TextKeysAndTheOverflowThatHoldsEnter)
{
    EXPECT_TRUE(form_key_is_text('a'));
    EXPECT_TRUE(form_key_is_text(' '));
    EXPECT_TRUE(form_key_is_text(0xC3)); // a byte of a UTF-8 sequence
    EXPECT_FALSE(form_key_is_text('\n'));
    EXPECT_FALSE(form_key_is_text(4));
    EXPECT_FALSE(form_key_is_text(127));
    EXPECT_FALSE(form_key_is_text(KEY_LEFT));
    EXPECT_FALSE(form_key_is_text(KEY_RESIZE));

    struct Case {
        const char *name;
        bool overflowed;
        FormKeyAction action;
        bool isText;
        bool stored;
        bool after;
    };
    const Case cases[] = {
        {"a refused character", false, FormKeyAction::PassOn, true, false, true},
        {"a stored character", true, FormKeyAction::PassOn, true, true, false},
        {"a key the library does not know", true, FormKeyAction::PassOn, false, false, true},
        {"a deletion", true, FormKeyAction::DeletePrevious, false, true, false},
        {"a deletion with nothing to delete", true, FormKeyAction::DeletePrevious, false, false,
         true},
        {"deleting under the cursor", true, FormKeyAction::DeleteChar, false, true, false},
        {"clearing", true, FormKeyAction::Clear, false, true, false},
        {"moving the cursor", true, FormKeyAction::Left, false, true, true},
        {"a resize", true, FormKeyAction::Redraw, false, true, true},
        {"Enter while full", true, FormKeyAction::Finish, false, true, true},
        {"nothing refused", false, FormKeyAction::Right, false, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(form_overflow_after(c.overflowed, c.action, c.isText, c.stored), c.after)
            << c.name;
}

// A curses screen whose output goes nowhere, so the form library runs for real.
class FormOnScreen : public HeadlessScreen
{
};

TEST_F(FormOnScreen, NineteenFieldsAreTheMost)
{
    MenuData data = {};
    EXPECT_EQ(create_form(&data, win_, 20, 50, 1, 1, 2), -1);
    EXPECT_EQ(data.form, nullptr);
    EXPECT_EQ(data.fields[0], nullptr);
    EXPECT_EQ(create_form(&data, win_, 0, 50, 1, 1, 2), -1);

    ASSERT_EQ(create_form(&data, win_, 19, 50, 1, 1, 2), 0);
    EXPECT_EQ(data.fieldCount, 19);
    EXPECT_NE(data.fields[18], nullptr);
    EXPECT_EQ(data.fields[19], nullptr);
    int row = 0, col = 0, ignored = 0;
    ASSERT_EQ(field_info(data.fields[18], &ignored, &ignored, &row, &col, &ignored, &ignored),
              E_OK);
    EXPECT_EQ(row, 19);
    EXPECT_EQ(col, 2);
    destroy_form(&data);
    EXPECT_EQ(data.form, nullptr);
    EXPECT_EQ(data.fieldCount, 0);
    EXPECT_EQ(data.fields[0], nullptr);
}

TEST_F(FormOnScreen, FieldGrowsToHundredCharactersAndKeepsText)
{
    MenuData data = {};
    ASSERT_EQ(create_form(&data, win_, 1, 50, 1, 8, 29), 0);
    ASSERT_EQ(post_form(data.form), E_OK);
    // Typing at the first position must not wipe the text already there.
    set_field_buffer(data.fields[0], 0, "/opt");
    form_driver(data.form, REQ_BEG_LINE);
    form_driver(data.form, 'x');
    int refused = 0;
    for (int i = 0; i < 120; ++i)
        if (form_driver(data.form, 'a' + i % 26) != E_OK)
            ++refused;
    form_driver(data.form, REQ_VALIDATION);
    std::string text = field_buffer(data.fields[0], 0);
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text.size(), static_cast<size_t>(FORM_FIELD_MAX_LENGTH));
    EXPECT_EQ(text.substr(0, 1), "x");
    EXPECT_EQ(text.substr(text.size() - 4), "/opt");
    EXPECT_EQ(refused, 120 - (FORM_FIELD_MAX_LENGTH - 5));
    // A full field does not jump to another one.
    EXPECT_EQ(current_field(data.form), data.fields[0]);
    destroy_form(&data);
}

// When the terminal goes away mid-edit, keys only come back as errors: the loop
// must end with the text typed so far instead of spinning on them. It runs in a
// child whose standard input is a pipe with no writer left (the terminal gone)
// and whose alarm ends a loop that never returns.
TEST_F(FormOnScreen, EditingEndsWithTheTextWhenTheTerminalIsGone)
{
    child_process::Outcome outcome = child_process::run([&] {
        alarm(5);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[1]);
        ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
        close(fds[0]);

        MenuData data = {};
        data.win = win_;
        ASSERT_EQ(create_form(&data, win_, 1, 50, 1, 8, 29), 0);
        ASSERT_EQ(post_form(data.form), E_OK);
        push_keys({'a', 'b'});
        form_loop(&data, false);
        std::string text = field_buffer(data.fields[0], 0);
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(text, "ab");
        destroy_form(&data);
    });
    EXPECT_EQ(outcome, child_process::Outcome::passed) << "see the child's messages above";
}

} // namespace
