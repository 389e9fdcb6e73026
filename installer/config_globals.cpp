// The five pointers into the one configuration record, and the fatal exit that
// leaves the terminal usable before it reports.
#include "installer.h"

#include <cstdio>
#include <cstdlib>

OfflineConfig *g_pConfig = nullptr;
PreConfig *g_pPreConfig = nullptr;
OrimConfig *g_pOrimConfig = nullptr;
DriverConfig *g_pDriverConfig = nullptr;
PostConfig *g_pPostConfig = nullptr;

void exit_error(const char *message)
{
    // endwin before the message, so it lands on the plain terminal; harmless when
    // curses never started.
    if (!isendwin())
        endwin();
    fprintf(stderr, "%s\n", message != nullptr ? message : "");
    exit(1);
}
