// The one way text is copied or formatted into a fixed buffer in this project.
// Every function always terminates the destination (when it has room for at
// least the terminator) and tells whether the text was cut, so callers can
// decide whether a cut matters. Nothing else may use strcpy, strncpy, strcat
// or sprintf.
#ifndef ORIM_COMMON_BOUNDED_COPY_H
#define ORIM_COMMON_BOUNDED_COPY_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace orim {

// Copies at most `size - 1` bytes of `source` (null is taken as "") into
// `destination` and terminates it. Returns true when the whole text fitted.
inline bool copy_text(char *destination, size_t size, const char *source)
{
    if (destination == nullptr || size == 0)
        return source == nullptr || source[0] == '\0';
    if (source == nullptr)
        source = "";
    size_t length = strnlen(source, size);
    bool fits = length < size;
    if (!fits)
        length = size - 1;
    memmove(destination, source, length);
    destination[length] = '\0';
    return fits;
}

// Copies at most `count` bytes of `source` (stopping early at a terminator).
inline bool copy_text_n(char *destination, size_t size, const char *source, size_t count)
{
    if (destination == nullptr || size == 0)
        return count == 0;
    if (source == nullptr)
        count = 0;
    size_t length = source == nullptr ? 0 : strnlen(source, count);
    bool fits = length < size;
    if (!fits)
        length = size - 1;
    memmove(destination, source == nullptr ? "" : source, length);
    destination[length] = '\0';
    return fits;
}

// Appends `source` to the terminated text already in `destination`.
inline bool append_text(char *destination, size_t size, const char *source)
{
    if (destination == nullptr || size == 0)
        return false;
    size_t used = strnlen(destination, size);
    if (used == size) { // not terminated: repair rather than run off the end
        destination[size - 1] = '\0';
        return false;
    }
    return copy_text(destination + used, size - used, source);
}

// snprintf that reports a cut (or an encoding error) as false; the result is
// always terminated.
__attribute__((format(printf, 3, 0))) inline bool vformat_text(char *destination, size_t size,
                                                               const char *format, va_list arguments)
{
    if (destination == nullptr || size == 0)
        return false;
    int written = vsnprintf(destination, size, format, arguments);
    if (written < 0) {
        destination[0] = '\0';
        return false;
    }
    return static_cast<size_t>(written) < size;
}

__attribute__((format(printf, 3, 4))) inline bool format_text(char *destination, size_t size,
                                                              const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool fits = vformat_text(destination, size, format, arguments);
    va_end(arguments);
    return fits;
}

// Array forms: the size comes from the destination's type.
template <size_t N> inline bool copy_text(char (&destination)[N], const char *source)
{
    return copy_text(destination, N, source);
}

template <size_t N>
inline bool copy_text_n(char (&destination)[N], const char *source, size_t count)
{
    return copy_text_n(destination, N, source, count);
}

template <size_t N> inline bool append_text(char (&destination)[N], const char *source)
{
    return append_text(destination, N, source);
}

template <size_t N>
__attribute__((format(printf, 2, 3))) inline bool format_text(char (&destination)[N],
                                                              const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    bool fits = vformat_text(destination, N, format, arguments);
    va_end(arguments);
    return fits;
}

} // namespace orim

#endif
