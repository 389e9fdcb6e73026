// kavsmi telemetry: a snapshot (a file, a FIFO or standard input) in, each category's instances and
// items out.
#ifndef KAVSMI_TOOL_TELEMETRY_COMMAND_H
#define KAVSMI_TOOL_TELEMETRY_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace kavsmi_tool
{

struct TelemetryOptions {
    std::string file;                    // "-": standard input
    std::vector<std::string> categories; // decimal 0 to 7; empty: every category it holds
    bool json = false;
};

int run_telemetry(const TelemetryOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
