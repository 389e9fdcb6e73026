/* Compiled as C11: the public headers must be usable from C, and the records
 * must have the same layout for C and C++ callers. */
#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"

#include <stddef.h>

#include "record_layout.h"

const size_t telemetry_c_layout[] = {TELEMETRY_RECORD_LAYOUT};
const size_t telemetry_c_layout_count = sizeof telemetry_c_layout / sizeof telemetry_c_layout[0];

/* Takes the entry points' addresses so a C declaration mismatch fails to link. */
int (*const telemetry_c_parse)(const void *, size_t, uint32_t,
                               zuror_dataset_t *[8]) = link_telemetry_parse;
size_t (*const telemetry_c_page_size)(void) = zuror_get_page_size;
int *const telemetry_c_log_switch = &zuror_log_enabled;
