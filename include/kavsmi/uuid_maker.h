/* UUID text from three numbers. */
#ifndef KAVSMI_UUID_MAKER_H
#define KAVSMI_UUID_MAKER_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KAVSMI_UUID_SIZE 37 /* 36 characters and the terminator */

/* Writes "TTBBWWWW-0000-1000-80NN-LLLLLLLLLLLL" into `buffer` (at least
 * KAVSMI_UUID_SIZE characters), in lower-case hexadecimal: TT the top byte of
 * `value`, BB `byte_value`, WWWW `word_value`, NN the next byte of `value`
 * and the L digits its low six bytes. Returns 0; 14 (EFAULT) for a null
 * buffer. */
KAVSMI_API int kavsmi_uuid_gen(char *buffer, uint64_t value, uint16_t word_value,
                               uint8_t byte_value);

#ifdef __cplusplus
}
#endif

#endif
