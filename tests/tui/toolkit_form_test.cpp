// The one-line text form inside a menu window: typing, the length limit, deleting,
// clearing, and Enter keeping the text. The demo prints the fields after curses ends.
#include "toolkit_demo/toolkit_demo_launch.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr int FIELD_ROW = toolkit::WINDOW_ROW + 14;
constexpr int FIELD_COL = toolkit::WINDOW_COL + 30;

struct FormCase {
    const char *name;
    const char *first;  // initial text of field 1 (the cursor starts after it)
    const char *second; // initial text of field 2
    bool arrows;        // moving between fields allowed
    std::function<void(tui::Terminal &)> keys;
    std::string expectFirst;
    std::string expectSecond;
};

void press(tui::Terminal &terminal, tui::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i)
        terminal.key(key);
}

std::string digits(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + i % 10);
    return text;
}

std::string without(std::string text, size_t index)
{
    text.erase(index, 1);
    return text;
}

TEST(TextForm, EditingKeys)
{
    const FormCase cases[] = {
        {"Enter keeps an unchanged text", "/opt", "", false, [](tui::Terminal &) {}, "/opt", ""},
        {"typing goes after the text", "/opt", "", false, [](tui::Terminal &t) { t.type("/orim"); },
         "/opt/orim", ""},
        // The field keeps 100 and says so; Enter waits until the text is edited,
        // so a text cut short is never taken for the one typed.
        {"typing past 100 characters is refused and holds Enter until an edit", "", "", false,
         [](tui::Terminal &t) {
             t.type(digits(110));
             ASSERT_TRUE(t.wait_for_text("ERROR: The field can hold at most 100 characters."));
             t.key(tui::Key::Enter);
             t.settle(300);
             EXPECT_FALSE(t.exited());
             // A full field keeps the cursor on its last character.
             press(t, tui::Key::Backspace);
         },
         without(digits(100), 98), ""},
        {"Backspace deletes left of the cursor", "abc", "", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Left);
             press(t, tui::Key::Backspace);
         },
         "ac", ""},
        {"Backspace at the first column deletes nothing", "abc", "", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Left, 3);
             press(t, tui::Key::Backspace, 2);
             t.type(">");
         },
         ">abc", ""},
        {"Backspace empties the field and stops", "abc", "", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Backspace, 5);
             t.type("z");
         },
         "z", ""},
        {"Delete removes the character under the cursor", "abc", "", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Left, 2);
             press(t, tui::Key::Delete);
         },
         "ac", ""},
        {"Ctrl+D clears the whole field", "/opt/orim", "", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Left, 4);
             press(t, tui::Key::CtrlD);
             t.type("/srv");
         },
         "/srv", ""},
        {"Up and Down are ignored without moving between fields", "abc", "second", false,
         [](tui::Terminal &t) {
             press(t, tui::Key::Left, 2);
             press(t, tui::Key::Down);
             t.type("X");
             press(t, tui::Key::Up);
             t.type("Y");
         },
         "aXYbc", "second"},
        {"Down moves to the next field when allowed", "abc", "second", true,
         [](tui::Terminal &t) {
             press(t, tui::Key::Down);
             t.type("X");
         },
         "abc", "secondX"},
        // A field wider than its 50 visible columns scrolls sideways; Backspace still
        // deletes when the cursor stands on the first visible column with text left of it.
        {"Backspace in a field scrolled sideways", "", "", false,
         [](tui::Terminal &t) {
             t.type(digits(70));
             press(t, tui::Key::Left, 49);
             press(t, tui::Key::Backspace);
         },
         without(digits(70), 20), ""},
    };
    for (const FormCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"form", c.first, c.second};
        if (c.arrows)
            args.push_back("arrows");
        tui::Terminal terminal(toolkit::demo(args));
        ASSERT_TRUE(terminal.wait_for_text("Type the text : Enter to keep it : Ctrl+D to clear"));
        c.keys(terminal);
        terminal.key(tui::Key::Enter);
        ASSERT_EQ(terminal.wait_exit(), 0);
        std::string output = terminal.output_after_curses();
        EXPECT_NE(output.find("field 1: [" + c.expectFirst + "] length " +
                              std::to_string(c.expectFirst.size())),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("field 2: [" + c.expectSecond + "]"), std::string::npos) << output;
    }
}

TEST(TextForm, FieldShowsItsTextWithTheCursorVisible)
{
    tui::Terminal terminal(toolkit::demo({"form", "/opt", "second"}));
    ASSERT_TRUE(terminal.wait_for_text("/opt"));
    terminal.settle(100);
    EXPECT_EQ(terminal.find_text("/opt"), std::make_pair(FIELD_ROW, FIELD_COL));
    EXPECT_EQ(terminal.find_text("second"), std::make_pair(FIELD_ROW + 1, FIELD_COL));
    EXPECT_EQ(terminal.row_text(35), "Type the text : Enter to keep it : Ctrl+D to clear");
    // Typing 60 characters scrolls the field: its start leaves the 50 visible columns.
    terminal.type("/" + std::string(59, 'q'));
    ASSERT_TRUE(terminal.wait_until([&] { return !terminal.screen_contains("/opt"); }, 5000,
                                    "field scrolled sideways"));
    terminal.resize(42, 102); // passed to the form library, no effect on the text
    terminal.settle();
    terminal.key(tui::Key::Enter);
    ASSERT_EQ(terminal.wait_exit(), 0);
    EXPECT_NE(terminal.output_after_curses().find("field 1: [/opt/" + std::string(59, 'q') + "]"),
              std::string::npos)
        << terminal.output_after_curses();
}

} // namespace
