// kavsmi carveout: the BIOS's UMA carveout options, and setting one of them.
#ifndef KAVSMI_TOOL_CARVEOUT_COMMAND_H
#define KAVSMI_TOOL_CARVEOUT_COMMAND_H

#include <cstdint>
#include <cstdio>

namespace kavsmi_tool
{

struct CarveoutOptions {
    bool json = false;    // list as JSON
    bool set = false;     // "carveout set INDEX"
    uint32_t index = 0;   // the option to set
    bool dry_run = false; // check everything, send nothing
};

int run_carveout(const CarveoutOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
