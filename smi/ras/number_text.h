// Number-to-text conversion into fixed buffers for the decoders' hot path.
//
// A decode writes eight numbers; the general formatter costs more than the
// rest of a decode together, so the two forms the decoders need ("%d"/"%u"
// and "0x%x" with lower-case digits and no leading zeros) are written here.
// Like the project's bounded copy, the result is always terminated and a cut
// is reported as false.
#ifndef ORIM_SMI_RAS_NUMBER_TEXT_H
#define ORIM_SMI_RAS_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>

namespace ravik::detail
{

// Writes `prefix`, an optional minus sign and the digits of `magnitude` in `base` (10 or 16).
inline bool write_number(char *destination, size_t size, const char *prefix, bool negative,
                         uint64_t magnitude, unsigned base)
{
    if (destination == nullptr || size == 0)
        return false;
    static const char digits[] = "0123456789abcdef";
    char reversed[20]; // 2^64 - 1 has 20 decimal digits
    size_t count = 0;
    do {
        reversed[count++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);

    size_t used = 0;
    bool fits = true;
    auto put = [&](char c) {
        if (used + 1 < size)
            destination[used++] = c;
        else
            fits = false;
    };
    for (; prefix != nullptr && *prefix != '\0'; ++prefix)
        put(*prefix);
    if (negative)
        put('-');
    while (count > 0)
        put(reversed[--count]);
    destination[used] = '\0';
    return fits;
}

template <size_t N> inline bool decimal_text(char (&destination)[N], int64_t value)
{
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return write_number(destination, N, nullptr, value < 0, magnitude, 10);
}

template <size_t N> inline bool unsigned_text(char (&destination)[N], uint64_t value)
{
    return write_number(destination, N, nullptr, false, value, 10);
}

// "0x" followed by lower-case hexadecimal without leading zeros ("0x0" for zero).
template <size_t N> inline bool hex_text(char (&destination)[N], uint64_t value)
{
    return write_number(destination, N, "0x", false, value, 16);
}

} // namespace ravik::detail

#endif
