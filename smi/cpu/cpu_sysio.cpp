// Sysfs attributes and MSR device files, one open-transfer-close per call.
#include "kavsmi/cpu_sysio.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// errno of a failed call, never 0: a failure must not read as success even
// when the C library left errno alone.
int failure(int fallback)
{
    return errno != 0 ? errno : fallback;
}

// A scan or line read that got nothing: a read error keeps its errno, plain
// end of input (an empty attribute) is "no data".
int nothing_read(FILE *stream)
{
    return ferror(stream) ? failure(EIO) : ENODATA;
}

// Closing flushes a written stream; a value the kernel refuses shows up here.
int close_written(FILE *stream, int status)
{
    if (fclose(stream) != 0 && status == 0)
        return failure(EIO);
    return status;
}

// The text of a small attribute, terminated. One read is enough: sysfs hands
// out an attribute whole and a number fits in the first 255 bytes. Plain
// descriptors instead of a stream spare an allocation and a status call per
// read, which is what batch reads of many counters pay for. -1 with errno set
// on failure.
ssize_t read_attribute(const char *path, char (&text)[256])
{
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return -1;
    ssize_t count;
    do {
        count = read(fd, text, sizeof text - 1);
    } while (count < 0 && errno == EINTR);
    int saved = errno;
    close(fd);
    errno = saved;
    if (count >= 0)
        text[count] = '\0';
    return count;
}

// Only end of input (an empty attribute, or white space alone) is a failure
// of the scan itself; text that is not a number leaves the destination alone
// and still succeeds.
int scan_status(int scanned)
{
    return scanned == EOF ? ENODATA : 0;
}

int finish_print(FILE *stream, int printed)
{
    return close_written(stream, printed < 0 ? failure(EIO) : 0);
}

} // namespace

extern "C" {

int readsys_u32(const char *path, uint32_t *value)
{
    if (path == nullptr || value == nullptr)
        return EFAULT;
    char text[256];
    if (read_attribute(path, text) < 0)
        return failure(EIO);
    return scan_status(sscanf(text, "%" SCNu32, value));
}

int readsys_u64(const char *path, uint64_t *value)
{
    if (path == nullptr || value == nullptr)
        return EFAULT;
    char text[256];
    if (read_attribute(path, text) < 0)
        return failure(EIO);
    return scan_status(sscanf(text, "%" SCNu64, value));
}

int readsys_str(const char *path, char *buffer, int size)
{
    if (path == nullptr || buffer == nullptr)
        return EFAULT;
    if (size < 1)
        return EINVAL;
    buffer[0] = '\0';
    FILE *stream = fopen(path, "r");
    if (stream == nullptr)
        return failure(EIO);
    int status = 0;
    if (fgets(buffer, size, stream) == nullptr) {
        buffer[0] = '\0';
        status = nothing_read(stream);
    }
    fclose(stream);
    return status;
}

int writesys_s32(const char *path, int32_t value)
{
    if (path == nullptr)
        return EFAULT;
    FILE *stream = fopen(path, "w");
    if (stream == nullptr)
        return failure(EIO);
    return finish_print(stream, fprintf(stream, "%" PRId32, value));
}

int writesys_u32(const char *path, uint32_t value)
{
    if (path == nullptr)
        return EFAULT;
    FILE *stream = fopen(path, "w");
    if (stream == nullptr)
        return failure(EIO);
    return finish_print(stream, fprintf(stream, "%" PRIu32, value));
}

int readmsr_u64(const char *path, uint64_t *value, uint64_t reg)
{
    if (path == nullptr || value == nullptr)
        return EFAULT;
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        return failure(EIO);
    uint64_t read_value = 0;
    ssize_t count;
    do {
        count = pread(fd, &read_value, sizeof read_value, static_cast<off_t>(reg));
    } while (count < 0 && errno == EINTR);
    int status = count < 0 ? failure(EIO) : 0;
    // The MSR driver moves whole registers; anything shorter (end of file,
    // an offset past the end) is not a register value.
    if (status == 0 && static_cast<size_t>(count) != sizeof read_value)
        status = EIO;
    close(fd);
    if (status == 0)
        *value = read_value;
    return status;
}

int writemsr_u64(const char *path, uint64_t value, uint64_t reg)
{
    if (path == nullptr)
        return EFAULT;
    int fd = open(path, O_WRONLY);
    if (fd < 0)
        return failure(EIO);
    ssize_t count;
    do {
        count = pwrite(fd, &value, sizeof value, static_cast<off_t>(reg));
    } while (count < 0 && errno == EINTR);
    int status = count < 0 ? failure(EIO) : 0;
    if (status == 0 && static_cast<size_t>(count) != sizeof value)
        status = EIO;
    if (close(fd) != 0 && status == 0)
        status = failure(EIO);
    return status;
}

} // extern "C"
