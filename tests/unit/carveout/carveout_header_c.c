/* Compiled as C11: the public carveout header must not need C++, and its C
 * entry points are callable from C. */
#include <stddef.h>
#include <stdio.h>

#include "kavsmi/kavsmi_carveout.h"

int main(void)
{
    kavsmi_uma_carveout_info_t info = {0};
    kavsmi_status_t status = KAVSMI_STATUS_SUCCESS;
    int failures = 0;
    if (sizeof info.options / sizeof info.options[0] != 16)
        failures++;
    if (sizeof info.options[0].name != 256)
        failures++;
    if (offsetof(kavsmi_uma_carveout_info_t, current_index) != 0 ||
        offsetof(kavsmi_uma_carveout_info_t, num_options) != 4 ||
        offsetof(kavsmi_uma_carveout_info_t, options) != 8)
        failures++;
    if (KAVSMI_STATUS_NO_PERMISSION != 10 || status != 0)
        failures++;
    /* The C entry point answers a missing record before it touches the bus. */
    if (kavsmi_get_carveout_info(NULL) != KAVSMI_STATUS_INVALID_ARGUMENT)
        failures++;
    if (failures != 0)
        fprintf(stderr, "carveout header layout: %d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
