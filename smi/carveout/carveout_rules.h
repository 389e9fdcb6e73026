// The pure rules between the daemon's BIOS settings and the carveout entry
// points: which setting is the carveout, how the public record is filled,
// whether a change may be sent and how the daemon's answer is judged.
#ifndef KAVSMI_CARVEOUT_RULES_H
#define KAVSMI_CARVEOUT_RULES_H

#include <cstdint>
#include <string>
#include <vector>

#include "kavsmi/kavsmi_carveout.h"

namespace kav::smi::detail
{

// One BIOS setting as the daemon reports it; a key missing from the daemon's
// entry leaves its field empty (or false).
struct BiosSetting {
    std::string id;                           // "BiosSettingId": how the carveout is found
    std::string name;                         // "Name": the key a change is sent under
    std::string current_value;                // "BiosSettingCurrentValue"
    bool read_only = false;                   // "BiosSettingReadOnly"
    std::vector<std::string> possible_values; // "BiosSettingPossibleValues", daemon's order
};

inline constexpr const char *kCarveoutId = "com.kav-gpu.uma_carveout";
inline constexpr const char *kDedicatedGraphicsMemoryId =
    "com.hp-bioscfg.Dedicated_Graphics_Memory";

// The carveout setting inside `settings`, or null. The first identifier wins
// over the dedicated-memory attribute wherever both appear; among equals the first counts.
const BiosSetting *FindCarveout(const std::vector<BiosSetting> &settings) noexcept;

// 0 filled; 1 null record; 2 the setting offers no values (record untouched).
kavsmi_status_t PopulateCarveoutInfo(const BiosSetting &setting,
                                     kavsmi_uma_carveout_info_t *info) noexcept;

// 10 read-only; 1 index not below min(values, 16); 2 no name; 0 allowed.
kavsmi_status_t ValidateCarveoutWrite(const BiosSetting &setting, uint32_t index) noexcept;

// Judges the answer to a change: 0 accepted or nothing to do, 10 missing
// rights, 7 any other failure or no answer.
kavsmi_status_t ClassifySetReply(bool error_set, const std::string &error_name,
                                 const std::string &error_message, bool reply_arrived) noexcept;

} // namespace kav::smi::detail

#endif
