/* Decoder of one register bank of the error-record architecture into a JSON object. */
#ifndef KAVSMI_RAVIK_DECODE_H
#define KAVSMI_RAVIK_DECODE_H

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ravik_fields.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Returns a new object, owned by the caller (free it with `json_free`), whose
 * string members are, in order: "bank", "error_location" (an object with
 * "oam", "kest", "instance"), "severity", "scrub", "poison", "deferred",
 * "err_ext", "error_category", "error_type", "address", "syndrome".
 * Failed lookups read "UNKNOWN", "Decode Inapplicable" or "-1".
 * Returns null when `data` is null or the object cannot be created. */
KAVSMI_API json_value_t *ravik_decode(const ravik_raw_data_t *data);

#ifdef __cplusplus
}
#endif

#endif
