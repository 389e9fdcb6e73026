/* Name lookups the error-record decoder relies on: which block reported an
 * error (bank), which copy of it (instance), where on the device it sits
 * (accelerator module and base die) and what an extended error code means.
 *
 * Every function fills the caller's pointer only on success and leaves it
 * untouched otherwise. The texts are static and must not be freed. */
#ifndef KAVSMI_RAVIK_LOOKUP_H
#define KAVSMI_RAVIK_LOOKUP_H

#include <stddef.h>
#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bank names the decoder's category rules test for. */
#define RAVIK_BANK_MEMORY_CONTROLLER "ordo"
#define RAVIK_BANK_CHIP_LINK "pcs_telvo"
#define RAVIK_BANK_SERDES "dunel_serdes"
#define RAVIK_BANK_PACKAGE_LINK "dunel_mirra"
#define RAVIK_BANK_SECURITY_PROCESSOR "sorn"

/* Bank name of the block with this IPID hardware id and type: 0 and `name`
 * set when known, -1 when not. */
KAVSMI_API int find_bank_name(uint16_t hardware_id, uint16_t mca_type, const char **name);

/* Name of the instance `instance_id` (IPID bits 0-31) of `bank`: 0 and `name`
 * set when known, -1 when the bank has no such instance. */
KAVSMI_API int find_instance_name(const char *bank, uint32_t instance_id, const char **name);

/* Accelerator module (OAM) and base die of an instance, from the low byte of
 * its id: bits 4-7 the module (0-7), bits 0-3 the base die (0-3). Returns 0
 * and fills `oam_kest[0]` (module) and `oam_kest[1]` (die), or -1 when the
 * byte names no position or `oam_kest` is null. */
KAVSMI_API int find_oam_kest(uint8_t instance_low, uint8_t *oam_kest);

/* Error type of `bank` for STATUS `error_code_ext`: 0 and `type` set when the
 * bank defines the code, -1 otherwise. */
KAVSMI_API int find_error_type_by_bank(const char *bank, uint8_t error_code_ext, const char **type);

/* One row of a per-die error table: the low byte of SYND error_info and its type. */
typedef struct {
    uint8_t code;
    const char *type;
} ravik_die_error_t;

/* Compute-die and base-die tables, consulted for extended codes 0x3A to 0x3E. */
KAVSMI_API extern const ravik_die_error_t lumo_error_table[];
KAVSMI_API extern const size_t NUM_LUMO_ERRORS;
KAVSMI_API extern const ravik_die_error_t kest_error_table[];
KAVSMI_API extern const size_t NUM_KEST_ERRORS;

/* Type of `code` in `table` (`count` rows): 0 and `type` set when found, -1 otherwise. */
KAVSMI_API int find_error_in_table(const ravik_die_error_t *table, size_t count, uint8_t code,
                                   const char **type);

#ifdef __cplusplus
}
#endif

#endif
