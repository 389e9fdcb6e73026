/* Per-platform HSMP message support and argument encodings.
 *
 * init_platform_info picks, from the processor's HSMP protocol version, CPU
 * family and model, the table of supported messages (published through `lut`
 * and `lut_size`) and writes the platform's values into the caller's record.
 */
#ifndef KAVSMI_CPU_PLATFORMS_H
#define KAVSMI_CPU_PLATFORMS_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One label of an argument encoding and the code a message argument carries
 * for it. An encoding ends with an entry whose label is null and code -1. */
typedef struct kavsmi_arg_encoding {
    const char *label;
    int32_t code;
} kavsmi_arg_encoding_t;

KAVSMI_API extern const kavsmi_arg_encoding_t proto_ver5_encoding[]; /* one bit per label */
KAVSMI_API extern const kavsmi_arg_encoding_t proto_ver6_encoding[]; /* one number per label */

/* The message-support table of the platform: lut[id] is 1 when message `id`
 * is supported, for ids 0 to lut_size - 1. Null and 0 until
 * init_platform_info has run; the last call's choice stays. */
KAVSMI_API extern const uint8_t *lut;
KAVSMI_API extern uint32_t lut_size;

/* The platform record the processor detection fills. The caller sets the
 * three inputs; init_platform_info writes the rest on the platforms that have
 * a value for them and leaves them as they were otherwise. */
typedef struct platform_info {
    uint32_t cpu_family;     /* input */
    uint32_t cpu_model;      /* input */
    uint32_t hsmp_proto_ver; /* input: protocol version the processor reports */
    uint8_t plat_param_a;
    uint8_t plat_param_b;
    uint8_t plat_param_c;
    const kavsmi_arg_encoding_t *arg_encoding; /* null where messages take no labels */
    uint8_t plat_param_d;
    uint8_t plat_param_e;
    uint8_t plat_param_f; /* written on every platform */
} platform_info;

/* Runs once during start-up, before any thread reads `lut`. A null record is
 * ignored. */
KAVSMI_API void init_platform_info(platform_info *info);

#ifdef __cplusplus
}
#endif

#endif
