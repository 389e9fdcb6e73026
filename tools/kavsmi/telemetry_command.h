// kavsmi telemetry: a snapshot file in, each category's instances and items out.
#ifndef KAVSMI_TOOL_TELEMETRY_COMMAND_H
#define KAVSMI_TOOL_TELEMETRY_COMMAND_H

#include <cstdio>
#include <string>
#include <vector>

namespace kavsmi_tool
{

struct TelemetryOptions {
    std::string file;
    std::vector<unsigned> categories; // empty: every category the snapshot holds
    bool json = false;
};

int run_telemetry(const TelemetryOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
