/* Entry points of error-record decoding: registers in, a JSON object or an error id out.
 *
 * `registers` holds `count` values: 4 (STATUS, ADDR, IPID, SYND) or a 16-value
 * dump (STATUS at 1, ADDR at 2, IPID at 5, SYND at 6; the rest unused).
 * `kind` 1 is a register bank of the error-record architecture, 9 a boot-time
 * record (see boot_decode.h); other kinds are rejected. */
#ifndef KAVSMI_RAS_ENTRY_H
#define KAVSMI_RAS_ENTRY_H

#include <stddef.h>
#include <stdint.h>

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_json.h"

#ifdef __cplusplus
extern "C" {
#endif

#define RAS_RECORD_KIND_BANK 1
#define RAS_RECORD_KIND_BOOT 9

/* The decoded object, owned by the caller (free it with `json_free`), or null
 * for null registers, an unknown kind, a bank record whose count is not 4 or
 * 16, or a failed decode. */
KAVSMI_API json_value_t *decode_error_info(const uint64_t *registers, size_t count, uint32_t flags,
                                           uint16_t aux, uint16_t kind);

/* The catalog id (1 to 34) of the record, or -1 when it cannot be decoded. */
KAVSMI_API int decode_afid(const uint64_t *registers, size_t count, uint32_t flags, uint16_t aux,
                           uint16_t kind);

/* The catalog id of an object returned by `decode_error_info` (it stays the
 * caller's), or -1 for null, a value that is not an object, or a boot-time
 * object without a usable "msg" member. */
KAVSMI_API int decode_error_info_afid(const json_value_t *object);

#ifdef __cplusplus
}
#endif

#endif
