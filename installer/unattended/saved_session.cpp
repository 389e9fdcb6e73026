/*
 * Ends an interactive session. save_session_answers writes the choices to the session log's
 * folder, or to LOGS_FOLDER when no folder is known, and reports either outcome on standard output
 * and in the log. run_logged_install runs the installer script and logs the command with its
 * status.
 */
#include "unattended/saved_session.h"

#include "common/bounded_copy.h"
#include "host/install_command.h"
#include "host/session_events.h"
#include "host/session_log.h"
#include "screens/pre_menu.h"
#include "unattended/answers_file.h"

#include <cstdio>

void save_session_answers(const OfflineConfig *config)
{
    const char *folder = session_log_folder()[0] != '\0' ? session_log_folder() : LOGS_FOLDER;
    char path[ANSWERS_PATH_LENGTH];
    char error[ANSWERS_FAULT_LENGTH];
    if (save_answers(config, folder, path, error)) {
        printf("Answers saved in %s\n", path);
        session_log_event("answers: saved in %s", path);
    } else {
        printf("WARNING: the answers were not saved: %s\n", error);
        session_log_event("answers: not saved: %s", error);
    }
}

int run_logged_install(const OfflineConfig *config)
{
    char line[INSTALL_LINE_LENGTH];
    char command[INSTALL_COMMAND_LENGTH];
    build_install_line(config, line, sizeof line);
    // The command text is built only for the log; the script is started from config by
    // run_install_script.
    orim::format_text(command, "%s %s", INSTALLER_SCRIPT, line);
    int status = run_install_script(config, INSTALLER_SCRIPT);
    session_log_install_end(command, status);
    return status;
}
