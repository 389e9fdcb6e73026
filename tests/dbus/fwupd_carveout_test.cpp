// End to end against the real firmware-update daemon on a private bus, with a
// fake firmware-attributes tree standing in for the BIOS.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "carveout_fixture.h"

namespace carveout_test
{
namespace
{

// The attribute under test: its current value "512M" is the second of the three possible values,
// so the read below must report index 1.
const FakeAttribute kCarveout{"kav-gpu", "uma_carveout", "512M", "256M;512M;768M"};
const FakeAttribute kOtherSetting{"kav-gpu", "boot_mode", "Fast", "Fast;Full"};
// A setting under another vendor's tree. It is used only when no carveout attribute is present, as
// the two read cases below show.
const FakeAttribute kDedicatedMemory{"hp-bioscfg", "Dedicated_Graphics_Memory", "Auto",
                                     "Auto;1 GB;2 GB"};

// The user ID a root child switches to in RunUntrusted before calling the library.
constexpr uid_t kUnprivileged = 65534;
// Child exit codes that RunUntrusted turns into readable reports. They differ from 0 (success) and
// 4 (the report could not be written).
constexpr int kCannotDrop = 3;
constexpr int kCannotReachBus = 5;

using FwupdCarveout = FwupdFixture;

// Collects the option names in order. The loop also stops at 16, so it stays bounded even if
// num_options holds a junk count.
std::vector<std::string> Names(const kavsmi_uma_carveout_info_t &info)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < info.num_options && i < 16; ++i)
        names.push_back(info.options[i].name);
    return names;
}

TEST_F(FwupdCarveout, ReadsOptionsAndCurrentValue)
{
    // The dedicated-memory attribute is offered too but loses to the carveout identifier.
    StartDaemon({kDedicatedMemory, kOtherSetting, kCarveout});
    // Filled with 0xEE so that any field the call leaves unwritten shows up as a wrong name or
    // index.
    kavsmi_uma_carveout_info_t info;
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(Names(info), (std::vector<std::string>{"256M", "512M", "768M"}));
    EXPECT_EQ(info.current_index, 1u);
    // Each option records its own position: option i must carry index i.
    for (uint32_t i = 0; i < info.num_options; ++i)
        EXPECT_EQ(info.options[i].index, i);
}

TEST_F(FwupdCarveout, ReadsTheHpAttributeWhenAlone)
{
    StartDaemon({kOtherSetting, kDedicatedMemory});
    kavsmi_uma_carveout_info_t info{};
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(Names(info), (std::vector<std::string>{"Auto", "1 GB", "2 GB"}));
    // "Auto" is the first of "Auto;1 GB;2 GB", hence index 0.
    EXPECT_EQ(info.current_index, 0u);
}

TEST_F(FwupdCarveout, NoCarveoutSettingIsNotSupported)
{
    StartDaemon({kOtherSetting});
    kavsmi_uma_carveout_info_t info{};
    // 77 is a marker: a failing read must leave it in place.
    info.num_options = 77;
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(info.num_options, 77u) << "the record must stay untouched";
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
}

TEST_F(FwupdCarveout, SetWritesTheChosenOptionAndSameAgainIsNothingToDo)
{
    StartDaemon({kCarveout});
    ASSERT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    // The daemon writes without truncating; values of equal length compare whole.
    EXPECT_EQ(CurrentValue(kCarveout), "768M");
    // The daemon now holds 768M: asking for it again is nothing to do.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    // Reading the setting back shows the daemon itself now reports the third option.
    kavsmi_uma_carveout_info_t info{};
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(info.current_index, 2u);
}

TEST_F(FwupdCarveout, SettingTheCurrentValueIsSuccess)
{
    StartDaemon({kCarveout});
    // Index 1 is "512M", which the daemon already holds; the file must keep that exact value.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(1), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(CurrentValue(kCarveout), "512M");
}

TEST_F(FwupdCarveout, ReadOnlySettingIsReadableButNotWritable)
{
    FakeAttribute locked = kCarveout;
    // The status marker is part of the current value the daemon reports. The read still lists all
    // three options.
    locked.current_value = "512M [Status:ShowOnly]";
    StartDaemon({locked});
    kavsmi_uma_carveout_info_t info{};
    ASSERT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(info.num_options, 3u);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_NO_PERMISSION);
    // Read-only is decided before the range.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(9), KAVSMI_STATUS_NO_PERMISSION);
    // The whole file, marker included, must be unchanged after both refused writes.
    EXPECT_EQ(CurrentValue(locked), locked.current_value);
}

TEST_F(FwupdCarveout, IndexOutOfRangeIsInvalid)
{
    StartDaemon({kCarveout});
    // With three options, 3 is the first index past the end. 0xFFFFFFFF tests the largest
    // uint32_t.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(3), KAVSMI_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0xFFFFFFFFu), KAVSMI_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(CurrentValue(kCarveout), "512M");
}

TEST_F(FwupdCarveout, DryRunSendsNothing)
{
    StartDaemon({kCarveout});
    setenv("KAVSMI_DRY_RUN", "1", 1);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(2), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(CurrentValue(kCarveout), "512M");
    // The checks still run.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(3), KAVSMI_STATUS_INVALID_ARGUMENT);
    // A word means a dry run too; only "0" (or empty) is a real change.
    setenv("KAVSMI_DRY_RUN", "true", 1);
    // A dry run with index 0 would otherwise write "256M"; the file still holds "512M".
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(CurrentValue(kCarveout), "512M");
    setenv("KAVSMI_DRY_RUN", "0", 1);
    // "0" turns dry run off, so the same call now reaches the daemon and rewrites the file.
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_SUCCESS);
    EXPECT_EQ(CurrentValue(kCarveout), "256M");
}

// Runs both entry points in a child as a caller the daemon does not trust: root
// gives up its rights first (the daemon always trusts root), an ordinary user
// is untrusted as it is. Reports "get=<status> current=<index> options=<n> set=<status>".
std::string RunUntrusted(const std::string &bus_dir, uint32_t index)
{
    // The child writes its one-line report into this pipe; the parent reads it back as a string.
    int channel[2];
    if (pipe(channel) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        // Without the read end in the child, the parent's read sees end-of-file once the child
        // exits.
        close(channel[0]);
        alarm(60); // never outlive the test
        // Order matters: groups and gid must be dropped while still root, because after setuid the
        // process can no longer change them.
        if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivileged) != 0 ||
                              setuid(kUnprivileged) != 0))
            _exit(kCannotDrop);
        // After the switch the child may be unable to enter a private temporary directory that
        // holds the bus socket. This is checked here so the failure is reported by name rather
        // than as a library status.
        if (access(bus_dir.c_str(), X_OK) != 0)
            _exit(kCannotReachBus);
        kavsmi_uma_carveout_info_t info{};
        int get = kav::smi::fwupd_get_carveout_info(&info);
        int set = kav::smi::fwupd_set_carveout(index);
        char line[128];
        int length = std::snprintf(line, sizeof line, "get=%d current=%u options=%u set=%d", get,
                                   info.current_index, info.num_options, set);
        // The child exits with 0 only if the whole line reached the pipe; a short write gives exit
        // 4.
        bool sent = length > 0 && write(channel[1], line, static_cast<size_t>(length)) == length;
        _exit(sent ? 0 : 4);
    }
    // Closing the parent's write end lets read() return 0 after the child's write end closes.
    close(channel[1]);
    std::string report;
    char buffer[128];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    // The child's exit code picks the report. Anything other than a clean exit 0 appends the raw
    // wait status to whatever the child sent.
    int status = WaitExit(child, 70000);
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return "cannot drop privileges";
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == kCannotReachBus)
        return "cannot reach the bus";
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return report + " (child wait status " + std::to_string(status) + ")";
    return report;
}

TEST_F(FwupdCarveout, UntrustedCallerHasNoPermission)
{
    // The daemon is told not to trust this caller, whoever runs the test.
    StartDaemon({kCarveout}, false);
    std::string report = RunUntrusted(bus_.dir, 2);
    ASSERT_NE(report, "cannot drop privileges")
        << "root could not switch to user " << kUnprivileged;
    if (report == "cannot reach the bus")
        SKIP_UNLESS_CI() << "user " << kUnprivileged << " cannot reach " << bus_.dir
                         << ": point TMPDIR at a folder every user can enter";
    // The daemon hides the current value from such callers, so nothing matches.
    EXPECT_EQ(report, "get=0 current=3 options=3 set=10");
    // The refused write must leave the value the daemon started with.
    EXPECT_EQ(CurrentValue(kCarveout), "512M");
}

TEST_F(FwupdCarveout, AbsentDaemonOrBusIsNotSupported)
{
    // No daemon was started: the bus is running, but nothing owns the daemon's name.
    kavsmi_uma_carveout_info_t info{};
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
    // Dry run does not hide the missing daemon; the call still reports NOT_SUPPORTED.
    setenv("KAVSMI_DRY_RUN", "1", 1);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
    // With the bus itself gone, both calls must still answer NOT_SUPPORTED.
    StopBus(bus_);
    EXPECT_EQ(kav::smi::fwupd_get_carveout_info(&info), KAVSMI_STATUS_NOT_SUPPORTED);
    EXPECT_EQ(kav::smi::fwupd_set_carveout(0), KAVSMI_STATUS_NOT_SUPPORTED);
}

} // namespace
} // namespace carveout_test
