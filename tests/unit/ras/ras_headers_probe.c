/* Compiled as C: the public headers of error-record decoding must serve C callers. */
#include "kavsmi/boot_decode.h"
#include "kavsmi/error_catalog.h"
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"
#include "kavsmi/ravik_decode.h"
#include "kavsmi/ravik_fields.h"
#include "kavsmi/ravik_lookup.h"
#include "kavsmi/ravik_version.h"

int ras_headers_c_probe(void);

/* Decodes an uncorrected on-die ECC error of the memory controller; 22 when
 * every header and symbol works from C, a negative step number otherwise. */
int ras_headers_c_probe(void)
{
    const uint64_t registers[4] = {(1ull << 63) | (1ull << 61), 0x100, 0x000000C400150001ull, 0};
    ravik_raw_data_t data = {registers[0], registers[1], registers[2], registers[3], 0, 0};
    ravik_status_t status;
    ravik_version_info_t version = ravik_get_version_info();
    json_value_t *object;
    const char *bank = NULL;
    int id;

    ravik_status_init(&status, data.status);
    if (status.uc != 1 || ravik_fields_read(&status) != data.status)
        return -1;
    if (version.major != 2 || find_bank_name(0x0C4, 0, &bank) != 0)
        return -2;
    object = ravik_decode(&data);
    if (object == NULL || object->kind != JSON_KIND_OBJECT)
        return -3;
    id = decode_error_info_afid(object);
    json_free(object);
    if (id != decode_afid(registers, 4, 0, 0, RAS_RECORD_KIND_BANK))
        return -4;
    if (get_error_id("HBM Errors", "On-die ECC", "Uncorrected, Non-fatal") != id)
        return -5;
    return id;
}
