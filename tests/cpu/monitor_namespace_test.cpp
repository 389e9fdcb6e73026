// The CPU monitor against fake hwmon devices and MSR files at the fixed
// paths, each test in its own forked child and mount namespace (which also
// gives every test a fresh, unread energy unit).
#include "kavsmi/cpu_monitor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <vector>

#include "common/bounded_copy.h"
#include "tests/cpu/fake_root.h"

namespace
{

using fake_root::make_absent_device;
using fake_root::make_dir;
using fake_root::write_register;
using fake_root::write_text;

constexpr uint64_t unit_16 = 0xFFFF0000000A1003ull; // bits 8-12 hold 16, noise around them
constexpr uint64_t unit_8 = 0x0000000000000800ull;
constexpr uint64_t unit_0 = 0x00000000FFFFE0FFull; // every bit but the field

std::string cpu_dir(uint32_t cpu)
{
    return "/dev/cpu/" + std::to_string(cpu);
}

// An MSR device of one CPU holding its core energy counter.
void fake_msr(uint32_t cpu, uint64_t energy, const char *file = "msr")
{
    ASSERT_TRUE(make_dir(cpu_dir(cpu)));
    ASSERT_TRUE(write_register(cpu_dir(cpu) + "/" + file, KAVSMI_MSR_CORE_ENERGY, energy));
}

// CPU 0's power unit register. In a plain file the power unit (0xC0010299)
// and the energy counter (0xC001029A) overlap by seven bytes, so tests that
// convert read their counters from other CPUs.
void fake_power_unit(uint64_t power_unit, const char *file = "msr")
{
    ASSERT_TRUE(make_dir(cpu_dir(0)));
    ASSERT_TRUE(write_register(cpu_dir(0) + "/" + file, KAVSMI_MSR_POWER_UNIT, power_unit));
}

void fake_hwmon(const std::string &entry, const char *name)
{
    ASSERT_TRUE(make_dir("/sys/class/hwmon/" + entry));
    if (name != nullptr) {
        ASSERT_TRUE(write_text("/sys/class/hwmon/" + entry + "/name", name));
    }
}

TEST(FindEnergy, MatchesTheWholeNameAndReportsTheEntry)
{
    RUN_IN_FAKE_ROOT([] {
        fake_hwmon("hwmon0", "kavpower2\n");
        fake_hwmon("hwmon1", nullptr); // no name attribute: skipped
        fake_hwmon("hwmon2", "other");
        fake_hwmon("hwmon3", "kavpower\n");

        char entry[256] = "sentinel";
        EXPECT_EQ(find_energy("kavpower", entry), 0);
        EXPECT_STREQ(entry, "hwmon3");
        EXPECT_EQ(find_energy("kavpower2", entry), 0);
        EXPECT_STREQ(entry, "hwmon0");
        EXPECT_EQ(find_energy("other", entry), 0);
        EXPECT_STREQ(entry, "hwmon2");

        for (const char *miss : {"missing", "KAVPOWER", "kavpow", "kavpower\n"}) {
            orim::copy_text(entry, "sentinel");
            EXPECT_EQ(find_energy(miss, entry), ENOENT) << miss;
            EXPECT_STREQ(entry, "sentinel") << miss;
        }
        EXPECT_EQ(find_energy(nullptr, entry), EFAULT);
        EXPECT_EQ(find_energy("kavpower", nullptr), EFAULT);

        // No hwmon class at all.
        ASSERT_EQ(mount("bare", "/sys/class", "tmpfs", 0, nullptr), 0);
        EXPECT_EQ(find_energy("kavpower", entry), ENOENT);
    });
}

TEST(FindMsr, ProbesOnlyCpuZero)
{
    RUN_IN_FAKE_ROOT([] {
        EXPECT_EQ(find_msr(), ENOENT);
        EXPECT_EQ(find_msr_safe(), ENOENT);
        fake_msr(1, 0, "msr_safe"); // another CPU's device does not count
        EXPECT_EQ(find_msr_safe(), ENOENT);
        fake_msr(0, 0);
        EXPECT_EQ(find_msr(), 0);
        EXPECT_EQ(find_msr_safe(), ENOENT);
        fake_msr(0, 0, "msr_safe");
        EXPECT_EQ(find_msr_safe(), 0);
    });
}

TEST(ReadMsr, ReachesEachCpusDeviceRaw)
{
    RUN_IN_FAKE_ROOT([] {
        for (uint32_t cpu : {0u, 7u, 123u}) {
            fake_msr(cpu, 1000 + cpu);
            fake_msr(cpu, 5000 + cpu, "msr_safe");
        }
        for (uint32_t cpu : {0u, 7u, 123u}) {
            uint64_t value = 1;
            EXPECT_EQ(read_msr(KAVSMI_FILE_MSR, cpu, &value, KAVSMI_MSR_CORE_ENERGY), 0);
            EXPECT_EQ(value, 1000 + cpu);
            EXPECT_EQ(read_msr(KAVSMI_FILE_MSR_SAFE, cpu, &value, KAVSMI_MSR_CORE_ENERGY), 0);
            EXPECT_EQ(value, 5000 + cpu);
        }
        uint64_t value = 1;
        EXPECT_EQ(read_msr(KAVSMI_FILE_MSR, 8, &value, KAVSMI_MSR_CORE_ENERGY), ENOENT);
        EXPECT_EQ(value, 0u);
        value = 1;
        EXPECT_EQ(read_msr(3, 0, &value, KAVSMI_MSR_CORE_ENERGY), EINVAL);
        EXPECT_EQ(value, 0u);
        EXPECT_EQ(read_msr(KAVSMI_FILE_MSR, 0, nullptr, KAVSMI_MSR_CORE_ENERGY), EFAULT);
    });
}

TEST(WriteMsr, StoresTheValueAtTheRegisterAddress)
{
    RUN_IN_FAKE_ROOT([] {
        fake_msr(7, 0);
        EXPECT_EQ(write_msr(KAVSMI_FILE_MSR, 7, 0x1122334455667788ull, 0xC0010015), 0);
        uint64_t value = 0;
        EXPECT_EQ(read_msr(KAVSMI_FILE_MSR, 7, &value, 0xC0010015), 0);
        EXPECT_EQ(value, 0x1122334455667788ull);
        EXPECT_EQ(write_msr(KAVSMI_FILE_MSR, 8, 1, 0xC0010015), ENOENT); // no device, none made
        EXPECT_EQ(write_msr(-1, 7, 1, 0xC0010015), EINVAL);
    });
}

TEST(ReadMsrDrv, ConvertsCounterStepsToMicrojoules)
{
    RUN_IN_FAKE_ROOT([] {
        fake_power_unit(unit_16);
        fake_msr(1, 65536);
        fake_msr(5, 3);
        uint64_t value = 1;
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 1, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 1000000u); // 65536 x 2^-16 J
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 5, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 45u); // 45.77 truncated
        value = 1;
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 6, &value, KAVSMI_MSR_CORE_ENERGY), ENOENT);
        EXPECT_EQ(value, 0u);

        // The unit is read once per process: a later change is not seen.
        fake_power_unit(unit_8);
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 1, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 1000000u);

        // The unit comes from CPU 0's device of the kind asked for.
        fake_msr(2, 65536, "msr_safe");
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR_SAFE, 2, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 1000000u); // already cached, so msr_safe of CPU 0 is not needed
    });
}

TEST(ReadMsrDrv, AZeroUnitFieldIsAskedForAgain)
{
    RUN_IN_FAKE_ROOT([] {
        fake_power_unit(unit_0);
        fake_msr(1, 5);
        uint64_t value = 0;
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 1, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 5000000u); // factor 1: five joules
        fake_power_unit(unit_16);
        fake_msr(1, 65536);
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 1, &value, KAVSMI_MSR_CORE_ENERGY), 0);
        EXPECT_EQ(value, 1000000u);

        // The batch uses the cached unit too, though CPU 0's field now reads 0.
        uint64_t values[2] = {9, 9};
        fake_msr(0, 0);
        EXPECT_EQ(batch_read_msr_drv(KAVSMI_FILE_MSR, values, 2), 0);
        EXPECT_EQ(values[0], 0u);
        EXPECT_EQ(values[1], 1000000u);
    });
}

TEST(ReadMsrDrv, UnreadableUnitIsReturnedAndNothingIsRead)
{
    RUN_IN_FAKE_ROOT([] {
        fake_msr(1, 65536); // a counter exists, but CPU 0's device does not
        uint64_t value = 99;
        EXPECT_EQ(read_msr_drv(KAVSMI_FILE_MSR, 1, &value, KAVSMI_MSR_CORE_ENERGY), ENOENT);
        EXPECT_EQ(value, 0u);

        std::vector<uint64_t> values(4, 7);
        EXPECT_EQ(batch_read_msr_drv(KAVSMI_FILE_MSR, values.data(), 4), ENOENT);
        EXPECT_EQ(values, std::vector<uint64_t>(4, 7)); // not even cleared
    });
}

// One row of a table in its own fake root; 1 when the row could not run here.
int run_case(const char *name, const std::function<void()> &body)
{
    SCOPED_TRACE(name);
    fake_root::Outcome outcome = fake_root::run(body);
    if (outcome == fake_root::Outcome::unavailable)
        return 1;
    EXPECT_EQ(outcome, fake_root::Outcome::passed);
    return 0;
}

// One CPU of the eight in a batch case, by what its device does.
enum class Cpu { counter, no_device, missing };

struct MsrBatchCase {
    const char *name;
    std::vector<Cpu> cpus;
    int status;
    std::vector<uint64_t> microjoules;
};

void run_msr_batch(const MsrBatchCase &c)
{
    for (uint32_t cpu = 0; cpu < c.cpus.size(); ++cpu) {
        // CPU 0's counter of 16 also makes its power unit read 0x1000, unit 16.
        if (c.cpus[cpu] == Cpu::counter)
            fake_msr(cpu, cpu == 0 ? 16 : (cpu + 1) * 65536ull);
        if (c.cpus[cpu] == Cpu::no_device) {
            ASSERT_TRUE(make_dir(cpu_dir(cpu)));
            if (!make_absent_device(cpu_dir(cpu) + "/msr"))
                fake_root::skip_child(); // this host cannot fake "no such device"
        }
    }
    if (c.cpus.empty())
        fake_power_unit(unit_16);
    std::vector<uint64_t> values(c.cpus.size() + 1, 42); // one beyond count stays untouched
    EXPECT_EQ(
        batch_read_msr_drv(KAVSMI_FILE_MSR, values.data(), static_cast<uint32_t>(c.cpus.size())),
        c.status);
    std::vector<uint64_t> expected = c.microjoules;
    expected.push_back(42);
    EXPECT_EQ(values, expected);
}

// CPU 0 holds 16 steps: 244.14 microjoules.
const std::vector<uint64_t> all_eight = {244,     2000000, 3000000, 4000000,
                                         5000000, 6000000, 7000000, 8000000};

TEST(BatchReadMsrDrv, StopsAtTheFirstErrorButPassesNoDevice)
{
    using enum Cpu;
    const MsrBatchCase cases[] = {
        {"all present", std::vector<Cpu>(8, counter), 0, all_eight},
        {"cpu 3 no device",
         {counter, counter, counter, no_device, counter, counter, counter, counter},
         0,
         {244, 2000000, 3000000, 0, 5000000, 6000000, 7000000, 8000000}},
        {"last cpu no device",
         {counter, counter, counter, counter, counter, counter, counter, no_device},
         ENODEV,
         {244, 2000000, 3000000, 4000000, 5000000, 6000000, 7000000, 0}},
        {"cpu 3 missing",
         {counter, counter, counter, missing, counter, counter, counter, counter},
         ENOENT,
         {244, 2000000, 3000000, 0, 0, 0, 0, 0}},
        {"count 0", {}, 0, {}},
    };
    int skipped = 0;
    for (const MsrBatchCase &c : cases)
        skipped += run_case(c.name, [&c] { run_msr_batch(c); });
    if (skipped != 0)
        SKIP_UNLESS_CI() << skipped
                         << " cases need a private mount namespace (CAP_SYS_ADMIN) or a node"
                            " that reports no device";
}

// One energy file of a batch case.
enum class File { counter, no_device, missing, directory };

struct EnergyBatchCase {
    const char *name;
    std::vector<File> files;
    int status;
    std::vector<uint64_t> values;
};

void run_energy_batch(const EnergyBatchCase &c)
{
    fake_hwmon("hwmon4", "kavpower\n");
    orim::copy_text(energymon_path, "/sys/class/hwmon/hwmon4");
    for (size_t i = 0; i < c.files.size(); ++i) {
        std::string path = "/sys/class/hwmon/hwmon4/energy" + std::to_string(i + 1) + "_input";
        if (c.files[i] == File::counter) {
            ASSERT_TRUE(write_text(path, std::to_string((i + 1) * 111111111111ull) + "\n"));
        }
        if (c.files[i] == File::directory) {
            ASSERT_TRUE(make_dir(path));
        }
        if (c.files[i] == File::no_device && !make_absent_device(path))
            fake_root::skip_child();
    }
    std::vector<uint64_t> values(c.files.size() + 1, 42);
    EXPECT_EQ(batch_read_energy_drv(values.data(), static_cast<uint32_t>(c.files.size())),
              c.status);
    std::vector<uint64_t> expected = c.values;
    expected.push_back(42);
    EXPECT_EQ(values, expected);
}

TEST(BatchReadEnergyDrv, ReadsEveryFileAndReportsTheLastError)
{
    using enum File;
    constexpr uint64_t n = 111111111111ull; // above 32 bits on purpose
    const EnergyBatchCase cases[] = {
        {"all present", {counter, counter, counter, counter}, 0, {n, 2 * n, 3 * n, 4 * n}},
        {"energy3 missing", {counter, counter, missing, counter}, ENOENT, {n, 2 * n, 0, 4 * n}},
        {"energy2 no device", {counter, no_device, counter, counter}, 0, {n, 0, 3 * n, 4 * n}},
        {"later error replaces earlier",
         {missing, counter, directory, counter},
         EISDIR,
         {0, 2 * n, 0, 4 * n}},
        {"error then no device", {counter, missing, counter, no_device}, ENOENT, {n, 0, 3 * n, 0}},
        {"count 0", {}, 0, {}},
    };
    int skipped = 0;
    for (const EnergyBatchCase &c : cases)
        skipped += run_case(c.name, [&c] { run_energy_batch(c); });
    if (skipped != 0)
        SKIP_UNLESS_CI() << skipped
                         << " cases need a private mount namespace (CAP_SYS_ADMIN) or a node"
                            " that reports no device";
}

TEST(ReadEnergyDrv, ReadsTheNumberedFileUnconverted)
{
    RUN_IN_FAKE_ROOT([] {
        fake_hwmon("hwmon2", "kavpower\n");
        orim::copy_text(energymon_path, "/sys/class/hwmon/hwmon2");
        ASSERT_TRUE(write_text("/sys/class/hwmon/hwmon2/energy12_input", "65536\n"));
        uint64_t value = 0;
        EXPECT_EQ(read_energy_drv(12, &value), 0);
        EXPECT_EQ(value, 65536u);
        EXPECT_EQ(read_energy_drv(1, &value), ENOENT);
        EXPECT_EQ(read_energy_drv(12, nullptr), EFAULT);
        EXPECT_EQ(batch_read_energy_drv(nullptr, 4), EFAULT);

        // An unterminated directory name is cut, never read past its end.
        memset(energymon_path, 'x', sizeof energymon_path);
        EXPECT_EQ(read_energy_drv(12, &value), ENOENT);
    });
}

TEST(HsmpXfer, ReportsTheDeviceAndTheRequestFailures)
{
    RUN_IN_FAKE_ROOT([] {
        kavsmi_hsmp_message_t message{};
        message.message_id = 1;
        EXPECT_EQ(hsmp_xfer(&message, O_RDWR), ENOENT); // no /dev/hsmp
        ASSERT_TRUE(write_text("/dev/hsmp", ""));
        EXPECT_EQ(hsmp_xfer(&message, O_RDWR), ENOTTY); // a plain file refuses the request
        EXPECT_EQ(hsmp_xfer(nullptr, O_RDWR), EFAULT);
    });
}

} // namespace
