// Item names and descriptions read from the kit's menu files, one entry a line.
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"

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

int read_file_for_items(const char *path, char table[ITEM_FILE_ROWS][ITEM_FILE_COLS])
{
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr) {
        fprintf(stderr, "Error: failed to open file %s", path);
        return -1;
    }
    int stored = 0;
    char buffer[ITEM_FILE_COLS];
    while (fgets(buffer, sizeof buffer, file) != nullptr) {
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
        if (stored == ITEM_FILE_ROWS) {
            fprintf(stderr, "Error: Exceeded maximum number of lines (%d).\n", ITEM_FILE_ROWS);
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
    int itemCount = read_file_for_items(itemPath, items);
    if (itemCount < 0)
        exit_error("Failed to read menu items file.");
    int descCount = read_file_for_items(descPath, descs);
    if (descCount < 0)
        exit_error("Failed to read menu item descriptions file.");
    if (itemCount != descCount)
        exit_error("Item count mismatch: items and descriptions files have different counts");
    return itemCount;
}
