// kavsmi energy as a process inside a private mount namespace whose /dev/cpu
// holds fake MSR files: energies in microjoules, the power figure over an
// interval that runs to its end or is ended early with Ctrl+C, and the causes
// named when MSR access or the energy counters are missing or not allowed.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "kavsmi/cpu_monitor.h"
#include "schema_check.h"
#include "tests/cpu/fake_root.h"
#include "tool_process.h"

namespace
{

using fake_root::make_dir;
using fake_root::write_register;

// Energy unit 16: one counter step is 2^-16 J, so 65536 steps are 1 J.
constexpr uint64_t kUnit16 = 0x1000;
constexpr uint64_t kOneJoule = 65536;
constexpr uint32_t kNobody = 65534;

std::string msr_path(uint32_t cpu)
{
    return "/dev/cpu/" + std::to_string(cpu) + "/msr";
}

void fake_counter(uint32_t cpu, uint64_t steps)
{
    ASSERT_TRUE(make_dir("/dev/cpu/" + std::to_string(cpu)));
    ASSERT_TRUE(write_register(msr_path(cpu), KAVSMI_MSR_CORE_ENERGY, steps));
}

// CPU 0's power unit and energy counter overlap in a plain file (0xC0010299
// and 0xC001029A): the counter's low byte is the unit register's second
// byte, which holds the unit field. A counter whose low byte is 0x10 keeps
// the unit at 16.
void fake_cpu0(uint64_t steps_with_low_byte_0x10)
{
    ASSERT_EQ(steps_with_low_byte_0x10 & 0xFF, 0x10u);
    ASSERT_TRUE(make_dir("/dev/cpu/0"));
    ASSERT_TRUE(write_register(msr_path(0), KAVSMI_MSR_POWER_UNIT, kUnit16));
    ASSERT_TRUE(write_register(msr_path(0), KAVSMI_MSR_CORE_ENERGY, steps_with_low_byte_0x10));
}

uint64_t microjoules(uint64_t steps)
{
    return steps * 1000000 / kOneJoule;
}

TEST(EnergyTool, ReadsEveryCoreInMicrojoules)
{
    RUN_IN_FAKE_ROOT([] {
        const uint64_t cpu0 = 3 * kOneJoule + 0x10;
        fake_cpu0(cpu0);
        fake_counter(1, 2 * kOneJoule);
        fake_counter(12, kOneJoule / 4);
        tool_test::Result all = tool_test::run_tool({"energy", "--json"});
        ASSERT_EQ(all.status, 0) << all.err;
        EXPECT_EQ(nlohmann::json::parse(all.out),
                  nlohmann::json::parse(R"({"schema":1,"cpus":[{"cpu":0,"energy_uj":")" +
                                        std::to_string(microjoules(cpu0)) +
                                        R"("},{"cpu":1,"energy_uj":"2000000"},)"
                                        R"({"cpu":12,"energy_uj":"250000"}]})"));
        EXPECT_EQ(tool_test::schema_problem(all.out, "kavsmi-energy.schema.json"), "");

        tool_test::Result chosen = tool_test::run_tool({"energy", "--cpu", "12", "--cpu", "1"});
        ASSERT_EQ(chosen.status, 0) << chosen.err;
        EXPECT_EQ(chosen.out, "cpu              energy_uj\n"
                              "12                  250000\n"
                              "1                  2000000\n");
    });
}

TEST(EnergyTool, ACpuAskedForTwiceIsReadOnce)
{
    RUN_IN_FAKE_ROOT([] {
        fake_cpu0(0x10);
        fake_counter(1, 2 * kOneJoule);
        tool_test::Result result =
            tool_test::run_tool({"energy", "--cpu", "1", "--cpu", "0", "--cpu", "1"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "cpu              energy_uj\n"
                              "1                  2000000\n"
                              "0                      244\n");
    });
}

TEST(EnergyTool, AnIntervalRunsToItsEndAndPrintsThePower)
{
    RUN_IN_FAKE_ROOT([] {
        fake_cpu0(0x10);
        fake_counter(1, 2 * kOneJoule);
        tool_test::Result result =
            tool_test::run_tool({"energy", "--cpu", "1", "--interval", "0.2"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "measuring for 0.2 s (Ctrl+C ends it early)...\n");
        std::vector<std::string> lines = tool_test::lines_of(result.out);
        ASSERT_EQ(lines.size(), 3u) << result.out;
        double seconds = 0;
        ASSERT_EQ(std::sscanf(lines[0].c_str(), "over %lf s", &seconds), 1) << lines[0];
        EXPECT_GE(seconds, 0.2) << "the wait ended before its time";
        EXPECT_LT(seconds, 30.0);
        EXPECT_EQ(lines[1], "cpu              energy_uj     power_w");
        // The counter stood still: 0 W.
        EXPECT_EQ(lines[2], "1                  2000000    0.000000");
    });
}

TEST(EnergyTool, AveragesPowerOverTheTimeThatPassed)
{
    RUN_IN_FAKE_ROOT([] {
        fake_cpu0(0x10);
        fake_counter(1, kOneJoule);
        fake_counter(2, 5 * kOneJoule);
        tool_test::ToolProcess tool;
        ASSERT_TRUE(
            tool.start({"energy", "--cpu", "1", "--cpu", "2", "--interval", "600", "--json"}));
        // The first reading is done once the tool says it waits; the
        // counters move on, and Ctrl+C ends the wait long before 600 s.
        ASSERT_TRUE(tool.wait_for_error_text("Ctrl+C"));
        fake_counter(1, 4 * kOneJoule);
        fake_counter(2, 4 * kOneJoule); // went backwards: no power figure
        ASSERT_TRUE(tool.signal(SIGINT));
        tool_test::Result result = tool.finish();
        ASSERT_EQ(result.status, 0) << result.err;

        nlohmann::json parsed = nlohmann::json::parse(result.out);
        double seconds = parsed["seconds"];
        ASSERT_GT(seconds, 0.0);
        ASSERT_LT(seconds, 600.0);
        const nlohmann::json &cpus = parsed["cpus"];
        ASSERT_EQ(cpus.size(), 2u);
        EXPECT_EQ(cpus[0]["energy_uj"], "4000000");
        EXPECT_EQ(tool_test::schema_problem(result.out, "kavsmi-energy.schema.json"), "");
        // 3 J over the time the tool reports.
        EXPECT_DOUBLE_EQ(cpus[0]["power_w"].get<double>(), 3.0 / seconds);
        EXPECT_TRUE(cpus[1]["power_w"].is_null());
    });
}

struct MissingAccess {
    const char *name;
    bool make_devices;
    bool drop_root;
    std::vector<std::string> arguments;
    int status;
    std::string cause;
};

TEST(EnergyTool, NamesWhatIsMissing)
{
    const MissingAccess cases[] = {
        {"no MSR devices", false, false, {"energy"}, 4, "load the msr module (modprobe msr)"},
        {"not root", true, true, {"energy", "--cpu", "1"}, 5, "run as root"},
        {"no such CPU", true, false, {"energy", "--cpu", "7"}, 2, "CPU 7 has no MSR device"},
        {"no energy counters",
         true,
         false,
         {"energy", "--cpu", "3"},
         4,
         "CPU 3 refused the energy registers; this processor has no per-core energy counters"},
        {"negative CPU", true, false, {"energy", "--cpu", "-1"}, 2, "--cpu"},
        {"interval of 0", true, false, {"energy", "--interval", "0"}, 2, "--interval"},
    };
    for (const MissingAccess &c : cases) {
        RUN_IN_FAKE_ROOT([&c] {
            if (c.make_devices) {
                fake_cpu0(0x10);
                fake_counter(1, kOneJoule);
                ASSERT_EQ(chmod(msr_path(0).c_str(), 0600), 0);
                ASSERT_EQ(chmod(msr_path(1).c_str(), 0600), 0);
                // A device that ends before the energy counter: the read comes
                // up short, as on a processor that lacks the register.
                ASSERT_TRUE(make_dir("/dev/cpu/3"));
                ASSERT_TRUE(write_register(msr_path(3), KAVSMI_MSR_POWER_UNIT - 0x100, 1));
            }
            tool_test::ToolProcess tool;
            ASSERT_TRUE(tool.start(c.arguments, "", {}, [&c] {
                return !c.drop_root ||
                       (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0);
            }));
            tool_test::Result result = tool.finish();
            EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
            EXPECT_NE(result.err.find(c.cause), std::string::npos) << c.name << ": " << result.err;
            EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << c.name << ": " << result.err;
        });
    }
}

} // namespace
