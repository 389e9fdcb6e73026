// kavsmi energy: per-core energy from the MSR devices, and average power over
// an interval.
#ifndef KAVSMI_TOOL_ENERGY_COMMAND_H
#define KAVSMI_TOOL_ENERGY_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kavsmi_tool
{

struct EnergyOptions {
    std::vector<std::string> cpus;       // decimal; empty: every CPU with an MSR device
    std::optional<std::string> interval; // seconds; none: one reading, no power figure
    bool json = false;
};

// Average power in watts between two readings in microjoules taken
// `seconds` apart; nothing when the counter went backwards (it wrapped or the
// CPU was reset) or no time passed.
std::optional<double> average_watts(uint64_t first_uj, uint64_t second_uj, double seconds);

int run_energy(const EnergyOptions &options, FILE *output);

} // namespace kavsmi_tool

#endif
