// Item names and descriptions read from the kit's menu files, one entry a line.
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

enum : int { ITEM_LINE_CHARS = ITEM_FILE_COLS - 1 }; // 78 characters count per line

// Drops the rest of a line that did not fit into the read buffer.
static void skip_rest_of_line(FILE *file)
{
    int c;
    do {
        c = fgetc(file);
    } while (c != EOF && c != '\n');
}

// The first byte curses would refuse in an item name, or 0. Blanks and printable
// text pass; UTF-8 is left to curses, which knows the locale.
static unsigned char unshowable_byte(const char *entry)
{
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(entry); *p != 0; ++p) {
        if (*p < 0x20 || *p == 0x7F)
            return *p;
    }
    return 0;
}

static void describe_unshowable(ItemFileError *error, const char *path, int line,
                                unsigned char byte)
{
    if (byte == '\t')
        orim::format_text(error->text, "%s: line %d: a tab is not allowed in an item", path, line);
    else
        orim::format_text(error->text,
                          "%s: line %d: a control character (byte 0x%02X) is not allowed in an "
                          "item",
                          path, line, byte);
}

int read_file_for_items(const char *path, char table[ITEM_FILE_ROWS][ITEM_FILE_COLS],
                        ItemFileError *error)
{
    ItemFileError ignored;
    if (error == nullptr)
        error = &ignored;
    error->text[0] = '\0';
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr) {
        orim::format_text(error->text, "%s: %s", path != nullptr ? path : "",
                          errno == EINVAL ? "not a regular file" : strerror(errno));
        return -1;
    }
    int stored = 0;
    int line = 0;
    char buffer[ITEM_FILE_COLS];
    while (fgets(buffer, sizeof buffer, file) != nullptr) {
        ++line;
        size_t length = strlen(buffer);
        if (length == ITEM_LINE_CHARS && buffer[length - 1] != '\n')
            skip_rest_of_line(file);
        buffer[strcspn(buffer, "\n")] = '\0';
        // Files written with "\r\n" line ends read as the same entries.
        length = strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\r')
            buffer[length - 1] = '\0';
        if (buffer[0] == '\0')
            continue;
        // Curses would refuse the item, and the menu with it, without saying where.
        if (unsigned char byte = unshowable_byte(buffer)) {
            describe_unshowable(error, path, line, byte);
            fclose(file);
            return -1;
        }
        if (stored == ITEM_FILE_ROWS) {
            orim::format_text(error->text, "%s: line %d: more than %d items", path, line,
                              ITEM_FILE_ROWS);
            fclose(file);
            return -1;
        }
        orim::copy_text_n(table[stored], ITEM_FILE_COLS, buffer, ITEM_LINE_CHARS);
        ++stored;
    }
    fclose(file);
    return stored;
}

int read_menu_items_from_files(const char *itemPath, const char *descPath,
                               char items[ITEM_FILE_ROWS][ITEM_FILE_COLS],
                               char descs[ITEM_FILE_ROWS][ITEM_FILE_COLS])
{
    ItemFileError error;
    char message[sizeof error.text + 32];
    int itemCount = read_file_for_items(itemPath, items, &error);
    int descCount = itemCount < 0 ? -1 : read_file_for_items(descPath, descs, &error);
    if (itemCount < 0 || descCount < 0) {
        orim::format_text(message, "ERROR: %s. Exiting.", error.text);
        exit_error(message);
    }
    if (itemCount != descCount) {
        orim::format_text(message, "ERROR: %s lists %d items but %s describes %d. Exiting.",
                          itemPath, itemCount, descPath, descCount);
        exit_error(message);
    }
    return itemCount;
}
