/* UMA carveout (graphics memory size set aside by the BIOS), read and set
 * through the firmware-update daemon on the system bus. */
#ifndef KAVSMI_CARVEOUT_H
#define KAVSMI_CARVEOUT_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"
#include "kavsmi/kavsmi_status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Both the record and the write check offer at most this many options. */
#define KAVSMI_UMA_CARVEOUT_MAX_OPTIONS 16
/* Room for an option's text: 255 characters and the terminator. */
#define KAVSMI_UMA_CARVEOUT_NAME_SIZE 256

typedef struct {
    uint32_t index; /* own position 0..15; what a caller passes to set it */
    char name[KAVSMI_UMA_CARVEOUT_NAME_SIZE]; /* the daemon's text, terminated, cut after 255 */
} kavsmi_uma_carveout_option_t;

typedef struct {
    uint32_t current_index; /* option equal to the value in force; num_options when none is */
    uint32_t num_options;   /* valid entries in options, 0..16; later entries are left untouched */
    kavsmi_uma_carveout_option_t options[KAVSMI_UMA_CARVEOUT_MAX_OPTIONS];
} kavsmi_uma_carveout_info_t;

/* The two entry points below for C callers: the same checks, the same bus
 * calls and the same results, except that running out of memory gives 7
 * here where the C++ calls throw std::bad_alloc. */
KAVSMI_API kavsmi_status_t kavsmi_get_carveout_info(kavsmi_uma_carveout_info_t *info);
KAVSMI_API kavsmi_status_t kavsmi_set_carveout(uint32_t index);

#ifdef __cplusplus
}

namespace kav::smi
{

/* Fills *info with the carveout options and the current one.
 * 0 filled; 1 info is null (nothing is loaded or sent); 2 no usable D-Bus
 * library, no system bus, no answer from the daemon, no carveout setting or a
 * setting without values. *info is untouched unless the result is 0. */
KAVSMI_API kavsmi_status_t fwupd_get_carveout_info(kavsmi_uma_carveout_info_t *info);

/* Asks the daemon to set the carveout to the option at `index` (an `index`
 * from fwupd_get_carveout_info). With KAVSMI_DRY_RUN set to anything but an
 * empty text or "0" every check runs but nothing is sent.
 * 0 set, or already set; 1 index out of range; 2 as for the read;
 * 7 the setting has no name, the request could not be built, the daemon
 * failed or did not answer within 30 s; 10 read-only setting or the daemon
 * refused for lack of rights. */
KAVSMI_API kavsmi_status_t fwupd_set_carveout(uint32_t index);

} // namespace kav::smi
#endif

#endif
