// Asking the terminal database whether TERM can place the cursor, before curses
// starts. Kept apart: the database header defines a macro for every capability
// name, which would clash with ordinary names elsewhere.
#include "toolkit/terminal_setup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

bool terminal_has_cursor_movement()
{
    int error = 0;
    // Nothing is written, so the answer is the same for any output descriptor.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK)
        return false;
    // tigetstr takes a writable name in older curses headers.
    char name[] = "cup";
    bool usable = cursor_addressing_usable(tigetstr(name));
    del_curterm(cur_term);
    return usable;
}
