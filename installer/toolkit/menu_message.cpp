// The message line on row 28 with its version tag, and the control line on the
// terminal's row 35.
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/text_fit.h"

#include "common/bounded_copy.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

enum : int { MESSAGE_COL = 1 };

int print_version(MenuData *data)
{
    const char *tag = data->versionTag;
    if (tag[0] == '\0')
        return 0;
    // A long tag stops at the right border instead of running over it.
    int room = getmaxx(data->win) - 1 - VERSION_TAG_COL;
    if (room <= 0)
        return ERR;
    char shown[ROW_TEXT_SIZE];
    fit_text_to_cells(tag, room, shown, sizeof shown);
    return mvwaddstr(data->win, MESSAGE_ROW, VERSION_TAG_COL, shown);
}

// Empties the message line and keeps the frame around it.
static bool message_line_clear(WINDOW *win)
{
    if (wmove(win, MESSAGE_ROW, MESSAGE_COL) != OK)
        return false;
    wclrtoeol(win);
    return true;
}

// Formats into a buffer of exactly the needed size; null when formatting fails.
__attribute__((format(printf, 1, 0))) static char *format_message(const char *format,
                                                                  va_list arguments)
{
    va_list measure;
    va_copy(measure, arguments);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return nullptr;
    size_t size = static_cast<size_t>(length) + 1;
    char *text = static_cast<char *>(malloc(size));
    if (text == nullptr)
        return nullptr;
    if (vsnprintf(text, size, format, arguments) < 0) {
        free(text);
        return nullptr;
    }
    return text;
}

// Writes one message with its prefix; `full` adds the border repair and the
// version tag (the debug form leaves them out).
__attribute__((format(printf, 4, 0))) static void write_message(MenuData *data, chtype attributes,
                                                                const char *prefix,
                                                                const char *format,
                                                                va_list arguments, bool full)
{
    char *text = format_message(format, arguments);
    if (text == nullptr)
        return;
    WINDOW *win = data->win;
    if (message_line_clear(win)) {
        // Stop before the right border: a longer message never spills onto the
        // bottom frame.
        wattron(win, attributes);
        int used = print_text_to_border(win, MESSAGE_ROW, MESSAGE_COL, prefix);
        print_text_to_border(win, MESSAGE_ROW, MESSAGE_COL + used, text);
        wattroff(win, attributes);
    }
    free(text);
    if (full) {
        print_border_around_item_description(win, MESSAGE_ROW - 1);
        print_version(data);
    }
}

void print_menu_msg(MenuData *data, chtype attributes, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write_message(data, attributes | A_BOLD, "", format, arguments, true);
    va_end(arguments);
}

void print_menu_warning_msg(MenuData *data, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write_message(data, A_BOLD | COLOR_PAIR(PAIR_YELLOW), "WARNING: ", format, arguments, true);
    va_end(arguments);
}

void print_menu_err_msg(MenuData *data, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write_message(data, A_BOLD | COLOR_PAIR(PAIR_RED), "ERROR: ", format, arguments, true);
    va_end(arguments);
}

void print_menu_dbg_msg(MenuData *data, const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    write_message(data, A_NORMAL, "DEBUG: ", format, arguments, false);
    va_end(arguments);
}

void clear_menu_msg(MenuData *data)
{
    message_line_clear(data->win);
    print_border_around_item_description(data->win, MESSAGE_ROW - 1);
    print_version(data);
}

void print_menu_control_msg(MenuData *data)
{
    if (wmove(stdscr, CONTROL_LINE_ROW, 0) == OK) {
        wclrtoeol(stdscr);
        char shown[ROW_TEXT_SIZE];
        fit_text_to_cells(data->controlMsg, getmaxx(stdscr), shown, sizeof shown);
        waddstr(stdscr, shown);
    }
    wrefresh(stdscr);
}
