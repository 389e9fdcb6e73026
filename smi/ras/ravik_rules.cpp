// Severity, error type and category of one register set of the error-record architecture.
#include "smi/ras/ravik_rules.h"

#include "kavsmi/ravik_lookup.h"

#include <cstring>

namespace ravik::detail
{

namespace
{

// Extended codes from 0x3A to 0x3E inclusive take their type from the per-die tables, keyed by the
// low byte of error_info rather than by the bank.
constexpr uint8_t first_die_code = 0x3A;
constexpr uint8_t last_die_code = 0x3E;

// Memory-controller types that are errors of the HBM itself rather than of the controller.
const char *const hbm_types[] = {
    "On-die ECC", "WriteDataPoisonErr", "AddressCommandParityErr", "WriteDataCrcErr",
    "EcsErr",     "RdCrcErr",           "End-to-end CRC",
};

// These four ids are the compute-die instances in the lookup's instance table, and is_base_die
// holds the two base-die ones. The lists must stay in step with that table.
bool is_compute_die(uint32_t instance_id)
{
    return instance_id == 0x38430400u || instance_id == 0x38430401u || instance_id == 0x36430400u ||
           instance_id == 0x36430401u;
}

bool is_base_die(uint32_t instance_id)
{
    return instance_id == 0x03B30400u || instance_id == 0x03B30401u;
}

bool same(const char *a, const char *b)
{
    // Both strings must be non-null. category_text checks bank and type before calling this.
    return strcmp(a, b) == 0;
}

} // namespace

// Order decides the result. Poison is tested before pcc and uc, so a poisoned record with pcc set
// is non-fatal. tcc without uc gives "UNKNOWN".
const char *severity_text(uint32_t flags, const ravik_status_t &status)
{
    if (flags & RAVIK_FLAG_THRESHOLD_EXCEEDED)
        return severity_fatal;
    if (status.poison)
        return severity_non_fatal;
    if (status.pcc)
        return severity_fatal;
    if (status.uc)
        return status.tcc ? severity_fatal : severity_non_fatal;
    if (status.tcc)
        return unknown_text;
    if (status.deferred)
        return severity_non_fatal;
    return severity_corrected;
}

const char *error_type_text(uint32_t flags, const char *bank, uint8_t error_code_ext,
                            uint32_t instance_id, uint32_t error_info)
{
    const char *type = nullptr;
    // For example, code 0x3B with instance 0x03B30401 and error_info 0x131 looks up 0x31 in the
    // base-die table and gives "CrossDieParityErr". An instance on neither die leaves found at -1,
    // which gives "UNKNOWN".
    if (error_code_ext >= first_die_code && error_code_ext <= last_die_code) {
        uint8_t code = static_cast<uint8_t>(error_info & 0xFF);
        int found = -1;
        if (is_compute_die(instance_id))
            found = find_error_in_table(lumo_error_table, NUM_LUMO_ERRORS, code, &type);
        else if (is_base_die(instance_id))
            found = find_error_in_table(kest_error_table, NUM_KEST_ERRORS, code, &type);
        return found == 0 ? type : unknown_text;
    }
    // The threshold flag replaces the bank's own type, but not a type from a die-table code, which
    // has already returned.
    if (flags & RAVIK_FLAG_THRESHOLD_EXCEEDED)
        return type_bad_page_threshold;
    if (find_error_type_by_bank(bank, error_code_ext, &type) != 0)
        return unknown_text;
    return type;
}

const char *category_text(uint32_t flags, const char *bank, const char *type)
{
    if (flags & RAVIK_FLAG_THRESHOLD_EXCEEDED)
        return category_hbm;
    if (bank == nullptr || type == nullptr)
        return unknown_text;
    // Memory-controller types in hbm_types count as HBM errors. Any other type, "UNKNOWN"
    // included, counts as internal.
    if (same(bank, RAVIK_BANK_MEMORY_CONTROLLER)) {
        for (const char *hbm_type : hbm_types) {
            if (same(type, hbm_type))
                return category_hbm;
        }
        return category_internal;
    }
    if (same(bank, RAVIK_BANK_CHIP_LINK) || same(bank, RAVIK_BANK_SERDES) ||
        same(bank, RAVIK_BANK_PACKAGE_LINK))
        return category_link;
    // Only the security processor's "MIRRA" type is a link error; its other types fall through to
    // internal.
    if (same(bank, RAVIK_BANK_SECURITY_PROCESSOR) && same(type, "MIRRA"))
        return category_link;
    return category_internal;
}

void classify(const ravik_raw_data_t &data, DecodedRecord &record)
{
    ravik_status_t status;
    ravik_ipid_t ipid;
    ravik_synd_t synd;
    ravik_status_init(&status, data.status);
    ravik_ipid_init(&ipid, data.ipid);
    ravik_synd_init(&synd, data.synd);

    const char *bank = nullptr;
    // A lookup that succeeds but yields null is treated as a failure.
    if (find_bank_name(ipid.hardware_id, ipid.mca_type, &bank) < 0 || bank == nullptr)
        bank = unknown_text;
    record.bank = bank;

    const char *instance = nullptr;
    // For an unknown bank this always fails, because no instance row has the bank "UNKNOWN".
    if (find_instance_name(bank, ipid.instance_id_lo, &instance) != 0 || instance == nullptr)
        instance = inapplicable_text;
    record.instance = instance;

    record.severity = severity_text(data.flags, status);

    uint8_t oam_kest[2] = {0, 0};
    // The position comes from the low byte even when the instance was not found. For example,
    // 0x00150003 gives module 0 and die 3.
    if (find_oam_kest(static_cast<uint8_t>(ipid.instance_id_lo & 0xFF), oam_kest) == 0) {
        record.oam = oam_kest[0];
        record.kest = oam_kest[1];
    } else {
        record.oam = -1;
        record.kest = -1;
    }

    record.type = error_type_text(data.flags, bank, status.error_code_ext, ipid.instance_id_lo,
                                  synd.error_info);
    // The category is computed after the type because it depends on the type's text.
    record.category = category_text(data.flags, bank, record.type);

    record.scrub = status.scrub;
    record.poison = status.poison;
    record.deferred = status.deferred;
    record.err_ext = status.error_code_ext;
    record.address = data.address;
    record.syndrome = synd.raw;
}

} // namespace ravik::detail
