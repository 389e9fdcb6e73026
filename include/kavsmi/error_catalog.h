/* The fixed catalog that gives every (category, type, severity) triple of a
 * decoded error record its numeric error id. */
#ifndef KAVSMI_ERROR_CATALOG_H
#define KAVSMI_ERROR_CATALOG_H

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ERROR_CATALOG_ROWS 34
#define ERROR_ID_INVALID_DATA 33 /* a text missing or "UNKNOWN" */
#define ERROR_ID_UNIDENTIFIED 34 /* no row matches */

typedef struct {
    int id;
    const char *category;
    const char *type;
    const char *method; /* how the record reaches the host; not part of the lookup */
    const char *severity;
} error_catalog_entry_t;

/* Rows in id order, searched first to last. */
KAVSMI_API extern const error_catalog_entry_t error_catalog[ERROR_CATALOG_ROWS];

/* Id of the first row whose three texts equal the arguments exactly;
 * ERROR_ID_INVALID_DATA when a text is null or "UNKNOWN"; ERROR_ID_UNIDENTIFIED
 * when no row matches. */
KAVSMI_API int get_error_id(const char *category, const char *type, const char *severity);

#ifdef __cplusplus
}
#endif

#endif
