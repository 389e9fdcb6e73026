/*
 * Builds the session log's record lines from the installer's config structures and hands them to
 * session_log_event, or to session_log_end for the install's end. Each function only formats: the
 * stamp, the control-character filter and the file are session_log.cpp's, and a line is dropped
 * when no log is open. session_log_start reads the terminal size from standard output and TERM
 * from the environment. session_log_orim_status recomputes the status verdict on a copy rather
 * than taking it from the caller.
 */
#include "host/session_events.h"

#include "common/bounded_copy.h"
#include "host/orim_status.h"
#include "host/session_log.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

void session_log_start(const OfflineConfig *config, const char *how)
{
    char terminal[96];
    struct winsize size {
    };
    const char *term = getenv("TERM");
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
        orim::format_text(terminal, "terminal %dx%d, TERM=%s", size.ws_col, size.ws_row,
                          term != nullptr ? term : "");
    else
        orim::format_text(terminal, "no terminal, TERM=%s", term != nullptr ? term : "");

    const GpuList &gpus = config->gpuList;
    char gpuText[4 * 200];
    gpuText[0] = '\0';
    // The count is the larger of totalCount and count, so it can exceed the names listed:
    // totalCount 6 with count 4 logs "6 GPU(s) detected" and four names.
    int total = gpus.totalCount > gpus.count ? gpus.totalCount : gpus.count;
    for (int i = 0; i < gpus.count && i < MAX_GPUS; ++i) {
        char one[200];
        // The first entry is joined with ": " and later ones with "; ", so the list reads as the
        // tail of the count.
        orim::format_text(one, "%s%s (0x%s, %s)", i > 0 ? "; " : ": ", gpus.gpus[i].marketingName,
                          gpus.gpus[i].deviceId, gpus.gpus[i].gfxArch);
        orim::append_text(gpuText, one);
    }
    char detection[64];
    if (gpus.detectionRan)
        orim::format_text(detection, " (detection script status %d)", gpus.detectStatus);
    else
        orim::copy_text(detection, " (the detection script did not run)");
    session_log_event("start: orim_ui %s, %s, %s; %d GPU(s) detected%s%s", version_tag(config).text,
                      how, terminal, total, gpuText, detection);
}

void session_log_orim_status(const OrimConfig *config, const char *stackVersion,
                             const OrimStatusNotes *notes, long milliseconds)
{
    // The check runs before the switch turns the stack on; its verdict is the one
    // the screen shows right after.
    static OrimConfig shown;
    shown = *config;
    shown.installOrim = 1;
    OrimStatusVerdict verdict = orim_status_verdict(&shown, stackVersion, notes);
    char copies[SESSION_LOG_LINE_LENGTH / 2];
    copies[0] = '\0';
    for (int i = 0; i < config->foundPathCount && i < FOUND_PATH_MAX; ++i) {
        orim::append_text(copies, i > 0 ? ", " : ": ");
        orim::append_text(copies, config->foundPaths[i]);
    }
    // The count adds the copies the notes left out of foundPaths, so it can exceed the paths
    // listed; an empty verdict text is logged as "not checked".
    session_log_event("verdict (stack status): target %s: %s; %d copies found%s; search %ld ms",
                      config->targetPath, verdict.text[0] != '\0' ? verdict.text : "not checked",
                      config->foundPathCount + (notes != nullptr ? notes->copiesNotListed : 0),
                      copies, milliseconds);
}

void session_log_dependencies(const char *action, const PreConfig *config, const char *result)
{
    // Each chosen category adds one word: with orimDeps and graphicsDeps set, action "install" and
    // result "ok" give "verdict (dependencies): install orim graphics: ok".
    session_log_event("verdict (dependencies): %s%s%s%s: %s", action,
                      config->orimDeps ? " orim" : "", config->driverDeps ? " vazire" : "",
                      config->graphicsDeps ? " graphics" : "", result);
}

void session_log_driver_status(const char *message)
{
    session_log_event("verdict (driver): %s", message);
}

void session_log_install_end(const char *command, int status)
{
    // session_log_end writes only the session's first end line, so this one is lost if an end was
    // already logged, and once written the exit handler adds no other.
    session_log_end("install ran: %s; status %d", command, status);
}
