// What the device and component menus record: every chosen device's code and
// every chosen component's name reach the kit's script whole, however many are
// chosen and however long an item's line is.
#include "menus_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using menus::enter_and_wait;
using menus::Kit;
using menus::move_to_item;
using menus::stack_on;
using menus::text_at;
using tui::Key;

using Call = std::vector<std::string>;

// Writes an item file and its descriptions, one line each.
void write_items(Kit &kit, const std::string &items, const std::string &descs,
                 const std::vector<std::string> &lines)
{
    std::string names;
    std::string texts;
    for (const std::string &line : lines) {
        names += line + "\n";
        texts += "About this item.\n";
    }
    kit.write("UI/orim_menus/" + items, names);
    kit.write("UI/orim_menus/" + descs, texts);
}

// In an open device or component menu whose first item is current: Space on
// every item for which `take` is true, Down after each, then "<DONE>".
bool choose_in_order(tui::Terminal &terminal, const std::vector<bool> &take)
{
    for (bool chosen : take) {
        if (chosen)
            terminal.key(Key::Space);
        terminal.key(Key::Down);
    }
    // The keys are read in order: "<HELP>" is current once the last Down is done.
    if (!menus::wait_settled(terminal, [&] {
            return terminal.screen_contains("* A help menu with more verbose descriptions");
        }))
        return false;
    return enter_and_wait(terminal, "<DONE>", "Uninstall Orim");
}

// Leaves "Orim Options" and takes "< INSTALL >"; the installer ends and runs the
// kit's script.
bool install(tui::Terminal &terminal)
{
    if (!enter_and_wait(terminal, "<DONE>", "Orim Runfile Installer"))
        return false;
    if (!menus::wait_settled(terminal, [&] { return !menus::is_grey(terminal, "< INSTALL >"); }))
        return false;
    if (!move_to_item(terminal, "< INSTALL >"))
        return false;
    terminal.key(Key::Enter);
    return terminal.wait_exit(8000) == 0;
}

std::string joined(const std::vector<std::string> &entries)
{
    std::string text;
    for (const std::string &entry : entries)
        text += (text.empty() ? "" : ",") + entry;
    return text;
}

TEST(OrimChoices, FortyDevicesAndElevenLongComponentsAreAllRecorded)
{
    Kit kit;
    kit.use_kit_script();
    kit.env("ORIM_GPU_FIXTURE", "fixtures/gpus-0.txt"); // nothing preselected
    std::vector<std::string> devices;
    std::vector<std::string> codes;
    for (int i = 0; i < 40; ++i) {
        codes.push_back("gfx" + std::to_string(1200 + i));
        devices.push_back("Vela card " + std::to_string(i) + " (" + codes.back() + ")");
    }
    write_items(kit, "orim_device_items_multiarch", "orim_device_items_desc_multiarch", devices);
    // Twelve components; the fifth stands for the whole stack and would lock the
    // first four, so the eleven others are chosen.
    std::vector<std::string> components;
    std::vector<std::string> chosenNames;
    std::vector<bool> take;
    for (int i = 0; i < 12; ++i) {
        std::string name = i == 4 ? "orim-whole-stack"
                                  : "orim-component-with-a-rather-long-name-" + std::to_string(i);
        components.push_back(name);
        take.push_back(i != 4);
        if (i != 4)
            chosenNames.push_back(name);
    }
    write_items(kit, "orim_compo_items", "orim_compo_items_desc", components);
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(stack_on(terminal));

    ASSERT_TRUE(enter_and_wait(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(choose_in_order(terminal, std::vector<bool>(devices.size(), true)));
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(choose_in_order(terminal, take));
    // Both rows say that more is chosen than they show.
    EXPECT_EQ(text_at(terminal, 6, 29).substr(0, 16), "gfx1200,gfx1201,");
    EXPECT_EQ(text_at(terminal, 6, 29).substr(text_at(terminal, 6, 29).size() - 3), "...");
    EXPECT_EQ(text_at(terminal, 7, 29).substr(text_at(terminal, 7, 29).size() - 3), "...");

    ASSERT_TRUE(install(terminal));
    EXPECT_EQ(kit.script_calls(), (std::vector<Call>{{"orim", "target=/opt", "gfx=" + joined(codes),
                                                      "compo=" + joined(chosenNames)}}));
}

TEST(OrimChoices, ADeviceNameLongerThanItsRowKeepsItsCode)
{
    Kit kit;
    kit.use_kit_script();
    kit.env("ORIM_GPU_FIXTURE", "fixtures/gpus-0.txt");        // nothing preselected
    const std::string name = "Aurora " + std::string(93, 'n'); // 100 characters
    write_items(kit, "orim_device_items_multiarch", "orim_device_items_desc_multiarch",
                {"Vela X300 (gfx1210)", name + " (gfx1250)"});
    write_items(kit, "orim_compo_items", "orim_compo_items_desc", {"orim-runtime"});
    tui::Terminal terminal(kit.options());
    ASSERT_TRUE(stack_on(terminal));

    ASSERT_TRUE(enter_and_wait(terminal, "Orim Device", "Orim Device Configuration"));
    ASSERT_TRUE(choose_in_order(terminal, {false, true}));
    // The code and the start of the name, the cut marked.
    std::string row = text_at(terminal, 6, 29);
    EXPECT_EQ(row.substr(0, 17), "gfx1250 : Aurora ");
    EXPECT_EQ(row.substr(row.size() - 3), "...");
    ASSERT_TRUE(enter_and_wait(terminal, "Orim Components", "Orim Component Selection"));
    ASSERT_TRUE(choose_in_order(terminal, {true}));

    ASSERT_TRUE(install(terminal));
    EXPECT_EQ(kit.script_calls(),
              (std::vector<Call>{{"orim", "target=/opt", "gfx=gfx1250", "compo=orim-runtime"}}));
}

} // namespace
