/* Version of the error-record decoder. */
#ifndef KAVSMI_RAVIK_VERSION_H
#define KAVSMI_RAVIK_VERSION_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reports the decoder's version as separate numbers and text, or all at once in one record
   returned by value. */
typedef struct {
    int32_t major;
    int32_t minor;
    int32_t patch;
    const char *version; /* "major.minor.patch", static */
} ravik_version_info_t;

KAVSMI_API int ravik_get_version_major(void);
KAVSMI_API int ravik_get_version_minor(void);
KAVSMI_API int ravik_get_version_patch(void);
KAVSMI_API const char *ravik_get_version_string(void);
/* The record's version text is static; nothing here needs freeing. */
KAVSMI_API ravik_version_info_t ravik_get_version_info(void);

#ifdef __cplusplus
}
#endif

#endif
