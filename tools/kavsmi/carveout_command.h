// kavsmi carveout: the BIOS's UMA carveout options, and setting one of them.
#ifndef KAVSMI_TOOL_CARVEOUT_COMMAND_H
#define KAVSMI_TOOL_CARVEOUT_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace kavsmi_tool
{

struct CarveoutOptions {
    bool json = false;    // JSON output
    bool set = false;     // "carveout set INDEX"
    std::string index;    // the option to set, decimal digits only
    bool dry_run = false; // check everything, send nothing
};

int run_carveout(const CarveoutOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
