/* Decoder of boot-time error records (record kind 9).
 *
 * A boot-time record is 1 to 16 words, one message of the boot firmware each:
 *   bits 0-7    failure class: 0 an unused slot (skipped), 1 "FW Load",
 *               2 "HBM BIST Test", 3 "HBM Memory Test", 4 "HBM Training",
 *               5 "Unhandled", 6 "Unknown", 7 "USR CP Link Training",
 *               8 "USR DP Link Training", 9 "MIRRA Link Training",
 *               10 "TELVO Link Training", 11 "Boot Controller Data Abort",
 *               12 "Boot Controller Generic"; any other class reads "Unknown"
 *   bits 8-15   boot stage that failed
 *   bits 16-31  firmware detail code
 *   bits 32-63  reserved, ignored
 * The result holds "record": "boot" and, for every used word at position N,
 * a member "msgN" that is an object with "error_type", "stage" ("%u") and
 * "detail" ("0x%x"). Flags and aux are written as "flags" ("0x%x") and "aux"
 * ("%u"). */
#ifndef KAVSMI_BOOT_DECODE_H
#define KAVSMI_BOOT_DECODE_H

#include <stddef.h>
#include <stdint.h>

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_json.h"

#ifdef __cplusplus
extern "C" {
#endif

#define BOOT_RECORD_KIND 9
#define BOOT_RECORD_MAX_WORDS 16

/* Returns a new object owned by the caller, or null when `registers` is null,
 * `count` is 0 or above BOOT_RECORD_MAX_WORDS, `kind` is not BOOT_RECORD_KIND
 * or memory runs out. */
KAVSMI_API json_value_t *boot_decode_orchestrator(const uint64_t *registers, size_t count,
                                                  uint32_t flags, uint16_t aux, uint16_t kind);

#ifdef __cplusplus
}
#endif

#endif
