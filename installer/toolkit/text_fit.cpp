// Measuring and cutting texts in screen cells, character by character.
#include "toolkit/text_fit.h"

#include <cstring>
#include <cwchar>

namespace
{

constexpr const char *ELLIPSIS = "...";
constexpr int ELLIPSIS_CELLS = 3;

// One character as it will be shown: the bytes it spans in the text, the cells
// it takes, and whether a '?' stands in for it.
struct ShownChar {
    int bytes;
    int cells;
    bool replaced;
};

// Length of the UTF-8 sequence that `lead` starts; 0 for a byte no sequence
// starts with.
int utf8_length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

ShownChar next_shown(const unsigned char *p)
{
    if (*p < 0x20 || *p == 0x7F)
        return {1, 1, true};
    int length = utf8_length(*p);
    if (length == 1)
        return {1, 1, false};
    if (length == 0)
        return {1, 1, true};
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return {1, 1, true}; // a broken sequence: its lead alone becomes '?'
    }
    // A whole sequence the locale cannot decode, or a character that does not
    // print (a C1 control, say), is one '?' rather than several cells of marks.
    wchar_t wide = 0;
    mbstate_t state = {};
    size_t decoded =
        mbrtowc(&wide, reinterpret_cast<const char *>(p), static_cast<size_t>(length), &state);
    if (decoded != static_cast<size_t>(length))
        return {length, 1, true};
    int cells = wcwidth(wide);
    if (cells < 0)
        return {length, 1, true};
    return {length, cells, false};
}

const unsigned char *bytes_of(const char *text)
{
    return reinterpret_cast<const unsigned char *>(text != nullptr ? text : "");
}

} // namespace

int text_cells(const char *text)
{
    int cells = 0;
    for (const unsigned char *p = bytes_of(text); *p != '\0';) {
        ShownChar shown = next_shown(p);
        cells += shown.cells;
        p += shown.bytes;
    }
    return cells;
}

int fit_text_to_cells(const char *text, int maxCells, char *out, size_t outSize, size_t *consumed)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (out == nullptr || outSize == 0)
        return 0;
    size_t used = 0;
    int cells = 0;
    const unsigned char *start = bytes_of(text);
    const unsigned char *p = start;
    while (*p != '\0') {
        ShownChar shown = next_shown(p);
        size_t bytes = shown.replaced ? 1 : static_cast<size_t>(shown.bytes);
        // A wide character that would stand half over the border is left out.
        if (cells + shown.cells > maxCells || used + bytes >= outSize)
            break;
        if (shown.replaced)
            out[used] = '?';
        else
            memcpy(out + used, p, bytes);
        used += bytes;
        cells += shown.cells;
        p += shown.bytes;
    }
    out[used] = '\0';
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(p - start);
    return cells;
}

int fit_text_marked_to_cells(const char *text, int maxCells, char *out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return 0;
    if (text_cells(text) <= maxCells)
        return fit_text_to_cells(text, maxCells, out, outSize);
    out[0] = '\0';
    int cells = 0;
    if (maxCells > ELLIPSIS_CELLS)
        cells = fit_text_to_cells(text, maxCells - ELLIPSIS_CELLS, out, outSize);
    size_t used = strlen(out);
    int dots = maxCells < ELLIPSIS_CELLS ? (maxCells > 0 ? maxCells : 0) : ELLIPSIS_CELLS;
    // A wide character left out may leave one cell free: the dots still close the text.
    return cells + fit_text_to_cells(ELLIPSIS, dots, out + used, outSize - used);
}

int fit_path_to_cells(const char *path, int maxCells, char *out, size_t outSize)
{
    if (out == nullptr || outSize == 0)
        return 0;
    int total = text_cells(path);
    if (total <= maxCells)
        return fit_text_to_cells(path, maxCells, out, outSize);
    if (maxCells <= ELLIPSIS_CELLS) {
        int dots = maxCells > 0 ? maxCells : 0;
        return fit_text_to_cells(ELLIPSIS + (ELLIPSIS_CELLS - dots), dots, out, outSize);
    }
    // The tail starts at the first character from which the rest fits after the dots.
    int room = maxCells - ELLIPSIS_CELLS;
    const unsigned char *p = bytes_of(path);
    int before = 0;
    while (*p != '\0' && total - before > room) {
        ShownChar shown = next_shown(p);
        before += shown.cells;
        p += shown.bytes;
    }
    int dots = fit_text_to_cells(ELLIPSIS, ELLIPSIS_CELLS, out, outSize);
    size_t used = strlen(out);
    return dots +
           fit_text_to_cells(reinterpret_cast<const char *>(p), room, out + used, outSize - used);
}
