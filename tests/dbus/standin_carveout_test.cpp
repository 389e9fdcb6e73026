// The client against our own stand-in service, for replies and failures the
// real daemon cannot be made to produce.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "carveout_fixture.h"

namespace carveout_test
{
namespace
{

class StandInCarveout : public BusFixture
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
        // The run as an ordinary user works on copies of the programs, in a
        // folder that user can reach.
        const char *program = std::getenv("CARVEOUT_STANDIN");
        if (program == nullptr || program[0] == '\0')
            program = CARVEOUT_STANDIN;
        std::string error;
        ASSERT_TRUE(carveout_test::StartStandIn(bus_, program, scenario, record_, pid_, error))
            << error;
    }

    // The calls the stand-in received, one per line.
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

const std::string kSetOneGig = "SetBiosSettings UmaFrameBuffer=1G signature=a{ss}";

// Replies that hold no usable carveout setting: both entry points say 2.
class StandInWithoutCarveout : public StandInCarveout,
                               public ::testing::WithParamInterface<const char *>
{
};

TEST_P(StandInWithoutCarveout, BothEntryPointsAreNotSupported)
{
    StartStandIn(GetParam());
    kavsmi_uma_carveout_info_t info{};
    info.num_options = 99;
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(info.num_options, 99u);
    // A stand-in that never answers has left the bus after the first call.
    bool answers = GetParam() != std::string("silent-get");
    if (answers) {
        EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
    }
    std::vector<std::string> expected(answers ? 2 : 1, "GetBiosSettings");
    EXPECT_EQ(Calls(), expected) << "nothing but the read may be sent";
}

INSTANTIATE_TEST_SUITE_P(Replies, StandInWithoutCarveout,
                         ::testing::Values("not-array", "no-arguments", "no-variants",
                                           "silent-get"),
                         [](const ::testing::TestParamInfo<const char *> &case_info) {
                             std::string name = case_info.param;
                             for (char &c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

TEST_F(StandInCarveout, ReadOnlyFlagSentAsStringCountsAsWritable)
{
    StartStandIn("read-only-string");
    kavsmi_uma_carveout_info_t info{};
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    ASSERT_EQ(info.num_options, 3u);
    EXPECT_STREQ(info.options[2].name, "1G");
    EXPECT_EQ(info.current_index, 1u);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"GetBiosSettings", "GetBiosSettings", kSetOneGig}));
}

TEST_F(StandInCarveout, PossibleValuesStopAtTheFirstNonString)
{
    // 256M, 512M as strings, then a second list of variants holding 4G, 8 and 8G.
    StartStandIn("number-in-values");
    kavsmi_uma_carveout_info_t info{};
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    ASSERT_EQ(info.num_options, 2u);
    EXPECT_STREQ(info.options[0].name, "256M");
    EXPECT_STREQ(info.options[1].name, "512M");
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_INVALID_ARGUMENT);
}

TEST_F(StandInCarveout, ChangeIsSentUnderTheSettingsName)
{
    StartStandIn("accept");
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetBiosSettings", kSetOneGig}));
}

TEST_F(StandInCarveout, SettingWithoutNameFailsAndSendsNothing)
{
    StartStandIn("no-name");
    kavsmi_uma_carveout_info_t info{};
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_REQUEST_FAILED);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetBiosSettings", "GetBiosSettings"}));
}

TEST_F(StandInCarveout, PermissionDeniedErrorIsNoPermission)
{
    StartStandIn("permission-denied");
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NO_PERMISSION);
}

TEST_F(StandInCarveout, SetWithoutReplyIsRequestFailed)
{
    // The stand-in drops off the bus instead of answering, so the bus fails the
    // call at once rather than after the client's 30 s time-out.
    StartStandIn("silent-set");
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_REQUEST_FAILED);
    EXPECT_EQ(Calls().size(), 2u);
    // It left on its own and cleanly (a leak report under the sanitizers would not).
    int status = WaitExit(pid_, 10000);
    if (status != -1)
        pid_ = -1;
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "stand-in wait status " << status << "; log: " << ReadFile(record_ + ".log");
}

TEST_F(StandInCarveout, ConcurrentCallersEachGetTheRecord)
{
    // The first calls race for the one-time load; each call has its own connection.
    StartStandIn("accept");
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 5;
    std::atomic<int> good{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.emplace_back([&good] {
            for (int i = 0; i < kCallsEach; ++i) {
                kavsmi_uma_carveout_info_t info{};
                if (kav::smi::fwupd_get_carveout_info(&info) == KAVSMI_STATUS_SUCCESS &&
                    info.num_options == 3 && info.current_index == 1 &&
                    std::string(info.options[2].name) == "1G")
                    good.fetch_add(1);
            }
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    EXPECT_EQ(good.load(), kThreads * kCallsEach);
    EXPECT_EQ(Calls().size(), static_cast<size_t>(kThreads * kCallsEach));
}

struct DryRunCase {
    const char *label;
    const char *value; // null: unset
    bool sent;
};

void PrintTo(const DryRunCase &c, std::ostream *out)
{
    *out << c.label;
}

class StandInDryRun : public StandInCarveout, public ::testing::WithParamInterface<DryRunCase>
{
};

TEST_P(StandInDryRun, AnythingButEmptyOrZeroSuppressesTheChange)
{
    StartStandIn("accept");
    if (GetParam().value != nullptr)
        setenv("KAVSMI_DRY_RUN", GetParam().value, 1);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    std::vector<std::string> expected = {"GetBiosSettings"};
    if (GetParam().sent)
        expected.push_back(kSetOneGig);
    EXPECT_EQ(Calls(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StandInDryRun,
    ::testing::Values(DryRunCase{"unset", nullptr, true}, DryRunCase{"one", "1", false},
                      DryRunCase{"empty", "", true}, DryRunCase{"zero", "0", true},
                      DryRunCase{"eleven", "11", false}, DryRunCase{"true", "true", false},
                      DryRunCase{"yes", "yes", false}, DryRunCase{"one_space", "1 ", false},
                      DryRunCase{"zero_space", "0 ", false},
                      DryRunCase{"double_zero", "00", false}),
    [](const ::testing::TestParamInfo<DryRunCase> &case_info) {
        return std::string(case_info.param.label);
    });

} // namespace
} // namespace carveout_test
