#include "host/text_helpers.h"

#include "common/bounded_copy.h"

#include <cstring>

void field_trim(const char *source, char *destination, int width)
{
    if (destination == nullptr)
        return;
    if (source == nullptr)
        source = "";
    memset(destination, 0, FIELD_TRIM_LENGTH);
    // Whatever is cut ends in "...": a value shown short without a mark would
    // read as another, existing value ("/home/user/my " for "/home/user/my stack").
    const size_t mark = 3;
    size_t room = width > static_cast<int>(mark) ? static_cast<size_t>(width) - mark : 0;
    size_t length = strlen(source);
    if (length <= room && length < FIELD_TRIM_LENGTH) {
        orim::copy_text_n(destination, FIELD_TRIM_LENGTH, source, length);
        return;
    }
    size_t keep = room < FIELD_TRIM_LENGTH - 1 - mark ? room : FIELD_TRIM_LENGTH - 1 - mark;
    // Never end inside a UTF-8 sequence: step back over its continuation bytes.
    while (keep > 0 && (static_cast<unsigned char>(source[keep]) & 0xC0) == 0x80)
        --keep;
    orim::copy_text_n(destination, FIELD_TRIM_LENGTH, source, keep);
    orim::append_text(destination, FIELD_TRIM_LENGTH, "...");
}

int get_field_length(const char *text, int width)
{
    if (text == nullptr || width <= 0)
        return 0;
    char copy[FIELD_TRIM_LENGTH];
    orim::copy_text(copy, text);
    int length = 0;
    while (length < width && copy[length] != '\0' && copy[length] != ' ')
        ++length;
    return length;
}

void remove_end_spaces(char *text, int max)
{
    if (text == nullptr || max < 0)
        return;
    size_t length = strnlen(text, static_cast<size_t>(max));
    text[length] = '\0';
    while (length > 0 && text[length - 1] == ' ')
        text[--length] = '\0';
}

int clear_str(char *text)
{
    if (text == nullptr)
        return -1;
    memset(text, 0, strlen(text));
    return 0;
}

int is_field_empty(const char *text)
{
    if (text == nullptr)
        return 1;
    for (; *text != '\0'; ++text) {
        if (*text != ' ')
            return 0;
    }
    return 1;
}

void remove_slash(char *text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text) {
        if (*text == '/')
            *text = '-';
    }
}

int calculate_text_height(const char *text, int width)
{
    // A width below one column would divide by zero; one column is the least.
    if (width < 1)
        width = 1;
    int length = text == nullptr ? 0 : static_cast<int>(strlen(text));
    return (length + width - 1) / width + 1;
}

int get_char_array_size(const char *const *array)
{
    int count = 0;
    while (array != nullptr && array[count] != nullptr)
        ++count;
    return count;
}
