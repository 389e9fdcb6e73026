// Why the carveout is unavailable. The library answers "not supported" for
// every cause alike; an administrator needs to know which one to fix, so the
// tool asks the system bus itself whether the daemon is there.
#ifndef KAVSMI_TOOL_BUS_PROBE_H
#define KAVSMI_TOOL_BUS_PROBE_H

namespace kavsmi_tool
{

enum class BusFinding {
    no_library,     // the D-Bus library cannot be loaded
    no_bus,         // the system bus cannot be reached
    no_daemon,      // nobody owns the firmware-update daemon's name
    daemon_running, // the daemon is there: it offers no carveout setting
};

// Loads the D-Bus library at run time like the management library does, so
// the tool too runs on hosts without it.
BusFinding probe_firmware_daemon();

} // namespace kavsmi_tool

#endif
