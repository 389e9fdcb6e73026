/* In-band view of the host CPUs: hwmon energy counters, per-CPU MSR devices
 * and the HSMP message device.
 *
 * Every function returns 0 on success or a positive errno value: 14 (EFAULT)
 * for a missing pointer, 22 (EINVAL) for an unknown file kind, 2 (ENOENT) when
 * a device is not found, otherwise what the failing file operation reported.
 */
#ifndef KAVSMI_CPU_MONITOR_H
#define KAVSMI_CPU_MONITOR_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* File kinds: the index of the path template a call builds its path from. */
enum {
    KAVSMI_FILE_ENERGY = 0,   /* "<energymon_path>/energy#_input" */
    KAVSMI_FILE_MSR_SAFE = 1, /* "/dev/cpu/#/msr_safe" */
    KAVSMI_FILE_MSR = 2       /* "/dev/cpu/#/msr" */
};

#define KAVSMI_PATH_SIZE 512
#define KAVSMI_HWMON_ROOT "/sys/class/hwmon"
#define KAVSMI_MSR_ROOT "/dev/cpu"
#define KAVSMI_HSMP_DEVICE "/dev/hsmp"

#define KAVSMI_MSR_POWER_UNIT 0xC0010299u
#define KAVSMI_MSR_CORE_ENERGY 0xC001029Au

/* Directory of the energy driver's hwmon device without a trailing slash,
 * for example "/sys/class/hwmon/hwmon3". Set by the library's start-up code
 * (from find_energy) before the first energy read; read-only here. */
KAVSMI_API extern char energymon_path[256];

/* Finds the hwmon device whose "name" attribute equals `name` exactly and
 * copies its entry name (for example "hwmon3") into `entry`, which must hold
 * 256 characters. 2 when no device matches (`entry` is then untouched). */
KAVSMI_API int find_energy(const char *name, char *entry);

/* 0 when the msr_safe (or msr) device of CPU 0 exists, else its errno. */
KAVSMI_API int find_msr_safe(void);
KAVSMI_API int find_msr(void);

/* The hwmon energy counter `file_number` (numbered from 1), as the file holds it. */
KAVSMI_API int read_energy_drv(uint32_t file_number, uint64_t *value);

/* Reads a register of one CPU and converts it from energy counter steps to
 * microjoules with the power unit of CPU 0 (read once, then cached for the
 * life of the process). The destination is 0 after any failure. */
KAVSMI_API int read_msr_drv(int file_kind, uint32_t cpu, uint64_t *value, uint64_t reg);

/* Raw register access; read_msr leaves 0 in the destination on failure. */
KAVSMI_API int read_msr(int file_kind, uint32_t cpu, uint64_t *value, uint64_t reg);
KAVSMI_API int write_msr(int file_kind, uint32_t cpu, uint64_t value, uint64_t reg);

/* Energy counters of files 1 to count into values[0] to values[count - 1].
 * Every counter is read; the result is the last failure other than 19
 * (ENODEV), 0 when there was none. */
KAVSMI_API int batch_read_energy_drv(uint64_t *values, uint32_t count);

/* Core energy counters of CPUs 0 to count - 1 in microjoules. Stops at the
 * first failure other than 19 (ENODEV), leaving the later entries 0, and
 * returns it; otherwise returns the status of the last CPU (0 or 19). When
 * the power unit cannot be read its failure is returned and the array is
 * left as it was. */
KAVSMI_API int batch_read_msr_drv(int file_kind, uint64_t *values, uint32_t count);

/* The HSMP driver's message record: the driver reads the request from it and
 * writes the response arguments back into it. */
typedef struct kavsmi_hsmp_message {
    uint32_t message_id;
    uint16_t argument_count; /* arguments sent */
    uint16_t response_size;  /* arguments expected back */
    uint32_t arguments[8];
    uint16_t socket_index;
} kavsmi_hsmp_message_t;

#ifdef __cplusplus
static_assert(sizeof(kavsmi_hsmp_message_t) == 44, "the HSMP driver expects a 44-byte record");
#else
_Static_assert(sizeof(kavsmi_hsmp_message_t) == 44, "the HSMP driver expects a 44-byte record");
#endif

/* Read-and-write request of type 0xF8, number 0, with the 44-byte record. */
#define KAVSMI_HSMP_COMMAND 0xC02CF800u

/* Opens "/dev/hsmp" with `open_flags` and hands the message to the driver. */
KAVSMI_API int hsmp_xfer(kavsmi_hsmp_message_t *message, int open_flags);

#ifdef __cplusplus
}
#endif

#endif
