// The end of an interactive session: its answers saved beside the session log,
// the install run with its end logged, and the log's path on the plain terminal.
#ifndef ORIM_UNATTENDED_SAVED_SESSION_H
#define ORIM_UNATTENDED_SAVED_SESSION_H

#include "offline_config.h"

// Writes the session's answers (after Enter on "< INSTALL >") and names the
// file on standard output, or says why it could not be written.
void save_session_answers(const OfflineConfig *config);
// Runs the install as "< INSTALL >" does and logs the command and its status;
// main's exit status.
int run_logged_install(const OfflineConfig *config);

#endif
