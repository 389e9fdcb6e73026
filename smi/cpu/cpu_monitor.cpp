// Energy counters, MSR devices and the HSMP mailbox device, each call opening
// and closing its own file.
#include "kavsmi/cpu_monitor.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/bounded_copy.h"
#include "kavsmi/cpu_sysio.h"
#include "smi/cpu/cpu_paths.h"

using kav::smi::detail::make_path;
using kav::smi::detail::path_size;

// The request number is the read-and-write request of type 0xF8, number 0,
// carrying the 44-byte record; spelling it out keeps the two in step.
static_assert(_IOWR(0xF8, 0, kavsmi_hsmp_message_t) == KAVSMI_HSMP_COMMAND);

extern "C" {
char energymon_path[256];
}

namespace
{

// Energy unit exponent of CPU 0, 0 until read. Read once and kept for the
// process; concurrent first reads store the same value.
std::atomic<uint64_t> energy_unit{0};

int ensure_energy_unit(int file_kind)
{
    if (energy_unit.load(std::memory_order_relaxed) != 0)
        return 0;
    char path[path_size];
    if (!make_path(file_kind, KAVSMI_MSR_ROOT, 0, path))
        return EINVAL;
    uint64_t power_unit = 0;
    int status = readmsr_u64(path, &power_unit, KAVSMI_MSR_POWER_UNIT);
    if (status != 0)
        return status;
    // A field of 0 leaves the cache empty, so the next call asks again.
    energy_unit.store(kav::smi::detail::energy_unit_of(power_unit), std::memory_order_relaxed);
    return 0;
}

uint64_t microjoules(uint64_t raw)
{
    return kav::smi::detail::to_microjoules(raw, energy_unit.load(std::memory_order_relaxed));
}

int device_exists(int file_kind)
{
    char path[path_size];
    if (!make_path(file_kind, KAVSMI_MSR_ROOT, 0, path))
        return EINVAL;
    struct stat info;
    if (stat(path, &info) != 0)
        return errno;
    return 0;
}

// The hwmon "name" attribute of one entry, cut at its first newline; an
// unreadable attribute reads as an empty name. False when it cannot be opened.
bool hwmon_name(const char *entry, char (&name)[128])
{
    char path[path_size];
    if (!orim::format_text(path, "%s/%s/name", KAVSMI_HWMON_ROOT, entry))
        return false;
    FILE *stream = fopen(path, "r");
    if (stream == nullptr)
        return false;
    if (fgets(name, sizeof name, stream) == nullptr)
        name[0] = '\0';
    fclose(stream);
    name[strcspn(name, "\n")] = '\0';
    return true;
}

} // namespace

extern "C" {

int find_energy(const char *name, char *entry)
{
    if (name == nullptr || entry == nullptr)
        return EFAULT;
    DIR *directory = opendir(KAVSMI_HWMON_ROOT);
    if (directory == nullptr)
        return errno;
    int status = ENOENT;
    while (const struct dirent *item = readdir(directory)) {
        char found[128];
        if (!hwmon_name(item->d_name, found))
            continue;
        if (strcmp(found, name) == 0) {
            orim::copy_text(entry, 256, item->d_name);
            status = 0;
            break;
        }
    }
    closedir(directory);
    return status;
}

int find_msr_safe(void)
{
    return device_exists(KAVSMI_FILE_MSR_SAFE);
}

int find_msr(void)
{
    return device_exists(KAVSMI_FILE_MSR);
}

int read_energy_drv(uint32_t file_number, uint64_t *value)
{
    if (value == nullptr)
        return EFAULT;
    // The caller fills energymon_path; never trust it to be terminated.
    char directory[sizeof energymon_path];
    orim::copy_text_n(directory, energymon_path, sizeof energymon_path);
    char path[path_size];
    make_path(KAVSMI_FILE_ENERGY, directory, file_number, path);
    return readsys_u64(path, value);
}

int read_msr(int file_kind, uint32_t cpu, uint64_t *value, uint64_t reg)
{
    if (value == nullptr)
        return EFAULT;
    *value = 0;
    char path[path_size];
    if (!make_path(file_kind, KAVSMI_MSR_ROOT, cpu, path))
        return EINVAL;
    return readmsr_u64(path, value, reg);
}

int read_msr_drv(int file_kind, uint32_t cpu, uint64_t *value, uint64_t reg)
{
    if (value == nullptr)
        return EFAULT;
    *value = 0;
    int status = ensure_energy_unit(file_kind);
    if (status != 0)
        return status;
    status = read_msr(file_kind, cpu, value, reg);
    *value = microjoules(*value); // a failed read left 0, which stays 0
    return status;
}

int write_msr(int file_kind, uint32_t cpu, uint64_t value, uint64_t reg)
{
    char path[path_size];
    if (!make_path(file_kind, KAVSMI_MSR_ROOT, cpu, path))
        return EINVAL;
    return writemsr_u64(path, value, reg);
}

int batch_read_energy_drv(uint64_t *values, uint32_t count)
{
    if (values == nullptr)
        return EFAULT;
    memset(values, 0, sizeof *values * count);
    int remembered = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int status = read_energy_drv(i + 1, &values[i]);
        if (status != 0 && status != ENODEV)
            remembered = status;
    }
    return remembered;
}

int batch_read_msr_drv(int file_kind, uint64_t *values, uint32_t count)
{
    if (values == nullptr && count != 0)
        return EFAULT;
    int status = ensure_energy_unit(file_kind);
    if (status != 0)
        return status;
    if (count != 0)
        memset(values, 0, sizeof *values * count);
    for (uint32_t cpu = 0; cpu < count; ++cpu) {
        status = read_msr(file_kind, cpu, &values[cpu], KAVSMI_MSR_CORE_ENERGY);
        if (status != 0 && status != ENODEV)
            return status;
        values[cpu] = microjoules(values[cpu]);
    }
    return status;
}

int hsmp_xfer(kavsmi_hsmp_message_t *message, int open_flags)
{
    if (message == nullptr)
        return EFAULT;
    int fd = open(KAVSMI_HSMP_DEVICE, open_flags);
    if (fd < 0)
        return errno;
    int status = 0;
    if (ioctl(fd, KAVSMI_HSMP_COMMAND, message) != 0)
        status = errno != 0 ? errno : EIO;
    close(fd);
    return status;
}

} // extern "C"
