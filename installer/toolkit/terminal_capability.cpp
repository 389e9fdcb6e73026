// Asking the terminal database whether TERM can place the cursor, before curses
// starts. Kept apart: the database header defines a macro for every capability
// name, which would clash with ordinary names elsewhere.
#include "toolkit/terminal_setup.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

TerminalSupport terminal_support()
{
    int error = 0;
    // Nothing is written, so the answer is the same for any output descriptor.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        // 1: a hard-copy terminal, known but without a screen to address; 0 and
        // -1: no entry for TERM, or no database at all.
        return terminal_support_from(error == 1, nullptr);
    }
    // tigetstr takes a writable name in older curses headers.
    char name[] = "cup";
    TerminalSupport support = terminal_support_from(true, tigetstr(name));
    del_curterm(cur_term);
    return support;
}
