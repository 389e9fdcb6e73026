// Small text helpers for fitting values into screen columns and clearing buffers.
#ifndef ORIM_HOST_TEXT_HELPERS_H
#define ORIM_HOST_TEXT_HELPERS_H

enum : int {
    FIELD_TRIM_LENGTH = 256, // destination of field_trim
};

// Letters and digits of ASCII only: the checks that use it refuse every other byte.
inline bool is_ascii_alnum(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Fits `source` into `width` columns in `destination` (at least 256 bytes): a
// value of at most width - 3 characters whole; a longer one (or one longer than
// the destination) cut to its first width - 3 characters, never inside a UTF-8
// sequence, and always followed by "...".
void field_trim(const char *source, char *destination, int width);
// Characters before the first blank, counted at most up to `width` (at most 255
// characters are looked at).
int get_field_length(const char *text, int width);
// Keeps at most the first `max` characters and drops trailing blanks; the buffer
// must hold max + 1 bytes.
void remove_end_spaces(char *text, int max);
// Sets the text's characters to NUL; 0, or -1 for a null pointer.
int clear_str(char *text);
// 1 when the text holds only blanks (also when empty), else 0.
int is_field_empty(const char *text);
// Replaces every "/" by "-" in place.
void remove_slash(char *text);
// Lines the text needs wrapped at `width` columns, plus one.
int calculate_text_height(const char *text, int width);
// Entries before the first null of a null-terminated array; 0 for a null array.
int get_char_array_size(const char *const *array);

#endif
