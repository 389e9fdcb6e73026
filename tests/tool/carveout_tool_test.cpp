// kavsmi carveout as a process against the real firmware-update daemon on a
// private bus (the tool reaches it as the system bus): the list with the
// current option marked, the list as an ordinary user sees it, a change, a
// dry run, a malformed index that never reaches the bus, and the causes named
// when the daemon or the bus is missing. Our stand-in service plays a daemon
// that refuses a change or never answers.
#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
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

TEST_F(CarveoutTool, SetAsJsonSaysWhatWasDone)
{
    StartDaemon({kCarveout});
    struct Step {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        const char *json;
        const char *value_after;
    };
    const Step steps[] = {
        {{"carveout", "--json", "set", "0", "--dry-run"},
         {},
         R"({"schema":1,"index":0,"name":"256M","outcome":"dry-run"})",
         "512M"},
        // A word in the variable means a dry run, as the library reads it.
        {{"carveout", "--json", "set", "0"},
         {"KAVSMI_DRY_RUN=yes"},
         R"({"schema":1,"index":0,"name":"256M","outcome":"dry-run"})",
         "512M"},
        {{"carveout", "--json", "set", "0"},
         {"KAVSMI_DRY_RUN=0"},
         R"({"schema":1,"index":0,"name":"256M","outcome":"set"})",
         "256M"},
        {{"carveout", "set", "0", "--json"},
         {},
         R"({"schema":1,"index":0,"name":"256M","outcome":"already-set"})",
         "256M"},
    };
    for (const Step &step : steps) {
        tool_test::Result result = tool_test::run_tool(step.arguments, "", step.environment);
        ASSERT_EQ(result.status, 0) << step.json << ": " << result.err;
        EXPECT_EQ(result.out, std::string(step.json) + "\n");
        EXPECT_EQ(tool_test::schema_problem(result.out, "kavsmi-carveout-set.schema.json"), "")
            << step.json;
        EXPECT_EQ(CurrentValue(), step.value_after) << step.json;
    }
}

// The fault that was seen: an empty index set the BIOS to option 0.
TEST_F(CarveoutTool, MalformedIndexIsRefusedAndNothingIsSent)
{
    StartDaemon({kCarveout});
    for (const char *index : {"", " ", "0x0", "+0", "0 ", "nan"}) {
        tool_test::Result result = tool_test::run_tool({"carveout", "set", index});
        EXPECT_EQ(result.status, 2) << '"' << index << "\": " << result.err;
        EXPECT_NE(result.err.find("is not an option index"), std::string::npos) << result.err;
        EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << result.err;
        EXPECT_EQ(CurrentValue(), "512M") << '"' << index << '"';
    }
}

// An ordinary user is shown the options, but fwupd hides the value in force
// from such a caller: nothing is marked and "current" is null.
TEST_F(CarveoutTool, OrdinaryUserSeesNoOptionMarked)
{
    StartDaemon({kCarveout});
    constexpr uid_t kNobody = 65534;
    auto as_ordinary_user = [] {
        return geteuid() != 0 ||
               (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
    };
    for (bool json : {false, true}) {
        tool_test::ToolProcess tool;
        std::vector<std::string> arguments = {"carveout"};
        if (json)
            arguments.push_back("--json");
        ASSERT_TRUE(tool.start(arguments, "", {}, as_ordinary_user));
        tool_test::Result result = tool.finish();
        ASSERT_EQ(result.status, 0) << result.err;
        if (json) {
            EXPECT_EQ(nlohmann::json::parse(result.out),
                      nlohmann::json::parse(R"({"schema":1,"current":null,"options":[
                  {"index":0,"name":"256M"},{"index":1,"name":"512M"},{"index":2,"name":"768M"}]})"));
            EXPECT_EQ(tool_test::schema_problem(result.out, "kavsmi-carveout.schema.json"), "");
        } else {
            EXPECT_EQ(result.out, "UMA carveout options (* in force):\n"
                                  "   0  256M\n"
                                  "   1  512M\n"
                                  "   2  768M\n"
                                  "none is marked: fwupd shows the value in force to root only, "
                                  "or it matches no option\n");
        }
    }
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

// A daemon that refuses the change, or leaves without answering: the request
// was made and failed, status 1, one line.
class CarveoutToolStandIn : public BusFixture
{
protected:
    void StopPeers() override
    {
        Stop(pid_);
        pid_ = -1;
    }

    void StartStandIn(const char *scenario)
    {
        record_ = work_ + "/calls";
        std::string error;
        ASSERT_TRUE(
            carveout_test::StartStandIn(bus_, CARVEOUT_STANDIN, scenario, record_, pid_, error))
            << error;
    }

    std::vector<std::string> Calls()
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(record_));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    pid_t pid_ = -1;
    std::string record_;
};

TEST_F(CarveoutToolStandIn, RefusedOrUnansweredChangeFailsWithStatus1)
{
    for (const char *scenario : {"failed-set", "silent-set"}) {
        StartStandIn(scenario);
        tool_test::Result result = tool_test::run_tool({"carveout", "set", "0"});
        EXPECT_EQ(result.status, 1) << scenario << ": " << result.err;
        EXPECT_NE(result.err.find("fwupd did not make the change"), std::string::npos)
            << scenario << ": " << result.err;
        EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << scenario << ": " << result.err;
        EXPECT_EQ(result.out, "") << scenario;
        // The tool reads the options, then the library reads them again and asks.
        std::vector<std::string> calls = Calls();
        ASSERT_EQ(calls.size(), 3u) << scenario;
        EXPECT_EQ(calls.back().rfind("SetBiosSettings UmaFrameBuffer=256M", 0), 0u)
            << scenario << ": " << calls.back();
        StopPeers();
        ASSERT_EQ(unlink(record_.c_str()), 0);
    }
}

TEST_F(CarveoutToolStandIn, MalformedIndexNeverReachesTheBus)
{
    StartStandIn("accept");
    tool_test::Result result = tool_test::run_tool({"carveout", "set", ""});
    EXPECT_EQ(result.status, 2) << result.err;
    tool_test::Result json = tool_test::run_tool({"carveout", "--json", "set", "1x"});
    EXPECT_EQ(json.status, 2) << json.err;
    // Not even the settings were read.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    // The same daemon does hear a good index.
    EXPECT_EQ(tool_test::run_tool({"carveout", "set", "2"}).status, 0);
    EXPECT_EQ(Calls().size(), 3u);
}

} // namespace
} // namespace carveout_test
