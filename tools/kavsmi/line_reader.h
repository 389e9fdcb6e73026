// Reads standard input one line at a time through a fixed buffer, so no input
// (a runaway log, /dev/zero) can make the tool hold more than that buffer. A
// line longer than the limit is an error, not a reason to grow.
#ifndef KAVSMI_TOOL_LINE_READER_H
#define KAVSMI_TOOL_LINE_READER_H

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace kavsmi_tool
{

inline constexpr size_t kMaxLineBytes = 64 * 1024; // without its line end

struct LineReader {
    int fd = -1;
    // Written out before every wait for more input, so a reader at the other
    // end of a pipe sees each result while the input is still open; null
    // when the input is a file that never makes the tool wait.
    FILE *flush_before_wait = nullptr;
    unsigned long long line_number = 0; // of the line last returned
    size_t start = 0;                   // first byte not yet returned
    size_t scanned = 0;                 // bytes from `start` known to hold no line end
    size_t end = 0;                     // bytes in the buffer
    bool at_end = false;
    char buffer[4 * kMaxLineBytes];
};

enum class LineResult {
    line,         // `line` holds the next line, without its line end
    end,          // the input ended
    too_long,     // line `line_number` runs past kMaxLineBytes
    read_failed,  // errno says why
    flush_failed, // the results could not be written
};

// Sets up `reader` for `fd`; flushes `output` before waits when `fd` is not a
// regular file (a pipe, a terminal, a socket).
void start_reading(LineReader &reader, int fd, FILE *output);

// The next line; it stays valid until the next call.
LineResult next_line(LineReader &reader, std::string_view &line);

} // namespace kavsmi_tool

#endif
