/* One-shot helpers for sysfs text attributes and per-CPU MSR device files.
 *
 * Every call opens its file, does one transfer and closes it again; nothing is
 * kept between calls, so any thread may call any of them. Each returns 0 on
 * success or a positive errno value:
 *   14 (EFAULT)  a required pointer is null (the file system is not touched)
 *   61 (ENODATA) a read met end of input before anything was read
 *    5 (EIO)     an MSR transfer moved fewer than 8 bytes
 *   otherwise    the errno of the failing open, read, write or close
 */
#ifndef KAVSMI_CPU_SYSIO_H
#define KAVSMI_CPU_SYSIO_H

#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads one decimal number from the first 255 bytes of a text attribute.
 * Text that does not begin with a number still gives 0 and leaves the
 * destination as it was; an empty attribute gives 61 (ENODATA). */
KAVSMI_API int readsys_u32(const char *path, uint32_t *value);
KAVSMI_API int readsys_u64(const char *path, uint64_t *value);

/* Reads one line, at most size - 1 characters, keeping its newline when it
 * fits. The buffer is always terminated; a size below 1 gives 22 (EINVAL). */
KAVSMI_API int readsys_str(const char *path, char *buffer, int size);

/* Writes the value in decimal without a newline, creating or truncating the
 * file. The stream is closed before returning, so a value that the kernel
 * rejects is reported here. */
KAVSMI_API int writesys_s32(const char *path, int32_t value);
KAVSMI_API int writesys_u32(const char *path, uint32_t value);

/* Reads or writes the 8-byte register at file offset `reg`, in the byte order
 * of the MSR driver, without moving any shared file position. */
KAVSMI_API int readmsr_u64(const char *path, uint64_t *value, uint64_t reg);
KAVSMI_API int writemsr_u64(const char *path, uint64_t value, uint64_t reg);

#ifdef __cplusplus
}
#endif

#endif
