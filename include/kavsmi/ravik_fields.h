/* Register set of one GPU error record and its registers split into bit fields.
 *
 * STATUS follows the machine-check status layout (valid, overflow, uncorrected,
 * enabled, misc-valid, address-valid and processor-context-corrupt in bits 63
 * down to 57) with the error-record architecture's own fields below bit 57.
 * Every decoded record starts with `raw`, so `ravik_fields_read` reads the raw
 * register of any of them. Nothing here allocates or fails. */
#ifndef KAVSMI_RAVIK_FIELDS_H
#define KAVSMI_RAVIK_FIELDS_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flags bit: an error threshold was exceeded (bad-page retirement of the HBM). */
#define RAVIK_FLAG_THRESHOLD_EXCEEDED 0x8u

/* The decoder's input, built by the entry points from the caller's registers. */
typedef struct {
    uint64_t status;  /* raw STATUS register */
    uint64_t address; /* raw ADDR register */
    uint64_t ipid;    /* raw IPID register: which block reported, which instance */
    uint64_t synd;    /* raw SYND register */
    uint32_t flags;   /* flags of the carrying record; RAVIK_FLAG_THRESHOLD_EXCEEDED */
    uint16_t aux;     /* carried for the caller, never interpreted by the decoder */
} ravik_raw_data_t;

typedef struct {
    uint64_t raw;           /* bits 0-63, unchanged */
    uint16_t error_code;    /* bits 0-15 */
    uint8_t error_code_ext; /* bits 16-21: selects the error type */
    uint8_t bits_22_23;
    uint8_t bits_24_29;
    uint8_t bits_30_31;
    uint8_t bits_32_37;
    uint8_t bits_38_39;
    uint8_t scrub; /* bit 40 */
    uint8_t bits_41_42;
    uint8_t poison;   /* bit 43 */
    uint8_t deferred; /* bit 44 */
    uint8_t bit_45;
    uint8_t bit_46;
    uint8_t bits_47_51; /* bit 52 is deliberately left in `raw` only */
    uint8_t bit_53;
    uint8_t bit_54;
    uint8_t tcc; /* bit 55: task context corrupt */
    uint8_t bit_56;
    uint8_t pcc;      /* bit 57: processor context corrupt */
    uint8_t addrv;    /* bit 58 */
    uint8_t miscv;    /* bit 59 */
    uint8_t en;       /* bit 60 */
    uint8_t uc;       /* bit 61: uncorrected */
    uint8_t overflow; /* bit 62 */
    uint8_t val;      /* bit 63 */
} ravik_status_t;

/* The instance high bits come last although they lie between hardware id and type. */
typedef struct {
    uint64_t raw;
    uint32_t instance_id_lo; /* bits 0-31 */
    uint16_t hardware_id;    /* bits 32-43 */
    uint16_t mca_type;       /* bits 48-63 */
    uint8_t instance_id_hi;  /* bits 44-47 */
} ravik_ipid_t;

typedef struct {
    uint64_t raw;
    uint32_t error_info; /* bits 0-17; its low byte is the per-die error code */
    uint8_t bits_18_23;
    uint8_t bits_24_26;
    uint8_t bits_27_31;
    uint16_t bits_32_38;
    uint32_t bits_39_63;
} ravik_synd_t;

typedef struct {
    uint64_t raw;
    uint64_t address;    /* bits 0-55 */
    uint64_t bits_56_63; /* bits 56-63 */
} ravik_addr_t;

KAVSMI_API void ravik_status_init(ravik_status_t *status, uint64_t raw);
KAVSMI_API void ravik_ipid_init(ravik_ipid_t *ipid, uint64_t raw);
KAVSMI_API void ravik_synd_init(ravik_synd_t *synd, uint64_t raw);
KAVSMI_API void ravik_addr_init(ravik_addr_t *addr, uint64_t raw);

/* The raw value of any of the four decoded records (their first field). */
KAVSMI_API uint64_t ravik_fields_read(const void *record);

#ifdef __cplusplus
}
#endif

#endif
