/*
 * Implements the carveout command. run_carveout first checks a set index, then reads the option
 * list through the library's fwupd calls, and then either prints that list or passes it to
 * set_option to change the setting. Whenever the library answers not supported,
 * explain_unavailable asks the bus probe which cause applies, so the message names the thing to
 * fix. A dry run comes from the option or from KAVSMI_DRY_RUN and reaches the library through that
 * same variable, so the library decides whether anything is sent and this file only reports the
 * outcome, as text or JSON.
 */
#include "carveout_command.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "bus_probe.h"
#include "kavsmi/kavsmi_carveout.h"
#include "number_text.h"
#include "output.h"
#include "shown_text.h"
#include "tool_status.h"

namespace kavsmi_tool
{
namespace
{

constexpr const char *kCommand = "carveout";

int explain_unavailable()
{
    // The probe runs only after the library has already answered not supported. Each finding gets
    // its own message, and all of them use the unavailable exit code.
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
    // daemon_running falls through to here: the daemon is up, so the missing setting belongs to
    // the machine itself.
    return fail(kExitUnavailable, kCommand,
                "this machine offers no UMA carveout setting through fwupd; "
                "its BIOS does not let the graphics memory size be changed from the host");
}

void print_list(const kavsmi_uma_carveout_info_t &info, bool json, FILE *output)
{
    // The option in force counts as known only when its index lies inside the list. With 3
    // options, a current_index of 3 or more prints null in JSON and no star in text.
    bool known = info.current_index < info.num_options;
    if (json) {
        std::fprintf(output, "{\"schema\":%d,\"current\":", kJsonSchemaVersion);
        if (known)
            std::fprintf(output, "%u", info.current_index);
        else
            std::fputs("null", output);
        std::fputs(",\"options\":[", output);
        // Every option after the first is preceded by a comma, so the array is valid JSON for any
        // count, including an empty list.
        for (uint32_t i = 0; i < info.num_options; ++i)
            std::fprintf(output, "%s{\"index\":%u,\"name\":%s}", i == 0 ? "" : ",",
                         info.options[i].index, json_quote(info.options[i].name).c_str());
        std::fputs("]}\n", output);
        return;
    }
    std::fputs("UMA carveout options (* in force):\n", output);
    // The star is placed by position in the array, while the number printed is the option's own
    // index field.
    for (uint32_t i = 0; i < info.num_options; ++i)
        std::fprintf(output, "%c %2u  %s\n", i == info.current_index ? '*' : ' ',
                     info.options[i].index, info.options[i].name);
    if (!known)
        std::fputs("none is marked: fwupd shows the value in force to root only, or it matches "
                   "no option\n",
                   output);
}

// The library's own reading of the variable, so what the tool says matches
// what the library does: anything but unset, empty or "0" is a dry run.
bool dry_run_from_environment()
{
    const char *value = std::getenv("KAVSMI_DRY_RUN");
    // So "1", "yes" and even "00" all mean a dry run, because only the exact text "0" fails the
    // last test.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

void print_set(uint32_t index, const char *name, const char *outcome, FILE *output)
{
    // outcome is always one of the fixed words chosen in set_option, so it is written between
    // quotes as it stands, while the option name goes through json_quote.
    std::fprintf(output, "{\"schema\":%d,\"index\":%u,\"name\":%s,\"outcome\":\"%s\"}\n",
                 kJsonSchemaVersion, index, json_quote(name).c_str(), outcome);
}

int set_option(const CarveoutOptions &options, uint32_t index,
               const kavsmi_uma_carveout_info_t &info, FILE *output)
{
    // Either source turns the dry run on. The variable is then set to "1" for the library,
    // replacing whatever true value it held before.
    bool dry_run = options.dry_run || dry_run_from_environment();
    // The library checks and skips the change when this is set.
    if (dry_run && setenv("KAVSMI_DRY_RUN", "1", 1) != 0)
        return fail(kExitFailed, kCommand, "cannot ask for a dry run: %s", std::strerror(errno));
    // The library checks the index itself, and its status picks the exit code and message below.
    kavsmi_status_t status = kav::smi::fwupd_set_carveout(index);
    switch (status) {
    case KAVSMI_STATUS_SUCCESS:
        break;
    case KAVSMI_STATUS_INVALID_ARGUMENT:
        // An empty list needs its own sentence, because num_options - 1 would wrap around to
        // UINT32_MAX. With 4 options, the other message offers 0 to 3.
        if (info.num_options == 0)
            return fail(kExitUsage, kCommand, "the carveout setting offers no options to choose");
        return fail(kExitUsage, kCommand,
                    "there is no option %u: choose 0 to %u (see kavsmi carveout)", index,
                    info.num_options - 1);
    case KAVSMI_STATUS_NOT_SUPPORTED:
        return explain_unavailable();
    case KAVSMI_STATUS_NO_PERMISSION:
        return fail(kExitPermission, kCommand,
                    "fwupd refused the change: the setting is read-only or you lack the rights; "
                    "run as root");
    // Request failures and any status not listed here end the same way, with the generic failed
    // exit code.
    case KAVSMI_STATUS_REQUEST_FAILED:
    default:
        return fail(kExitFailed, kCommand,
                    "fwupd did not make the change (it failed or did not answer in 30 s); "
                    "see fwupd's log");
    }
    // The name comes from the list read before the change; "?" stands in when the index lies
    // outside that list.
    const char *name = index < info.num_options ? info.options[index].name : "?";
    // The dry run is tested first, so a dry run on the option already in force still reports
    // dry-run. Otherwise, comparing with the current_index read earlier tells an unchanged setting
    // apart from a real change.
    if (dry_run) {
        if (options.json)
            print_set(index, name, "dry-run", output);
        else
            std::fprintf(output,
                         "dry run: would set the UMA carveout to %s (option %u); nothing sent\n",
                         name, index);
    } else if (index == info.current_index) {
        if (options.json)
            print_set(index, name, "already-set", output);
        else
            std::fprintf(output, "UMA carveout is already %s (option %u)\n", name, index);
    } else {
        if (options.json)
            print_set(index, name, "set", output);
        else
            std::fprintf(output, "UMA carveout set to %s (option %u)\n", name, index);
    }
    return kExitDone;
}

} // namespace

int run_carveout(const CarveoutOptions &options, FILE *output)
{
    // Before anything reaches the bus: an empty or malformed index must never
    // become option 0.
    uint64_t index = 0;
    // parse_decimal is capped at UINT32_MAX, so the later cast to uint32_t keeps the whole value.
    if (options.set && !parse_decimal(options.index, UINT32_MAX, index))
        return fail(kExitUsage, kCommand,
                    "'%s' is not an option index: give the option's number (decimal digits) "
                    "from kavsmi carveout",
                    shown(options.index).c_str());
    // Zero-initialised, so every field starts at zero before the library fills it.
    kavsmi_uma_carveout_info_t info{};
    // The list is read for set too, because set_option needs it for the range message, the option
    // name and the already-set check.
    kavsmi_status_t status = kav::smi::fwupd_get_carveout_info(&info);
    if (status == KAVSMI_STATUS_NOT_SUPPORTED)
        return explain_unavailable();
    // Any other failure prints the raw status number, since there is no specific cause to explain.
    if (status != KAVSMI_STATUS_SUCCESS)
        return fail(kExitFailed, kCommand, "reading the carveout failed (status %d)",
                    static_cast<int>(status));
    if (options.set)
        return set_option(options, static_cast<uint32_t>(index), info, output);
    print_list(info, options.json, output);
    return kExitDone;
}

} // namespace kavsmi_tool
