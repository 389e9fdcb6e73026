// Per-die error tables: the low byte of SYND error_info names the error when
// a compute die or a base die reports through the extended codes 0x3A-0x3E.
#include "kavsmi/ravik_lookup.h"

extern "C" {

const ravik_die_error_t lumo_error_table[] = {
    {0x01, "Hardware Assertion (HWA)"}, {0x02, "Watchdog Timeout (WDT)"},
    {0x10, "LocalMemoryParityErr"},     {0x11, "ComputeQueueHang"},
    {0x20, "DispatchTimeout"},
};
const size_t NUM_LUMO_ERRORS = sizeof lumo_error_table / sizeof lumo_error_table[0];

const ravik_die_error_t kest_error_table[] = {
    {0x01, "Hardware Assertion (HWA)"},
    {0x02, "Watchdog Timeout (WDT)"},
    {0x30, "FabricDeadlock"},
    {0x31, "CrossDieParityErr"},
};
const size_t NUM_KEST_ERRORS = sizeof kest_error_table / sizeof kest_error_table[0];

int find_error_in_table(const ravik_die_error_t *table, size_t count, uint8_t code,
                        const char **type)
{
    if (table == nullptr || type == nullptr)
        return -1;
    for (size_t i = 0; i < count; ++i) {
        if (table[i].code == code) {
            *type = table[i].type;
            return 0;
        }
    }
    return -1;
}

} // extern "C"
