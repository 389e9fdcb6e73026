// kavsmi carveout as a process against the real firmware-update daemon on a
// private bus (the tool reaches it as the system bus): the list with the
// current option marked, a change, a dry run, and the causes named when the
// daemon or the bus is missing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "carveout_fixture.h"
#include "schema_check.h"
#include "tool_process.h"

namespace carveout_test
{
namespace
{

const FakeAttribute kCarveout{"kav-gpu", "uma_carveout", "512M", "256M;512M;768M"};
const FakeAttribute kOtherSetting{"kav-gpu", "boot_mode", "Fast", "Fast;Full"};

class CarveoutTool : public FwupdFixture
{
protected:
    // The daemon writes without truncating; the values compared have equal length.
    std::string CurrentValue()
    {
        return ReadFile(CurrentValuePath(daemon_, kCarveout)).substr(0, 4);
    }
};

TEST_F(CarveoutTool, ListsTheOptionsWithTheCurrentOneMarked)
{
    StartDaemon({kOtherSetting, kCarveout});
    tool_test::Result text = tool_test::run_tool({"carveout"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "UMA carveout options (* in force):\n"
                        "   0  256M\n"
                        "*  1  512M\n"
                        "   2  768M\n");

    tool_test::Result json = tool_test::run_tool({"carveout", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out),
              nlohmann::json::parse(R"({"schema":1,"current":1,"options":[
                  {"index":0,"name":"256M"},{"index":1,"name":"512M"},{"index":2,"name":"768M"}]})"));
    EXPECT_EQ(tool_test::schema_problem(json.out, "kavsmi-carveout.schema.json"), "");
}

TEST_F(CarveoutTool, SetChangesTheSettingAndDryRunSendsNothing)
{
    StartDaemon({kCarveout});
    tool_test::Result dry = tool_test::run_tool({"carveout", "set", "2", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "dry run: would set the UMA carveout to 768M (option 2); nothing sent\n");
    EXPECT_EQ(CurrentValue(), "512M");

    tool_test::Result set = tool_test::run_tool({"carveout", "set", "2"});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "UMA carveout set to 768M (option 2)\n");
    EXPECT_EQ(CurrentValue(), "768M");

    tool_test::Result wrong = tool_test::run_tool({"carveout", "set", "3"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("there is no option 3: choose 0 to 2"), std::string::npos)
        << wrong.err;
    tool_test::Result not_a_number = tool_test::run_tool({"carveout", "set", "two"});
    EXPECT_EQ(not_a_number.status, 2) << not_a_number.err;
}

TEST_F(CarveoutTool, ReadOnlySettingAsksForRights)
{
    StartDaemon({{"kav-gpu", "uma_carveout", "512M[Status:ShowOnly]", "256M;512M;768M"}});
    tool_test::Result result = tool_test::run_tool({"carveout", "set", "0"});
    EXPECT_EQ(result.status, 5) << result.err;
    EXPECT_NE(result.err.find("run as root"), std::string::npos) << result.err;
}

struct Unavailable {
    const char *name;
    bool start_bus;
    bool start_daemon;
    std::vector<std::string> arguments;
    std::string cause;
};

TEST_F(CarveoutTool, NamesWhyTheCarveoutIsUnavailable)
{
    const Unavailable cases[] = {
        {"no carveout setting", true, true, {"carveout"}, "offers no UMA carveout setting"},
        {"daemon not running", true, false, {"carveout"}, "fwupd is not running"},
        {"daemon not running, dry run",
         true,
         false,
         {"carveout", "set", "1", "--dry-run"},
         "fwupd is not running"},
        {"no bus", false, false, {"carveout"}, "cannot reach the system bus"},
    };
    for (const Unavailable &c : cases) {
        if (!c.start_bus)
            StopBus(bus_);
        if (c.start_daemon)
            StartDaemon({kOtherSetting});
        tool_test::Result result = tool_test::run_tool(c.arguments);
        EXPECT_EQ(result.status, 4) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.cause), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << c.name << ": " << result.err;
        StopFwupd(daemon_);
    }
}

} // namespace
} // namespace carveout_test
