/*
 * Checks the dependency screen's text and its enabling rules for all eight on/off combinations of
 * the orim, driver and graphics categories. It also checks the OEM kernel notes, which depend on
 * the host's OS id and version as well as on the chosen categories. The title, the word list, the
 * slot array and pre_actions_enabled are each read from the same PreConfig. Every output buffer
 * starts filled with "stale", so any part the functions leave unwritten shows as a mismatch.
 */
#include "screens/pre_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Combination {
    bool orim, driver, graphics;
    const char *title;
    const char *wordList;
    const char *slots[PRE_WORD_SLOTS];
    int placed;          // words placed in the slots
    bool actionsEnabled; // Display, Validate and Install may be taken
};

// Every combination of the three categories, with what each rule gives for it.
const Combination combinations[] = {
    {false, false, false, "Dependencies", "", {nullptr, nullptr, nullptr}, 0, false},
    {true, false, false, "Orim Dependencies", "orim ", {"orim", nullptr, nullptr}, 1, true},
    {false,
     true,
     false,
     "vazire driver Dependencies",
     "vazire ",
     {"vazire", nullptr, nullptr},
     1,
     true},
    {false,
     false,
     true,
     "Graphics Dependencies",
     "graphics ",
     {"graphics", nullptr, nullptr},
     1,
     true},
    {true,
     true,
     false,
     "Orim and vazire driver Dependencies",
     "orim vazire ",
     {"orim", "vazire", nullptr},
     2,
     true},
    {true,
     false,
     true,
     "Orim and Graphics Dependencies",
     "orim graphics ",
     {"orim", "graphics", nullptr},
     2,
     true},
    {false,
     true,
     true,
     "vazire driver and Graphics Dependencies",
     "vazire graphics ",
     {"vazire", "graphics", nullptr},
     2,
     true},
    {true,
     true,
     true,
     "Orim, vazire driver, and Graphics Dependencies",
     "orim vazire graphics ",
     {"orim", "vazire", "graphics"},
     3,
     true},
};

std::string slot_text(const char *slot)
{
    // Turning null into a visible marker lets a null slot and a filled one compare as std::string
    // values and print readably when they differ.
    return slot == nullptr ? "(null)" : slot;
}

TEST(PreMenuRules, EachCombinationHasItsTitleWordsAndSlots)
{
    for (const Combination &c : combinations) {
        PreConfig config = {c.orim, c.driver, c.graphics};
        SCOPED_TRACE(c.title);
        EXPECT_STREQ(pre_deps_title(&config), c.title);

        char words[PRE_WORD_LIST_LENGTH] = "stale";
        pre_deps_word_list(&config, words);
        EXPECT_STREQ(words, c.wordList);

        const char *slots[PRE_WORD_SLOTS] = {"stale", "stale", "stale"};
        int placed = pre_deps_word_slots(&config, slots);
        for (int i = 0; i < PRE_WORD_SLOTS; ++i)
            EXPECT_EQ(slot_text(slots[i]), slot_text(c.slots[i])) << "slot " << i;
        EXPECT_EQ(placed, c.placed);

        EXPECT_EQ(pre_actions_enabled(&config), c.actionsEnabled);
    }
}

struct OemCase {
    const char *name;
    bool oemKernelArch;
    const char *osId;
    const char *osVersionId;
    PreConfig config;
    bool drawn;
    const char *row23;
    const char *row24;
};

// From the rows, nothing is drawn unless the architecture flag is set. Row 23 speaks only when
// orim is chosen: it gives the inclusion note when the id is "ubuntu" and the version is exactly
// "24.04", and the warning otherwise, as with "24.04.1" or an empty os-release. Row 24 warns
// whenever the driver is chosen. A drawn note with neither category gives two empty rows.
const OemCase oemCases[] = {
    {"no dedicated kernel: nothing drawn",
     false,
     "ubuntu",
     "24.04",
     {true, true, true},
     false,
     "",
     ""},
    {"ubuntu 24.04 with orim",
     true,
     "ubuntu",
     "24.04",
     {true, false, false},
     true,
     "OEM kernel 6.14.0-1018-oem for gfx1151 included in Orim dependencies.",
     ""},
    {"ubuntu 22.04 with orim",
     true,
     "ubuntu",
     "22.04",
     {true, false, false},
     true,
     "WARNING: gfx1151 requires Ubuntu 24.04. OEM kernel will not be installed.",
     ""},
    {"other distribution with orim and driver",
     true,
     "debian",
     "24.04",
     {true, true, false},
     true,
     "WARNING: gfx1151 requires Ubuntu 24.04. OEM kernel will not be installed.",
     "WARNING: Driver installation not supported for gfx1151 architecture."},
    {"version compared exactly",
     true,
     "ubuntu",
     "24.04.1",
     {true, false, false},
     true,
     "WARNING: gfx1151 requires Ubuntu 24.04. OEM kernel will not be installed.",
     ""},
    {"driver only",
     true,
     "ubuntu",
     "24.04",
     {false, true, false},
     true,
     "",
     "WARNING: Driver installation not supported for gfx1151 architecture."},
    {"graphics only blanks both rows", true, "ubuntu", "24.04", {false, false, true}, true, "", ""},
    {"empty os-release",
     true,
     "",
     "",
     {true, false, false},
     true,
     "WARNING: gfx1151 requires Ubuntu 24.04. OEM kernel will not be installed.",
     ""},
};

TEST(PreMenuRules, OemKernelNotesFollowHostAndCategories)
{
    for (const OemCase &c : oemCases) {
        SCOPED_TRACE(c.name);
        OemNotes notes = pre_oem_notes(c.oemKernelArch, c.osId, c.osVersionId, &c.config);
        EXPECT_EQ(notes.drawn, c.drawn);
        char row23[128] = "stale";
        char row24[128] = "stale";
        // The architecture name is passed in and copied into the texts; the rows are 128-byte
        // buffers prefilled so that a blanked row must really be written empty.
        pre_oem_note_texts(notes, "gfx1151", row23, row24);
        EXPECT_STREQ(row23, c.row23);
        EXPECT_STREQ(row24, c.row24);
    }
}

} // namespace
