// Exit statuses of the kavsmi command and the one way it reports a failure:
// a single line on standard error naming the cause and what to do about it.
#ifndef KAVSMI_TOOL_STATUS_H
#define KAVSMI_TOOL_STATUS_H

namespace kavsmi_tool
{

enum ExitStatus {
    kExitDone = 0,
    kExitFailed = 1,      // the request was made and failed (the daemon or the kernel said no)
    kExitUsage = 2,       // a wrong command line or wrong input values
    kExitRejected = 3,    // the input was read but is not valid (a snapshot, a record)
    kExitUnavailable = 4, // this host lacks what the command needs (fwupd, MSR devices)
    kExitPermission = 5,  // not allowed: the command needs root
};

// The text listed under every command's help.
inline constexpr const char *kExitStatusHelp =
    "Exit status: 0 done; 1 the request failed; 2 wrong command line or input values;\n"
    "3 input not valid (snapshot or record); 4 not available on this host;\n"
    "5 permission denied (run as root).";

// Writes "kavsmi <command>: <text>" and a newline to standard error; returns `status`.
[[gnu::format(printf, 3, 4)]] int fail(int status, const char *command, const char *format, ...);

} // namespace kavsmi_tool

#endif
