// The session log's lines about the installer's own record: how a session
// started, the verdicts of the checks and how the install ended. Screens and the
// unattended run call the same functions, so both logs read alike.
#ifndef ORIM_HOST_SESSION_EVENTS_H
#define ORIM_HOST_SESSION_EVENTS_H

#include "offline_config.h"

struct OrimStatusNotes;

// "start" line: the version tag, how the session runs (`how`), the terminal's
// size and TERM (or that there is none), and the detected GPUs with their count.
void session_log_start(const OfflineConfig *config, const char *how);
// "verdict (stack status)": the status check's verdict text as the screen words
// it (with the check's `notes`, when given), the number of copies found and each
// one listed.
void session_log_orim_status(const OrimConfig *config, const char *stackVersion,
                             const OrimStatusNotes *notes, long milliseconds);
// "verdict (dependencies)": the action, the chosen categories and the result.
void session_log_dependencies(const char *action, const PreConfig *config, const char *result);
// "verdict (driver)": the driver check's message.
void session_log_driver_status(const char *message);
// "end" line of a session that ran the install: the command line exactly as run
// and its status.
void session_log_install_end(const char *command, int status);

#endif
