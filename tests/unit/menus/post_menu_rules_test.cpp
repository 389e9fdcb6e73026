/*
 * Drives post_apply_enter with scripted Enter presses and checks the config and the access-item
 * state after each press. The function changes the PostConfig through its pointer and returns new
 * PostAccessItems, which the test feeds into the next press. Each sequence therefore depends on
 * the order of its steps and starts from the same fresh state.
 */
#include "screens/post_menu.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Step {
    int index;
    PostConfig after;
    PostAccessItems itemsAfter;
};

struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

// Sequences of Enter presses from the fresh state (no, no, yes; both access
// items selectable), with the state after each press.
const Sequence sequences[] = {
    {"group on greys udev, off makes it selectable again",
     {{POST_ITEM_GROUP, {true, false, true}, {true, false}},
      {POST_ITEM_GROUP, {false, false, true}, {true, true}}}},
    {"udev on greys group; Enter on the greyed group changes nothing",
     {{POST_ITEM_UDEV, {false, true, true}, {false, true}},
      {POST_ITEM_GROUP, {false, true, true}, {false, true}},
      {POST_ITEM_UDEV, {false, false, true}, {true, true}}}},
    {"switching methods takes clearing the first",
     {{POST_ITEM_GROUP, {true, false, true}, {true, false}},
      {POST_ITEM_UDEV, {true, false, true}, {true, false}},
      {POST_ITEM_GROUP, {false, false, true}, {true, true}},
      {POST_ITEM_UDEV, {false, true, true}, {false, true}}}},
    {"setup toggles on its own",
     {{POST_ITEM_SETUP, {false, false, false}, {true, true}},
      {POST_ITEM_GROUP, {true, false, false}, {true, false}},
      {POST_ITEM_SETUP, {true, false, true}, {true, false}}}},
    {"separators and the help item change nothing",
     {{2, {false, false, true}, {true, true}},
      {4, {false, false, true}, {true, true}},
      {5, {false, false, true}, {true, true}}}},
};

TEST(PostMenuRules, AccessOptionsStayExclusive)
{
    for (const Sequence &sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        PostConfig config = {false, false, true};
        PostAccessItems items = {true, true};
        int stepNumber = 0;
        for (const Step &step : sequence.steps) {
            SCOPED_TRACE(++stepNumber);
            // The returned items replace the old ones, so the greying one press causes governs the
            // next press.
            items = post_apply_enter(&config, step.index, items);
            EXPECT_EQ(config.addVideoRenderGroup, step.after.addVideoRenderGroup);
            EXPECT_EQ(config.addUdevRule, step.after.addUdevRule);
            EXPECT_EQ(config.postOrimSetup, step.after.postOrimSetup);
            EXPECT_EQ(items.groupSelectable, step.itemsAfter.groupSelectable);
            EXPECT_EQ(items.udevSelectable, step.itemsAfter.udevSelectable);
            // The group and udev options are never both on after any press, whatever the sequence.
            EXPECT_FALSE(config.addVideoRenderGroup && config.addUdevRule);
        }
    }
}

} // namespace
