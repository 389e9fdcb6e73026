/*
 * Checks the component-menu rules. orim_component_list joins the chosen names with commas, in menu
 * order, into an ORIM_LIST_LENGTH buffer. orim_component_lock_applies decides whether the lock
 * rule is active. The helper turns a list of chosen indices into the bool flags those functions
 * read, so each case names only what is picked.
 */
#include "screens/orim_component_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string component_list(const std::vector<const char *> &names, const std::vector<int> &chosen)
{
    // Any chosen index must be below 64, the size of this flag array.
    bool flags[64] = {};
    for (int index : chosen)
        flags[index] = true;
    char out[ORIM_LIST_LENGTH];
    orim_component_list(names.data(), flags, static_cast<int>(names.size()), out);
    return out;
}

// The last name keeps its two leading blanks, which the list is expected to copy unchanged.
const std::vector<const char *> KIT = {"orim-runtime",  "orim-compiler", "orim-math-libs",
                                       "orim-profiler", "orim-full",     "  orim-samples"};

struct ListCase {
    const char *name;
    std::vector<int> chosen;
    const char *list;
};

TEST(OrimComponentRules, ListJoinsChosenNamesInMenuOrder)
{
    const ListCase cases[] = {
        {"nothing chosen", {}, ""},
        {"first and third", {0, 2}, "orim-runtime,orim-math-libs"},
        {"menu order, not the order chosen", {4, 1}, "orim-compiler,orim-full"},
        {"leading blanks kept", {5}, "  orim-samples"},
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(component_list(KIT, c.chosen), c.list);
    }
}

TEST(OrimComponentRules, EveryNameOfAFullItemFileIsRecordedWhole)
{
    // 61 rows of 78 characters, all chosen: nothing is dropped or cut.
    std::vector<std::string> storage;
    std::vector<int> chosen;
    for (int i = 0; i < ORIM_CHOICE_ITEMS_MAX; ++i) {
        std::string number = std::to_string(i);
        // Each name is its index padded with 'c' to ORIM_CHOICE_ENTRY_MAX characters, so "7"
        // becomes 7 followed by 77 c's at 78. storage owns the text that names points into.
        storage.push_back(number + std::string(ORIM_CHOICE_ENTRY_MAX - number.size(), 'c'));
        chosen.push_back(i);
    }
    std::vector<const char *> names;
    for (const std::string &name : storage)
        names.push_back(name.c_str());
    std::string expected;
    for (const std::string &name : storage)
        expected += (expected.empty() ? "" : ",") + name;
    EXPECT_EQ(component_list(names, chosen), expected);
}

// The lock applies only with at least 5 components and the flag set. With 4 the fifth item is
// blank, so a true flag does not count.
TEST(OrimComponentRules, LockNeedsFiveComponentsAndTheFifthChosen)
{
    EXPECT_TRUE(orim_component_lock_applies(5, true));
    EXPECT_TRUE(orim_component_lock_applies(7, true));
    EXPECT_FALSE(orim_component_lock_applies(7, false));
    EXPECT_FALSE(orim_component_lock_applies(4, true)); // item 4 is then " "
    EXPECT_FALSE(orim_component_lock_applies(0, true));
}

} // namespace
