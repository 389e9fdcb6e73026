// The rules that turn register fields into the decoder's texts, kept apart
// from building the JSON result so they can be checked one by one.
#ifndef ORIM_SMI_RAS_RAVIK_RULES_H
#define ORIM_SMI_RAS_RAVIK_RULES_H

#include "kavsmi/ravik_fields.h"

namespace ravik::detail
{

inline constexpr const char unknown_text[] = "UNKNOWN";
inline constexpr const char inapplicable_text[] = "Decode Inapplicable";

inline constexpr const char severity_fatal[] = "Fatal";
inline constexpr const char severity_non_fatal[] = "Uncorrected, Non-fatal";
inline constexpr const char severity_corrected[] = "Corrected";

inline constexpr const char category_hbm[] = "HBM Errors";
inline constexpr const char category_link[] = "Off-Package Link Errors";
inline constexpr const char category_internal[] = "Device Internal Errors";

inline constexpr const char type_bad_page_threshold[] = "Bad Page Retirement Threshold";

// Everything the decoder writes, as texts and numbers before formatting.
struct DecodedRecord {
    const char *bank;     // bank name or "UNKNOWN"
    const char *instance; // instance name or "Decode Inapplicable"
    int oam;              // accelerator module, -1 when the position is unknown
    int kest;             // base die, -1 when the position is unknown
    const char *severity;
    unsigned scrub;
    unsigned poison;
    unsigned deferred;
    unsigned err_ext;
    const char *category;
    const char *type;
    uint64_t address; // the ADDR register as given
    uint64_t syndrome;
};

// First rule that applies: threshold flag, poison, pcc, uc (with tcc), tcc, deferred.
const char *severity_text(uint32_t flags, const ravik_status_t &status);

// Type from the per-die tables (extended codes 0x3A-0x3E), the threshold flag,
// or the bank's own codes; "UNKNOWN" when none knows the code.
const char *error_type_text(uint32_t flags, const char *bank, uint8_t error_code_ext,
                            uint32_t instance_id, uint32_t error_info);

// Category from the threshold flag, then the bank and type.
const char *category_text(uint32_t flags, const char *bank, const char *type);

// Applies every rule to one register set.
void classify(const ravik_raw_data_t &data, DecodedRecord &record);

} // namespace ravik::detail

#endif
