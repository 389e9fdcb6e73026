#include "carveout_command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bus_probe.h"
#include "kavsmi/kavsmi_carveout.h"
#include "output.h"
#include "tool_status.h"

namespace kavsmi_tool
{
namespace
{

constexpr const char *kCommand = "carveout";

int explain_unavailable()
{
    switch (probe_firmware_daemon()) {
    case BusFinding::no_library:
        return fail(kExitUnavailable, kCommand,
                    "the D-Bus library (libdbus-1.so.3) is not installed; install it to reach "
                    "fwupd");
    case BusFinding::no_bus:
        return fail(kExitUnavailable, kCommand,
                    "cannot reach the system bus; start the D-Bus system daemon and try again");
    case BusFinding::no_daemon:
        return fail(kExitUnavailable, kCommand,
                    "fwupd is not running; start it (for example: systemctl start fwupd) and "
                    "try again");
    case BusFinding::daemon_running:
        break;
    }
    return fail(kExitUnavailable, kCommand,
                "this machine offers no UMA carveout setting through fwupd; "
                "its BIOS does not let the graphics memory size be changed from the host");
}

void print_list(const kavsmi_uma_carveout_info_t &info, bool json, FILE *output)
{
    bool known = info.current_index < info.num_options;
    if (json) {
        std::fputs("{\"current\":", output);
        if (known)
            std::fprintf(output, "%u", info.current_index);
        else
            std::fputs("null", output);
        std::fputs(",\"options\":[", output);
        for (uint32_t i = 0; i < info.num_options; ++i)
            std::fprintf(output, "%s{\"index\":%u,\"name\":%s}", i == 0 ? "" : ",",
                         info.options[i].index, json_quote(info.options[i].name).c_str());
        std::fputs("]}\n", output);
        return;
    }
    std::fputs("UMA carveout options (* in force):\n", output);
    for (uint32_t i = 0; i < info.num_options; ++i)
        std::fprintf(output, "%c %2u  %s\n", i == info.current_index ? '*' : ' ',
                     info.options[i].index, info.options[i].name);
    if (!known)
        std::fputs("none is marked: fwupd shows the value in force to root only, or it matches "
                   "no option\n",
                   output);
}

bool dry_run_from_environment()
{
    const char *value = std::getenv("KAVSMI_DRY_RUN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

int set_option(const CarveoutOptions &options, const kavsmi_uma_carveout_info_t &info, FILE *output)
{
    bool dry_run = options.dry_run || dry_run_from_environment();
    // The library checks and skips the change when this is set.
    if (dry_run && setenv("KAVSMI_DRY_RUN", "1", 1) != 0)
        return fail(kExitFailed, kCommand, "cannot ask for a dry run: %s", std::strerror(errno));
    kavsmi_status_t status = kav::smi::fwupd_set_carveout(options.index);
    switch (status) {
    case KAVSMI_STATUS_SUCCESS:
        break;
    case KAVSMI_STATUS_INVALID_ARGUMENT:
        if (info.num_options == 0)
            return fail(kExitUsage, kCommand, "the carveout setting offers no options to choose");
        return fail(kExitUsage, kCommand,
                    "there is no option %u: choose 0 to %u (see kavsmi carveout)", options.index,
                    info.num_options - 1);
    case KAVSMI_STATUS_NOT_SUPPORTED:
        return explain_unavailable();
    case KAVSMI_STATUS_NO_PERMISSION:
        return fail(kExitPermission, kCommand,
                    "fwupd refused the change: the setting is read-only or you lack the rights; "
                    "run as root");
    case KAVSMI_STATUS_REQUEST_FAILED:
    default:
        return fail(kExitFailed, kCommand,
                    "fwupd did not make the change (it failed or did not answer in 30 s); "
                    "see fwupd's log");
    }
    const char *name = options.index < info.num_options ? info.options[options.index].name : "?";
    if (dry_run)
        std::fprintf(output,
                     "dry run: would set the UMA carveout to %s (option %u); nothing sent\n", name,
                     options.index);
    else if (options.index == info.current_index)
        std::fprintf(output, "UMA carveout is already %s (option %u)\n", name, options.index);
    else
        std::fprintf(output, "UMA carveout set to %s (option %u)\n", name, options.index);
    return kExitDone;
}

} // namespace

int run_carveout(const CarveoutOptions &options, FILE *output)
{
    kavsmi_uma_carveout_info_t info{};
    kavsmi_status_t status = kav::smi::fwupd_get_carveout_info(&info);
    if (status == KAVSMI_STATUS_NOT_SUPPORTED)
        return explain_unavailable();
    if (status != KAVSMI_STATUS_SUCCESS)
        return fail(kExitFailed, kCommand, "reading the carveout failed (status %d)",
                    static_cast<int>(status));
    if (options.set)
        return set_option(options, info, output);
    print_list(info, options.json, output);
    return kExitDone;
}

} // namespace kavsmi_tool
