// kavsmi energy: per-core energy from the MSR devices, and average power over
// an interval.
#ifndef KAVSMI_TOOL_ENERGY_COMMAND_H
#define KAVSMI_TOOL_ENERGY_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace kavsmi_tool
{

struct EnergyOptions {
    std::vector<uint32_t> cpus; // empty: every CPU with an MSR device
    double interval = 0;        // seconds; 0: one reading, no power figure
    bool json = false;
};

// Average power in watts between two readings in microjoules taken
// `seconds` apart; nothing when the counter went backwards (it wrapped or the
// CPU was reset) or no time passed.
std::optional<double> average_watts(uint64_t first_uj, uint64_t second_uj, double seconds);

int run_energy(const EnergyOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
