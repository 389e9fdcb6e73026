/*
 * Quotes a value for a shell line; quote_for_shell needs room for the two outer quotes, four bytes
 * per inner quote and the terminator.
 */
#include "host/shell_quote.h"

#include "host/text_helpers.h"

#include <cstring>

bool needs_shell_quoting(const char *text)
{
    if (text == nullptr)
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c != '\0'; ++c) {
        if (!is_ascii_alnum(*c) && strchr("/._-,+=:@%", *c) == nullptr)
            return true;
    }
    return false;
}

bool quote_for_shell(const char *text, char *destination, size_t size)
{
    if (destination == nullptr || size == 0)
        return false;
    // A null text is quoted as '' so the shell still sees one empty word.
    if (text == nullptr)
        text = "";
    size_t used = 0;
    auto put = [&](const char *piece) {
        size_t length = strlen(piece);
        // Using >= keeps one byte for the terminator: with size 4, 'a' fits (three bytes) but 'ab'
        // does not.
        if (used + length >= size)
            return false;
        memcpy(destination + used, piece, length);
        used += length;
        return true;
    };
    bool fits = put("'");
    for (const char *c = text; fits && *c != '\0'; ++c) {
        char single[2] = {*c, '\0'};
        fits = put(*c == '\'' ? "'\\''" : single);
    }
    fits = fits && put("'");
    // On failure the partial text is dropped by ending the destination at its first byte.
    destination[fits ? used : 0] = '\0';
    return fits;
}
