/* Compiled as C11: the public headers must be usable from C, and the records
 * must have the same layout for C and C++ callers. */
#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"

#include <stddef.h>

const size_t telemetry_c_layout[] = {
    sizeof(zuror_item_t),
    offsetof(zuror_item_t, id),
    offsetof(zuror_item_t, value),
    sizeof(zuror_instance_t),
    offsetof(zuror_instance_t, name),
    offsetof(zuror_instance_t, number),
    offsetof(zuror_instance_t, item_count),
    offsetof(zuror_instance_t, items),
    sizeof(zuror_dataset_t),
    offsetof(zuror_dataset_t, desc_attr),
    offsetof(zuror_dataset_t, header_value),
    offsetof(zuror_dataset_t, timestamp),
    offsetof(zuror_dataset_t, instance_count),
    offsetof(zuror_dataset_t, instances),
};
const size_t telemetry_c_layout_count = sizeof telemetry_c_layout / sizeof telemetry_c_layout[0];

/* Takes the entry points' addresses so a C declaration mismatch fails to link. */
int (*const telemetry_c_parse)(const void *, size_t, uint32_t,
                               zuror_dataset_t *[8]) = link_telemetry_parse;
size_t (*const telemetry_c_page_size)(void) = zuror_get_page_size;
int *const telemetry_c_log_switch = &zuror_log_enabled;
