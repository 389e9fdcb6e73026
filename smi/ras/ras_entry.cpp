// Entry points: pick the decoder by record kind, and reduce a decoded object
// to its catalog id.
#include "kavsmi/ras_entry.h"

#include "kavsmi/boot_decode.h"
#include "kavsmi/error_catalog.h"
#include "kavsmi/ravik_decode.h"
#include "kavsmi/ravik_lookup.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

// Register counts of the two bank record layouts the builder accepts.
constexpr size_t short_dump = 4;
constexpr size_t full_dump = 16;

bool same(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

// The register set of a bank record, or false when the count has no layout.
bool build_raw_data(const uint64_t *registers, size_t count, uint32_t flags, uint16_t aux,
                    ravik_raw_data_t &data)
{
    // In the short layout the four registers come in order. The full layout takes them from
    // positions 1, 2, 5 and 6.
    if (count == short_dump) {
        data.status = registers[0];
        data.address = registers[1];
        data.ipid = registers[2];
        data.synd = registers[3];
    } else if (count == full_dump) {
        data.status = registers[1];
        data.address = registers[2];
        data.ipid = registers[5];
        data.synd = registers[6];
    } else {
        return false;
    }
    data.flags = flags;
    data.aux = aux;
    return true;
}

// The member's text when it exists and is a string, else null.
const char *string_member(const json_value_t *object, const char *key)
{
    // A missing member and a non-string member both give null, so callers need only one test.
    const json_value_t *value = json_object_get(object, key);
    if (value == nullptr || value->kind != JSON_KIND_STRING)
        return nullptr;
    return value->u.string;
}

// Catalog id of a decoded register record: the decoder's texts are folded
// onto the catalog's coarser types before the lookup.
int map_register_record(const char *category, const char *type, const char *severity,
                        const char *bank)
{
    // Order matters. The threshold type is looked up as it stands, before the HBM folding below
    // could turn a fatal HBM threshold into "All Others".
    static const char threshold[] = "Bad Page Retirement Threshold";
    static const char hbm[] = "HBM Errors";
    static const char end_to_end[] = "End-to-end CRC";
    static const char on_die[] = "On-die ECC";

    if (same(category, hbm) && same(type, threshold) && same(severity, "Fatal"))
        return get_error_id(category, type, severity);
    if (same(type, threshold))
        return get_error_id(category, threshold, severity);

    // HBM records are folded as follows. Corrected with any type becomes "All", and RdCrcErr
    // becomes End-to-end CRC. A fatal type other than On-die ECC or End-to-end CRC becomes "All
    // Others". Anything left goes to the direct lookup.
    if (same(category, hbm)) {
        if (same(severity, "Corrected"))
            return get_error_id(category, "All", severity);
        if (same(type, "RdCrcErr"))
            return get_error_id(category, end_to_end, severity);
        if (same(severity, "Fatal") && !same(type, on_die) && !same(type, end_to_end))
            return get_error_id(category, "All Others", severity);
    } else if (same(type, "RdCrcErr")) {
        return get_error_id(category, end_to_end, severity);
    }

    if (same(category, "Device Internal Errors")) {
        // A known severity folds every type except HWA and WDT into "All Others". An unknown
        // severity keeps the type, and the lookup then finds no row.
        bool known_severity = same(severity, "Uncorrected, Non-fatal") ||
                              same(severity, "Corrected") || same(severity, "Fatal");
        if (known_severity && !same(type, "Hardware Assertion (HWA)") &&
            !same(type, "Watchdog Timeout (WDT)"))
            type = "All Others";
    }
    // Link records take their type from the bank name. Other banks keep the decoder's type.
    if (same(category, "Off-Package Link Errors")) {
        if (same(bank, RAVIK_BANK_CHIP_LINK))
            type = "TELVO";
        else if (same(bank, RAVIK_BANK_PACKAGE_LINK))
            type = "MIRRA";
    }
    return get_error_id(category, type, severity);
}

// Catalog id of a boot-time object: the "msg" member with the smallest number
// (the first among equals) names the failure.
int map_boot_record(const json_value_t *object)
{
    const json_value_t *kept = nullptr;
    // Starts at INT32_MAX so the first "msg" member seen is always kept. A lower number then
    // replaces it; an equal number does not.
    int32_t kept_number = INT32_MAX;
    for (const json_member_t *member = object->u.members; member != nullptr;
         member = member->next) {
        if (member->key == nullptr || strncmp(member->key, "msg", 3) != 0)
            continue;
        // A key such as "msg3" gives 3. A key with no digits after "msg" gives 0.
        auto number = static_cast<int32_t>(strtol(member->key + 3, nullptr, 10));
        if (number < kept_number) {
            kept_number = number;
            kept = member->value;
        }
    }
    // -1 when there are no msg members or the kept value is not an object.
    if (kept == nullptr || kept->kind != JSON_KIND_OBJECT)
        return -1;
    const char *type = string_member(kept, "error_type");
    if (type == nullptr)
        return -1;
    // Boot rows all have severity "Fail-to-init", so the failure text alone picks the id.
    return get_error_id("Boot-Time Errors", type, "Fail-to-init");
}

} // namespace

extern "C" {

json_value_t *decode_error_info(const uint64_t *registers, size_t count, uint32_t flags,
                                uint16_t aux, uint16_t kind)
{
    if (registers == nullptr)
        return nullptr;
    // Bank records are decoded from the register layout. Boot records go to their own decoder,
    // which checks count and kind itself.
    if (kind == RAS_RECORD_KIND_BANK) {
        ravik_raw_data_t data;
        if (!build_raw_data(registers, count, flags, aux, data))
            return nullptr;
        return ravik_decode(&data);
    }
    if (kind == RAS_RECORD_KIND_BOOT)
        return boot_decode_orchestrator(registers, count, flags, aux, kind);
    return nullptr;
}

int decode_afid(const uint64_t *registers, size_t count, uint32_t flags, uint16_t aux,
                uint16_t kind)
{
    if (registers == nullptr)
        return -1;
    if (kind != RAS_RECORD_KIND_BANK && kind != RAS_RECORD_KIND_BOOT)
        return -1;
    // Bank records with a count that has no layout are refused here with -1.
    if (kind == RAS_RECORD_KIND_BANK && count != short_dump && count != full_dump)
        return -1;
    json_value_t *object = decode_error_info(registers, count, flags, aux, kind);
    if (object == nullptr)
        return -1;
    // The decoded object exists only to find the id and is freed before returning.
    int id = decode_error_info_afid(object);
    json_free(object);
    return id;
}

int decode_error_info_afid(const json_value_t *object)
{
    if (object == nullptr || object->kind != JSON_KIND_OBJECT)
        return -1;
    const char *category = string_member(object, "error_category");
    const char *type = string_member(object, "error_type");
    const char *severity = string_member(object, "severity");
    // A boot object has none of these members, so this branch sends it to the boot mapping.
    if (category == nullptr || type == nullptr || severity == nullptr)
        return map_boot_record(object);
    const char *bank = string_member(object, "bank");
    // A missing bank becomes an empty string, so same() is always given a string.
    return map_register_record(category, type, severity, bank != nullptr ? bank : "");
}

} // extern "C"
