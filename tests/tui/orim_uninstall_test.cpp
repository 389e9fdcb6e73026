// The uninstall menu as a user sees it: the copies found under the target with
// their type letters, and the removal of a chosen copy through the kit's script.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using menus::Kit;
using menus::move_to_item;
using menus::text_at;
using tui::Key;

using Call = std::vector<std::string>;

constexpr int RED = 1;
constexpr int GREEN = 2;
constexpr int YELLOW = 3;

using menus::open_uninstall;

// Chooses the copy at `path` and takes "<UNINSTALL>".
bool uninstall(tui::Terminal &terminal, const std::string &path)
{
    if (!move_to_item(terminal, path))
        return false;
    terminal.key(Key::Space);
    if (!menus::wait_message(terminal, "Uninstall: " + path))
        return false;
    if (!move_to_item(terminal, "<UNINSTALL>"))
        return false;
    terminal.key(Key::Enter);
    return menus::wait_message(terminal, "Uninstall Complete.");
}

// The type letter standing beside the row that shows `text`.
std::string letter_beside(const tui::Terminal &terminal, const std::string &text)
{
    int r = terminal.find_text(text).first;
    return r < 0 ? std::string("?") : terminal.cell(r, menus::col(3)).text;
}

TEST(OrimUninstall, RemovesARunfileCopyWithThePrefixAsOneWord)
{
    Kit kit;
    kit.use_kit_script();
    scratch::Folder targets;
    const std::string target = targets.at("my stack");
    std::filesystem::create_directories(target + "/orim/core-7.0.0");
    std::filesystem::create_directories(target + "/old/orim/core-6.4.2");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));

    EXPECT_TRUE(terminal.screen_contains("Orim 7.0.1 Install Locations: 2"));
    EXPECT_EQ(letter_beside(terminal, target + "/old/orim/core-6.4.2"), "R");
    EXPECT_EQ(letter_beside(terminal, target + "/orim/core-7.0.0"), "C");
    EXPECT_TRUE(terminal.screen_contains("P Package manager"));
    EXPECT_TRUE(terminal.screen_contains("C Runfile Conflict"));
    EXPECT_TRUE(terminal.screen_contains("R Runfile"));

    // Each letter in its own colour, bold: "C" a warning, "R" like a valid value.
    for (const auto &[path, colour] : {std::pair{target + "/old/orim/core-6.4.2", GREEN},
                                       std::pair{target + "/orim/core-7.0.0", YELLOW}}) {
        SCOPED_TRACE(path);
        tui::Cell letter = terminal.cell(terminal.find_text(path).first, menus::col(3));
        EXPECT_EQ(letter.fg, colour);
        EXPECT_TRUE(letter.bold);
    }

    ASSERT_TRUE(uninstall(terminal, target + "/old/orim/core-6.4.2"));
    EXPECT_EQ(kit.script_calls(),
              (std::vector<Call>{{"target=" + target + "/old", "gfx=all", "uninstall-orim"}}));
    EXPECT_TRUE(menus::is_grey(terminal, target + "/old/orim/core-6.4.2"));
    // Success in the colour of success, never the error colour.
    EXPECT_EQ(menus::colour_of(terminal, "Uninstall Complete."), GREEN);

    ASSERT_TRUE(uninstall(terminal, target + "/orim/core-7.0.0"));
    EXPECT_EQ(kit.script_calls().back(), (Call{"target=" + target, "gfx=all", "uninstall-orim"}));
}

TEST(OrimUninstall, EveryListedCopyStaysReachableAfterRemovals)
{
    Kit kit;
    kit.use_kit_script();
    scratch::Folder targets;
    const std::string target = targets.at("t");
    const char *versions[] = {"6.1.0", "6.2.0", "6.3.0"};
    for (const char *version : versions)
        std::filesystem::create_directories(target + "/v" + version + "/orim/core-" + version);
    std::filesystem::create_directories(target + "/orim/core-7.0.0");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));

    // Removing the first copies must not cut the list short: the last entry
    // (the fourth) can still be chosen and removed in the same visit.
    ASSERT_TRUE(uninstall(terminal, target + "/v6.1.0/orim/core-6.1.0"));
    ASSERT_TRUE(uninstall(terminal, target + "/v6.2.0/orim/core-6.2.0"));
    ASSERT_TRUE(uninstall(terminal, target + "/orim/core-7.0.0"));
    std::vector<Call> calls = kit.script_calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], (Call{"target=" + target, "gfx=all", "uninstall-orim"}));
    EXPECT_EQ(letter_beside(terminal, target + "/orim/core-7.0.0"), "C");
}

// Rows 5 to 22 show the menu; each shown path has its own letter ("C" for
// `conflict`, "R" for the others), and no letter stands on a row without a path.
void expect_letters_beside_their_paths(const tui::Terminal &terminal, const std::string &conflict)
{
    for (int r = 5; r <= 25; ++r) {
        std::string rowText = text_at(terminal, r, 4, 60);
        std::string letter = terminal.cell(menus::row(r), menus::col(3)).text;
        bool isPath = rowText.find("/orim/core-") != std::string::npos;
        SCOPED_TRACE("row " + std::to_string(r) + ": " + rowText);
        if (!isPath)
            EXPECT_EQ(letter, " ");
        else if (rowText.find(conflict) != std::string::npos)
            EXPECT_EQ(letter, "C");
        else
            EXPECT_EQ(letter, "R");
    }
}

TEST(OrimUninstall, TypeLettersFollowTheRowsShownWithThirtyCopies)
{
    Kit kit;
    scratch::Folder targets;
    const std::string target = targets.at("many");
    std::vector<std::string> paths;
    for (int i = 10; i < 39; ++i) {
        std::string version = "6." + std::to_string(i) + ".0";
        paths.push_back(target + "/v" + version + "/orim/core-" + version);
    }
    paths.push_back(target + "/orim/core-7.0.0"); // sorts last: the conflict
    for (const std::string &path : paths)
        std::filesystem::create_directories(path);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));
    EXPECT_TRUE(terminal.screen_contains("Install Locations: 30"));

    const std::string conflict = target + "/orim/core-7.0.0";
    expect_letters_beside_their_paths(terminal, conflict);
    ASSERT_TRUE(move_to_item(terminal, "<DONE>")); // scrolls to the end of the list
    EXPECT_TRUE(terminal.screen_contains(conflict));
    expect_letters_beside_their_paths(terminal, conflict);
    // And back to the top, one row at a time.
    menus::press(terminal, Key::Up, 34);
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return text_at(terminal, 5, 7).rfind(paths[0], 0) == 0; }));
    expect_letters_beside_their_paths(terminal, conflict);
}

TEST(OrimUninstall, TypeLettersStayBesideTheirPathsWithTheCursorOnUninstall)
{
    // Sixteen copies and the three rows after them are one more than the list
    // shows: landing on "<UNINSTALL>" scrolls the list by one row.
    Kit kit;
    scratch::Folder targets;
    const std::string target = targets.at("s");
    for (int i = 10; i < 25; ++i)
        std::filesystem::create_directories(target + "/v" + std::to_string(i) + "/orim/core-6." +
                                            std::to_string(i) + ".0");
    const std::string conflict = target + "/orim/core-7.0.0";
    std::filesystem::create_directories(conflict);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));
    EXPECT_TRUE(terminal.screen_contains("Install Locations: 16"));
    expect_letters_beside_their_paths(terminal, conflict);

    // Fifteen rows down to the conflict, one more past the blank row.
    menus::press(terminal, Key::Down, 16);
    ASSERT_TRUE(menus::wait_settled(terminal, [&] {
        return menus::current_item_row(terminal) ==
               terminal.find_text("<UNINSTALL>").first - menus::WIN_ROW;
    }));
    EXPECT_EQ(letter_beside(terminal, "<UNINSTALL>"), " ");
    expect_letters_beside_their_paths(terminal, conflict);
    // The conflict letter keeps its colour: bold yellow.
    tui::Cell letter = terminal.cell(terminal.find_text(conflict).first, menus::col(3));
    EXPECT_EQ(letter.fg, YELLOW);
    EXPECT_TRUE(letter.bold);
}

// The legend stands on window rows 22 to 25 from column 65; no list row may
// reach those rows.
void expect_legend_alone(const tui::Terminal &terminal)
{
    EXPECT_EQ(text_at(terminal, 22, 65), "  Install type");
    EXPECT_EQ(text_at(terminal, 23, 65), "P Package manager");
    EXPECT_EQ(text_at(terminal, 25, 65, 9), "R Runfile");
    for (int r = 22; r <= 25; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(text_at(terminal, r, 1, 64), "");
    }
}

TEST(OrimUninstall, LongPathsStayAboveTheLegendAndTheChosenPathIsCutBeforeTheTag)
{
    Kit kit;
    scratch::Folder targets;
    const std::string target = targets.at("t");
    std::vector<std::string> paths;
    for (int n = 0; n < 25; ++n)
        paths.push_back(target + "/long-directory-name-number-" + std::to_string(n) +
                        "-abcdefghijklmnopq/orim/core-7.0." + std::to_string(n));
    for (const std::string &path : paths)
        std::filesystem::create_directories(path);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));
    EXPECT_TRUE(terminal.screen_contains("Install Locations: 25"));
    expect_legend_alone(terminal);

    // The chosen path is shown by its end, and the message stops before the tag.
    const std::string &chosen = paths[3];
    ASSERT_TRUE(move_to_item(terminal, "number-3-abcdefghijklmnopq"));
    // Its row shows the path's end after "..." up to the border; the description
    // shows all of it over its two rows.
    int chosenRow = terminal.find_text("number-3-abcdefghijklmnopq").first - menus::WIN_ROW;
    ASSERT_GT(chosen.size(), 77u);
    EXPECT_EQ(text_at(terminal, chosenRow, 7), "..." + chosen.substr(chosen.size() - 74));
    EXPECT_EQ(text_at(terminal, 26, 1, 83) + text_at(terminal, 27, 1), "* " + chosen);
    terminal.key(Key::Space);
    ASSERT_TRUE(menus::wait_message(terminal, "Uninstall: ..."));
    std::string message = text_at(terminal, 28, 1, 68);
    EXPECT_EQ(text_at(terminal, 28, 69, 1), "");
    EXPECT_EQ(text_at(terminal, 28, 70), "v1.3-7.0.1");
    std::string shownTail = message.substr(std::string("Uninstall: ...").size());
    EXPECT_GT(shownTail.size(), 20u);
    EXPECT_EQ(chosen.substr(chosen.size() - shownTail.size()), shownTail);

    // Scrolled to the end, the list still stops above the legend.
    ASSERT_TRUE(move_to_item(terminal, "<DONE>"));
    EXPECT_TRUE(terminal.screen_contains("number-24-abcdefghijklmnopq"));
    expect_legend_alone(terminal);
}

TEST(OrimUninstall, TheLegendStandsFromTheFirstDrawWithThirtyOneCopies)
{
    Kit kit;
    scratch::Folder targets;
    const std::string target = targets.at("s");
    for (int n = 0; n < 30; ++n)
        std::filesystem::create_directories(target + "/v" + std::to_string(n) + "/orim/core-6." +
                                            std::to_string(n) + ".0");
    std::filesystem::create_directories(target + "/orim/core-7.0.0");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));
    EXPECT_TRUE(terminal.screen_contains("Install Locations: 31"));
    expect_legend_alone(terminal);
    ASSERT_TRUE(move_to_item(terminal, "<DONE>"));
    ASSERT_TRUE(menus::wait_settled(
        terminal, [&] { return terminal.screen_contains(target + "/orim/core-7.0.0"); }));
    expect_legend_alone(terminal);
}

const std::string ENTER_PROMPT = "Press Enter to return to the installer.";

// Chooses the copy at `path` and takes "<UNINSTALL>", leaving the run to the test.
bool start_uninstall(tui::Terminal &terminal, const std::string &path)
{
    if (!move_to_item(terminal, path))
        return false;
    terminal.key(Key::Space);
    if (!menus::wait_message(terminal, "Uninstall: " + path) ||
        !move_to_item(terminal, "<UNINSTALL>"))
        return false;
    terminal.key(Key::Enter);
    return true;
}

TEST(OrimUninstall, AFailedRemovalKeepsTheScriptsOutputUntilEnter)
{
    Kit kit;
    kit.use_kit_script();
    kit.env("ORIM_KIT_FAIL", "uninstall-orim");
    scratch::Folder targets;
    const std::string target = targets.at("my stack");
    std::filesystem::create_directories(target + "/orim/core-7.0.0");
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(open_uninstall(terminal, target));

    ASSERT_TRUE(start_uninstall(terminal, target + "/orim/core-7.0.0"));
    // The script's reason stands on the plain terminal until Enter.
    ASSERT_TRUE(terminal.wait_for_text(ENTER_PROMPT));
    EXPECT_TRUE(terminal.screen_contains("failing uninstall-orim as ORIM_KIT_FAIL asks"));
    EXPECT_FALSE(terminal.screen_contains("Install Locations:"));
    terminal.key(Key::Enter);
    ASSERT_TRUE(menus::wait_message(terminal, "ERROR: Uninstall Failed."));
    EXPECT_EQ(menus::colour_of(terminal, "ERROR: Uninstall Failed."), RED);
    EXPECT_EQ(kit.script_calls(),
              (std::vector<Call>{{"target=" + target, "gfx=all", "uninstall-orim"}}));
    // Still listed and still chosen: "<UNINSTALL>" can be taken again at once.
    EXPECT_FALSE(menus::is_grey(terminal, target + "/orim/core-7.0.0"));
    EXPECT_FALSE(menus::is_grey(terminal, "<UNINSTALL>"));
}

// An uninstall run that waits until the test writes "go" (or the installer is
// gone, so it never outlives a test).
const char *GATED_UNINSTALL_SCRIPT = R"(#!/bin/sh
echo "stand-in: removing the stack"
while [ ! -f go ] && kill -0 "$PPID" 2>/dev/null; do sleep 0.05; done
exit 0
)";

TEST(OrimUninstall, AKeyboardInterruptIsSaidAsSuchNotAsAFailure)
{
    const struct {
        const char *name;
        const char *bytes;
    } keys[] = {{"Ctrl+C", "\x03"}, {"Ctrl+\\", "\x1c"}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.name);
        Kit kit;
        kit.write("orim-installer.sh", GATED_UNINSTALL_SCRIPT); // keeps the stand-in's modes
        scratch::Folder targets;
        const std::string target = targets.at("t");
        std::filesystem::create_directories(target + "/orim/core-7.0.0");
        tui::Terminal terminal(kit.options());
        ASSERT_TRUE(open_uninstall(terminal, target));

        ASSERT_TRUE(start_uninstall(terminal, target + "/orim/core-7.0.0"));
        ASSERT_TRUE(terminal.wait_for_text("stand-in: removing the stack"));
        terminal.send(key.bytes);
        ASSERT_TRUE(terminal.wait_for_text(ENTER_PROMPT));
        terminal.key(Key::Enter);
        ASSERT_TRUE(menus::wait_message(
            terminal, "WARNING: Uninstall interrupted; the copy may be partly removed."));
        EXPECT_FALSE(terminal.screen_contains("Uninstall Failed."));
        EXPECT_FALSE(terminal.exited());
        EXPECT_FALSE(menus::is_grey(terminal, target + "/orim/core-7.0.0"));
    }
}

} // namespace
