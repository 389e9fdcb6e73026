/* Telemetry snapshot parser of the network unit (ZURoR).
 *
 * The unit's firmware publishes a snapshot: a constant region naming the item
 * ids of each of eight categories and a dynamic region holding the measured
 * values, one DATA record per instance (a network port, a link). The parser
 * validates the snapshot in place and copies, for every requested category,
 * each instance's (id, value) pairs into records the caller owns. It never
 * allocates and never reads outside the buffer it is given.
 */
#ifndef KAVSMI_LINK_TELEMETRY_H
#define KAVSMI_LINK_TELEMETRY_H

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Limits the caller's records are sized to. */
#define ZUROR_CATEGORY_COUNT 8  /* categories 0 to 7 */
#define ZUROR_MAX_INSTANCES 144 /* DATA records taken per category */
#define ZUROR_MAX_ITEMS 167     /* ids per category description */
#define ZUROR_INSTANCE_NAME_SIZE 32

/* One measured value and the id the description gives it. */
typedef struct {
    uint64_t id;    /* from the category's description, in order */
    uint64_t value; /* from the instance's DATA record, same position */
} zuror_item_t;

/* One instance of a category. */
typedef struct {
    char name[ZUROR_INSTANCE_NAME_SIZE]; /* "netport%u" (categories 3, 4, 6) or "dlox%u" */
    uint32_t number;                     /* the number in the name */
    uint32_t item_count;                 /* ids in the description, at most ZUROR_MAX_ITEMS */
    zuror_item_t *items;                 /* caller's array of ZUROR_MAX_ITEMS entries */
} zuror_instance_t;

/* One category's output record. */
typedef struct {
    uint32_t desc_attr;          /* attribute byte of the category's description, passed through */
    uint64_t header_value;       /* third word of the dataset header, passed through */
    struct timespec timestamp;   /* the dataset header's millisecond timestamp */
    uint32_t instance_count;     /* instances filled; 0 for a category not requested */
    zuror_instance_t *instances; /* caller's array of ZUROR_MAX_INSTANCES entries */
} zuror_dataset_t;

/* Validates the snapshot `buffer` of `length` bytes and fills, for every bit i
 * set in `category_mask` (i from 0 to 7, higher bits ignored), the record
 * `datasets[i]`. Records of categories not requested get instance_count 0 when
 * present and may be null. A requested record must carry an instance array of
 * ZUROR_MAX_INSTANCES entries whose item arrays hold ZUROR_MAX_ITEMS entries.
 *
 * Returns 0 on success;
 *   5 (EIO) for a malformed snapshot (a null buffer counts as an empty one);
 *   22 (EINVAL) for a requested category without an output record or instance
 *      array, or one the firmware did not provide.
 * Categories are processed in order: on failure the records of earlier
 * categories keep their values and the failing one may hold partial values.
 * When zuror_log_enabled is nonzero, every failure writes one line to the
 * standard error stream. */
KAVSMI_API int link_telemetry_parse(const void *buffer, size_t length, uint32_t category_mask,
                                    zuror_dataset_t *datasets[ZUROR_CATEGORY_COUNT]);

/* The system page size (sysconf), or 4096 when the system gives none; taken on
 * first use and cached. Every region of a snapshot begins with one such page. */
KAVSMI_API size_t zuror_get_page_size(void);

#ifdef __cplusplus
}
#endif

#endif
