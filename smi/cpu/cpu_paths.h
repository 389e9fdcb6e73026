// Decisions of the CPU monitor that need no file system: building device
// paths and turning raw energy counters into microjoules.
#ifndef KAVSMI_SMI_CPU_PATHS_H
#define KAVSMI_SMI_CPU_PATHS_H

#include <cstddef>
#include <cstdint>

namespace kav::smi::detail
{

constexpr size_t path_size = 512; // at most 511 characters and the terminator

// Path template of a file kind ("energy#_input", "#/msr_safe", "#/msr"), or
// null for an unknown kind.
const char *file_template(int file_kind);

// Writes directory + "/" + template with the first '#' replaced by `number`
// in decimal, cut to 511 characters: the text after the digits goes first,
// then trailing digits. A '#' beyond the cut stays as it is. Returns false
// (and an empty path) for an unknown kind.
bool make_path(int file_kind, const char *directory, uint32_t number, char (&path)[path_size]);

// The energy unit exponent held in bits 8 to 12 of the power-unit register.
uint64_t energy_unit_of(uint64_t power_unit_register);

// raw x 2^-unit joules in microjoules, truncated toward zero; values beyond
// the 64-bit range stay at the largest one instead of wrapping.
uint64_t to_microjoules(uint64_t raw, uint64_t unit);

} // namespace kav::smi::detail

#endif
