// Banks, instances, module and die positions and per-bank error types of the
// device family the error-record decoder reads.
//
// The tables are small and searched linearly: a decode touches each once.
#include "kavsmi/ravik_lookup.h"

#include <cstring>

namespace
{

// A bank is found by the pair of hardware_id and mca_type, not by hardware_id alone. Both 0x0B0
// and 0x0D2 name more than one bank.
struct BankRow {
    uint16_t hardware_id;
    uint16_t mca_type;
    const char *name;
};

// find_bank_name returns the first matching row, so each pair must appear only once.
const BankRow bank_rows[] = {
    {0x0B0, 0x0000, "lumo_gfx"},     // compute engine of a compute die
    {0x0B0, 0x0001, "lumo_cache"},   // last-level cache of a compute die
    {0x0C4, 0x0000, "ordo"},         // HBM memory controller
    {0x0D2, 0x0000, "pcs_telvo"},    // chip-to-chip link, physical coding layer
    {0x0D2, 0x0002, "dunel_serdes"}, // host-link SerDes
    {0x0D2, 0x0003, "dunel_mirra"},  // package link between modules
    {0x0E1, 0x0000, "sorn"},         // security processor
    {0x0E7, 0x0000, "kest_fabric"},  // data fabric of a base die
    {0x0F3, 0x0000, "talun"},        // power and thermal controller
};

// An instance is matched by its id together with its bank name, so the bank text must equal a name
// in bank_rows.
struct InstanceRow {
    const char *bank;
    uint32_t instance_id;
    const char *name;
};

// find_oam_kest reads the low byte of these ids. For example, 0x38430401 gives 0x01, which is
// module 0 and die 1. 0x00270010 gives 0x10, which is module 1 and die 0.
const InstanceRow instance_rows[] = {
    {"lumo_gfx", 0x38430400u, "lumo0_gfx0"},
    {"lumo_gfx", 0x38430401u, "lumo0_gfx1"},
    {"lumo_gfx", 0x36430400u, "lumo1_gfx0"},
    {"lumo_gfx", 0x36430401u, "lumo1_gfx1"},
    {"lumo_cache", 0x38440400u, "lumo0_cache"},
    {"lumo_cache", 0x36440400u, "lumo1_cache"},
    {"kest_fabric", 0x03B30400u, "kest0_fabric"},
    {"kest_fabric", 0x03B30401u, "kest1_fabric"},
    {"ordo", 0x00150000u, "ordo0"},
    {"ordo", 0x00150001u, "ordo1"},
    {"ordo", 0x00150002u, "ordo2"},
    {"ordo", 0x00150003u, "ordo3"},
    {"pcs_telvo", 0x00270010u, "telvo0"},
    {"pcs_telvo", 0x00270011u, "telvo1"},
    {"dunel_serdes", 0x00290000u, "dunel0_serdes"},
    {"dunel_mirra", 0x002A0000u, "dunel0_mirra"},
    {"sorn", 0x00330000u, "sorn0"},
    {"talun", 0x00350000u, "talun0"},
};

// error_code_ext is the 6-bit extended code from STATUS. Each bank numbers its own types from 0,
// so the same code means different types in different banks.
struct TypeRow {
    const char *bank;
    uint8_t error_code_ext;
    const char *type;
};

// Bank texts are compared with strcmp and must match bank_rows exactly. Within a bank each code
// should appear once, because the first match is returned.
const TypeRow type_rows[] = {
    {"ordo", 0, "On-die ECC"},
    {"ordo", 1, "WriteDataPoisonErr"},
    {"ordo", 2, "AddressCommandParityErr"},
    {"ordo", 3, "WriteDataCrcErr"},
    {"ordo", 4, "EcsErr"},
    {"ordo", 5, "RdCrcErr"},
    {"ordo", 6, "End-to-end CRC"},
    {"ordo", 7, "AddressMapErr"},
    {"ordo", 8, "ScrubberTimeoutErr"},
    {"lumo_gfx", 0, "Hardware Assertion (HWA)"},
    {"lumo_gfx", 1, "Watchdog Timeout (WDT)"},
    {"lumo_gfx", 2, "RegisterFileParityErr"},
    {"lumo_gfx", 3, "InstructionCacheErr"},
    {"lumo_cache", 0, "TagParityErr"},
    {"lumo_cache", 1, "DataEccErr"},
    {"kest_fabric", 0, "Hardware Assertion (HWA)"},
    {"kest_fabric", 1, "Watchdog Timeout (WDT)"},
    {"kest_fabric", 2, "FabricRequestTimeout"},
    {"kest_fabric", 3, "FabricParityErr"},
    {"pcs_telvo", 0, "LinkCrcErr"},
    {"pcs_telvo", 1, "LinkReplayTimeout"},
    {"pcs_telvo", 2, "LinkDown"},
    {"dunel_serdes", 0, "PCIe AER"},
    {"dunel_serdes", 1, "LaneDeskewErr"},
    {"dunel_mirra", 0, "MirraLinkCrcErr"},
    {"dunel_mirra", 1, "MirraLinkDown"},
    {"sorn", 0, "MIRRA"},
    {"sorn", 1, "FwAuthErr"},
    {"sorn", 2, "Hardware Assertion (HWA)"},
    {"sorn", 3, "Watchdog Timeout (WDT)"},
    {"talun", 0, "Watchdog Timeout (WDT)"},
    {"talun", 1, "ThermalTripErr"},
};

// These are the highest module and die numbers that find_oam_kest accepts. A nibble above either
// makes the lookup fail.
constexpr uint8_t max_oam = 7;
constexpr uint8_t max_kest = 3;

} // namespace

extern "C" {

// Returns 0 and sets *name on a match. Otherwise it returns -1 and leaves *name as it was.
int find_bank_name(uint16_t hardware_id, uint16_t mca_type, const char **name)
{
    if (name == nullptr)
        return -1;
    for (const BankRow &row : bank_rows) {
        if (row.hardware_id == hardware_id && row.mca_type == mca_type) {
            *name = row.name;
            return 0;
        }
    }
    return -1;
}

// The bank is compared by its text, so any string equal to a name works. "UNKNOWN" matches no row
// and returns -1.
int find_instance_name(const char *bank, uint32_t instance_id, const char **name)
{
    if (bank == nullptr || name == nullptr)
        return -1;
    for (const InstanceRow &row : instance_rows) {
        if (row.instance_id == instance_id && strcmp(row.bank, bank) == 0) {
            *name = row.name;
            return 0;
        }
    }
    return -1;
}

// The high nibble is the module and the low nibble is the die. Both are written only when both are
// in range. For example, 0x21 gives module 2 and die 1; 0x14 fails because die 4 > 3; 0x80 fails
// because module 8 > 7.
int find_oam_kest(uint8_t instance_low, uint8_t *oam_kest)
{
    if (oam_kest == nullptr)
        return -1;
    uint8_t oam = instance_low >> 4;
    uint8_t kest = instance_low & 0x0F;
    if (oam > max_oam || kest > max_kest)
        return -1;
    oam_kest[0] = oam;
    oam_kest[1] = kest;
    return 0;
}

// Matching works as in find_instance_name. A code with no row for the bank returns -1, for example
// code 9 for "ordo".
int find_error_type_by_bank(const char *bank, uint8_t error_code_ext, const char **type)
{
    if (bank == nullptr || type == nullptr)
        return -1;
    for (const TypeRow &row : type_rows) {
        if (row.error_code_ext == error_code_ext && strcmp(row.bank, bank) == 0) {
            *type = row.type;
            return 0;
        }
    }
    return -1;
}

} // extern "C"
