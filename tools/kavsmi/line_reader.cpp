/*
 * Reads a file descriptor into the LineReader's fixed buffer and hands out one line at a time as a
 * view into that buffer, without copying. start_reading must run first to reset the state. Each
 * view, without its '\n', stays valid only until the next call to next_line, which may move or
 * refill the buffer. When the input is not a regular file, the output stream is flushed before
 * each blocking read, so results already produced appear while the reader waits.
 */
#include "line_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kavsmi_tool
{

void start_reading(LineReader &reader, int fd, FILE *output)
{
    reader.fd = fd;
    struct stat info;
    // A failed fstat counts as not regular, so it gets the flush as well.
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    reader.flush_before_wait = regular ? nullptr : output;
    reader.line_number = 0;
    reader.start = reader.scanned = reader.end = 0;
    reader.at_end = false;
}

LineResult next_line(LineReader &reader, std::string_view &line)
{
    for (;;) {
        const char *pending = reader.buffer + reader.start;
        size_t pending_bytes = reader.end - reader.start;
        const void *found =
            std::memchr(pending + reader.scanned, '\n', pending_bytes - reader.scanned);
        if (found != nullptr) {
            size_t length = static_cast<size_t>(static_cast<const char *>(found) - pending);
            ++reader.line_number;
            if (length > kMaxLineBytes)
                return LineResult::too_long;
            line = std::string_view(pending, length);
            reader.start += length + 1;
            reader.scanned = 0;
            return LineResult::line;
        }
        reader.scanned = pending_bytes;
        // A line that passes the limit with no line end is refused before the buffer can fill.
        if (pending_bytes > kMaxLineBytes) {
            ++reader.line_number;
            return LineResult::too_long;
        }
        if (reader.at_end) {
            if (pending_bytes == 0)
                return LineResult::end;
            // A last line without its line end still counts.
            ++reader.line_number;
            line = std::string_view(pending, pending_bytes);
            reader.start = reader.end;
            reader.scanned = 0;
            return LineResult::line;
        }
        // The unfinished line (at most kMaxLineBytes) moves to the front; the
        // rest of the buffer takes the next read.
        if (reader.start > 0) {
            std::memmove(reader.buffer, pending, pending_bytes);
            reader.start = 0;
            reader.end = pending_bytes;
        }
        if (reader.flush_before_wait != nullptr && std::fflush(reader.flush_before_wait) != 0)
            return LineResult::flush_failed;
        ssize_t got;
        do {
            got = read(reader.fd, reader.buffer + reader.end, sizeof reader.buffer - reader.end);
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return LineResult::read_failed;
        if (got == 0)
            reader.at_end = true;
        reader.end += static_cast<size_t>(got);
    }
}

} // namespace kavsmi_tool
