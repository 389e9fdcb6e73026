// The C entry points and the C++ ones side by side against the real daemon:
// in every situation both give the same status, the same record and the same
// change on the daemon's side.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "carveout_fixture.h"

namespace carveout_test
{
namespace
{

const FakeAttribute kCarveout{"kav-gpu", "uma_carveout", "512M", "256M;512M;768M"};
const FakeAttribute kLocked{"kav-gpu", "uma_carveout", "512M[Status:ShowOnly]", "256M;512M"};
const FakeAttribute kOtherSetting{"kav-gpu", "boot_mode", "Fast", "Fast;Full"};

class CEntryPoints : public FwupdFixture
{
protected:
    // Both reads, compared whole; returns the common status.
    int ReadBoth(const char *situation)
    {
        kavsmi_uma_carveout_info_t from_c;
        kavsmi_uma_carveout_info_t from_cxx;
        std::memset(&from_c, 0xAB, sizeof from_c);
        std::memset(&from_cxx, 0xAB, sizeof from_cxx);
        int c_status = kavsmi_get_carveout_info(&from_c);
        int cxx_status = kav::smi::fwupd_get_carveout_info(&from_cxx);
        EXPECT_EQ(c_status, cxx_status) << situation;
        EXPECT_EQ(std::memcmp(&from_c, &from_cxx, sizeof from_c), 0) << situation;
        return c_status;
    }
};

struct SetCase {
    const char *name;
    const char *dry_run; // KAVSMI_DRY_RUN, or null for unset
    uint32_t index;
    int status;
};

TEST_F(CEntryPoints, ReadAndSetAnswerAsTheCxxCalls)
{
    StartDaemon({kOtherSetting, kCarveout});
    EXPECT_EQ(ReadBoth("daemon with a carveout"), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(kavsmi_get_carveout_info(nullptr), kav::smi::fwupd_get_carveout_info(nullptr));

    const SetCase cases[] = {
        {"dry run", "1", 2, KAVSMI_STATUS_SUCCESS},
        {"out of range", nullptr, 3, KAVSMI_STATUS_INVALID_ARGUMENT},
        {"a real change", nullptr, 0, KAVSMI_STATUS_SUCCESS},
    };
    for (const SetCase &c : cases) {
        if (c.dry_run != nullptr)
            setenv("KAVSMI_DRY_RUN", c.dry_run, 1);
        else
            unsetenv("KAVSMI_DRY_RUN");
        std::string before = ReadFile(CurrentValuePath(daemon_, kCarveout));
        EXPECT_EQ(kavsmi_set_carveout(c.index), c.status) << c.name;
        std::string after_c = ReadFile(CurrentValuePath(daemon_, kCarveout));
        // Setting what is already there again is success and changes nothing.
        EXPECT_EQ(kav::smi::fwupd_set_carveout(c.index), c.status) << c.name;
        std::string after_cxx = ReadFile(CurrentValuePath(daemon_, kCarveout));
        EXPECT_EQ(after_c, after_cxx) << c.name;
        if (c.dry_run != nullptr || c.status != KAVSMI_STATUS_SUCCESS)
            EXPECT_EQ(after_c, before) << c.name;
        else
            EXPECT_EQ(after_c.substr(0, 4), "256M") << c.name;
    }
}

TEST_F(CEntryPoints, RefusalsAndAbsenceAnswerAsTheCxxCalls)
{
    StartDaemon({kLocked});
    EXPECT_EQ(ReadBoth("read-only setting"), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(kavsmi_set_carveout(0), KAVSMI_STATUS_NO_PERMISSION);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NO_PERMISSION);
    StopFwupd(daemon_);

    EXPECT_EQ(ReadBoth("no daemon"), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(kavsmi_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
}

} // namespace
} // namespace carveout_test
