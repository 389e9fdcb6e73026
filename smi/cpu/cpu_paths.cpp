#include "smi/cpu/cpu_paths.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/bounded_copy.h"
#include "kavsmi/cpu_monitor.h"

namespace kav::smi::detail
{

namespace
{

// Indexed by file kind; '#' marks where the core or CPU number goes.
const char energy_file[] = "energy#_input";
const char msr_safe_file[] = "#/msr_safe";
const char msr_file[] = "#/msr";
const char *const filenames[] = {energy_file, msr_safe_file, msr_file};

} // namespace

const char *file_template(int file_kind)
{
    if (file_kind < KAVSMI_FILE_ENERGY || file_kind > KAVSMI_FILE_MSR)
        return nullptr;
    return filenames[file_kind];
}

bool make_path(int file_kind, const char *directory, uint32_t number, char (&path)[path_size])
{
    path[0] = '\0';
    const char *name = file_template(file_kind);
    if (name == nullptr)
        return false;
    // Plain copies rather than a formatted print: batch reads build one path
    // per file and this is most of their cost beyond the system calls.
    char joined[path_size];
    orim::copy_text(joined, directory);
    orim::append_text(joined, "/");
    orim::append_text(joined, name);
    const char *mark = strchr(joined, '#');
    if (mark == nullptr) {
        orim::copy_text(path, joined);
        return true;
    }
    char digits[16];
    std::to_chars_result converted = std::to_chars(digits, digits + sizeof digits - 1, number);
    *converted.ptr = '\0';
    // Cutting the joined text at the end drops the tail first and the
    // trailing digits only when even they do not fit.
    orim::copy_text_n(path, joined, static_cast<size_t>(mark - joined));
    orim::append_text(path, digits);
    orim::append_text(path, mark + 1);
    return true;
}

uint64_t energy_unit_of(uint64_t power_unit_register)
{
    return (power_unit_register & 0xFFFFFFFFu) >> 8 & 0x1F;
}

uint64_t to_microjoules(uint64_t raw, uint64_t unit)
{
    double joules = static_cast<double>(raw) * exp2(-static_cast<double>(unit));
    double microjoules = joules * 1000000.0;
    // 2^64 is exactly representable; converting anything at or above it is undefined.
    if (!(microjoules < 18446744073709551616.0))
        return UINT64_MAX;
    return static_cast<uint64_t>(microjoules);
}

} // namespace kav::smi::detail
