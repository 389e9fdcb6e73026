// The selection mask of a menu: every item a menu can have keeps a bit of its own.
#include "toolkit/menu_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each index is flipped once; an index listed twice clears itself again.
MenuSelectionMask mask_of(const std::vector<int> &indices)
{
    MenuSelectionMask mask{};
    for (int index : indices)
        selection_mask_flip(mask, index);
    return mask;
}

TEST(SelectionMask, HoldsEveryItemOfAFullItemFileAndItsTableItems)
{
    // 65 entries from an item file and the blank, "<HELP>" and "<DONE>" after them.
    const int items = ITEM_FILE_ROWS + 3;
    // The mask must cover all 68 indices, or the loop below would test bits it does not have.
    ASSERT_LE(items, MENU_SELECTION_ITEMS);
    for (int index = 0; index < items; ++index) {
        SCOPED_TRACE(index);
        MenuSelectionMask mask = mask_of({index});
        for (int other = 0; other < items; ++other)
            EXPECT_EQ(selection_mask_has(mask, other), other == index) << other;
    }
}

// One named sequence of flips and the indices the mask must hold afterwards.
struct FlipCase {
    const char *name;
    std::vector<int> flipped;
    std::vector<int> selected; // every index the mask then holds, in order
};

TEST(SelectionMask, FlipsAddAndRemoveSingleIndices)
{
    const FlipCase cases[] = {
        {"nothing", {}, {}},
        {"item 0 and item 64 apart", {0, 64}, {0, 64}},
        {"item 64 twice is cleared again", {64, 64}, {}},
        {"last item of a full item file", {ITEM_FILE_ROWS - 1}, {ITEM_FILE_ROWS - 1}},
        {"either side of a word", {63, 64, 65}, {63, 64, 65}},
        {"last index", {MENU_SELECTION_ITEMS - 1}, {MENU_SELECTION_ITEMS - 1}},
        {"out of range changes nothing", {-1, MENU_SELECTION_ITEMS, 3}, {3}},
    };
    for (const FlipCase &c : cases) {
        SCOPED_TRACE(c.name);
        MenuSelectionMask mask = mask_of(c.flipped);
        std::vector<int> selected;
        // The scan runs two indices past each end, so out-of-range queries must also report false.
        for (int index = -2; index < MENU_SELECTION_ITEMS + 2; ++index) {
            if (selection_mask_has(mask, index))
                selected.push_back(index);
        }
        EXPECT_EQ(selected, c.selected);
        // selection_mask_empty has to agree with the scan.
        EXPECT_EQ(selection_mask_empty(mask), c.selected.empty());
    }
}

TEST(SelectionMask, ClearEmptiesEveryWord)
{
    MenuSelectionMask mask = mask_of({1, 64, MENU_SELECTION_ITEMS - 1});
    EXPECT_FALSE(selection_mask_empty(mask));
    selection_mask_clear(mask);
    EXPECT_TRUE(selection_mask_empty(mask));
    // Equality with a value-initialised mask shows every word was zeroed, not only the bits that
    // were set.
    EXPECT_EQ(mask, MenuSelectionMask{});
}

} // namespace
