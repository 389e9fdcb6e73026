// Opening a file that is read as text from start to end: only a regular file is
// opened. A FIFO would hold the reader until some writer came, and a directory or
// a device in place of a file would read as empty or never end, so both are
// refused as if the file were missing.
#ifndef ORIM_COMMON_REGULAR_FILE_H
#define ORIM_COMMON_REGULAR_FILE_H

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orim
{

// The file at `path` opened for reading, or null with errno set (EINVAL when the
// path names anything but a regular file).
inline FILE *open_regular_file(const char *path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    // Non-blocking, so opening a FIFO that has no writer returns at once; the mode
    // is checked on what was opened, so nothing can be swapped in between.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {
    };
    int error = 0;
    int flags = 0;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if ((flags = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    FILE *file = error == 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        if (error == 0)
            error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

} // namespace orim

#endif
