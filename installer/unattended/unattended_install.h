// `orim_ui --answers FILE [--dry-run]`: the install of a saved session without
// curses and without a terminal. The answers go through the screens' own checks
// (path, status check, dependencies, driver) and the install runs with exactly
// the argument vector the interactive session would have given the kit's script.
#ifndef ORIM_UNATTENDED_INSTALL_H
#define ORIM_UNATTENDED_INSTALL_H

#include "offline_config.h"

// Exit statuses of an unattended run besides the script's own.
enum : int {
    UNATTENDED_DONE = 0,      // installed, or a dry run that would install
    UNATTENDED_STARTUP = 1,   // the kit's VERSION or the host could not be read
    UNATTENDED_BAD_INPUT = 2, // the command line or the answers file is refused
    UNATTENDED_REFUSED = 3,   // a check refused the install; nothing was run
};

struct UnattendedRequest {
    const char *answersPath;
    bool dryRun;
};

// Applies the answers to `config` (host facts already read), runs the checks,
// prints the summary and the command, runs it unless it is a dry run, and
// returns the exit status: the script's own once it ran (128 + signal when a
// signal ended it), else one of the statuses above. Writes the session log.
int run_unattended(const UnattendedRequest &request, OfflineConfig *config);

// What the main menu's summary shows, as plain lines on standard output.
void print_install_summary(const OfflineConfig *config);

#endif
