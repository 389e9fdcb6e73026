// The session log: one line per event of a session (its start, every outside
// run, every verdict, its end), each with a UTC timestamp, appended to
// logs/orim_ui.log in the kit folder so that whoever looks after the host can
// see afterwards what the installer did. A log over 1 MiB is moved to
// orim_ui.log.1 when a session opens it; nothing older is ever truncated.
#ifndef ORIM_HOST_SESSION_LOG_H
#define ORIM_HOST_SESSION_LOG_H

#include <cstddef>
#include <ctime>

enum : int {
    SESSION_LOG_PATH_LENGTH = 1024,
    SESSION_LOG_NOTICE_LENGTH = 1280,
    SESSION_LOG_LINE_LENGTH = 8192, // a longer event is cut, never split over lines
    SESSION_LOG_STAMP_LENGTH = 21,  // "2026-12-13T07:01:02Z" and the terminator
};

constexpr long SESSION_LOG_ROTATE_BYTES = 1024L * 1024L;
extern const char *const SESSION_LOG_NAME;     // "orim_ui.log"
extern const char *const SESSION_ANSWERS_NAME; // "orim_ui.answers"

// Opens the log for appending in `logsFolder` (made when missing), moving a log
// over 1 MiB to "<name>.1" first. When that folder cannot be written, the log
// goes to $TMPDIR, then /tmp, and session_log_notice says so. False when no log
// could be opened at all (the session goes on without one).
bool session_log_open(const char *logsFolder);
void session_log_close();
// The folder and full path of the open log; empty when none is open.
const char *session_log_folder();
const char *session_log_path();
// One sentence for the user when the log is not where it belongs; empty otherwise.
const char *session_log_notice();

// One event line: the timestamp, then the formatted text. Control bytes become
// '?', so an event never spans lines.
__attribute__((format(printf, 1, 2))) void session_log_event(const char *format, ...);

// The "end" line of the session, once; later calls write nothing.
__attribute__((format(printf, 1, 2))) void session_log_end(const char *format, ...);
// "Session log: PATH" on standard output, once, when a log is open.
void session_log_print_path();
// When the process ends through exit() before the session said how it ended
// (F1 at the size notice, a failure while the screens run), the end line gives
// the exit status and the log's path is still printed.
void session_log_end_at_exit();

// How an outside program ran.
enum class SessionRunMode { Visible, Quiet, ProgressBar };

struct SessionRun {
    const char *const *argv; // null-terminated; argv[0] is the program
    SessionRunMode mode;
    bool started;     // a child process was created
    int status;       // exit status, 128 + signal, -1 when it was not waited for
    bool interrupted; // Ctrl+C or Ctrl+\ came while it ran
    long milliseconds;
    const char *errorsTo; // where its standard error went
};

// "run" line: the argument vector shell-quoted word by word, the mode, the end,
// the duration and where standard error went.
void session_log_run(const SessionRun &run);

// "run (quiet)" line of a command the shell ran (system, popen): "sh -c
// 'COMMAND'", its end from the raw wait status (-1: it could not be waited for).
void session_log_shell(const char *command, int waitStatus, long milliseconds,
                       const char *errorsTo);

// Whether the session runs the screens (the search then runs under the progress
// bar) or is unattended; for the words of the "run" lines.
void session_log_note_screen(bool onScreen);
bool session_log_on_screen();

// Milliseconds of a steady clock, for the duration of a run.
long session_log_clock_ms();

// Wraps the handlers of the signals that end a session (hang-up, Ctrl+C,
// Ctrl+\, termination) so an "end" line names the signal before the handler
// already in place runs. Signals that are ignored stay ignored.
void session_log_watch_exit_signals();

// ---------------------------------------------------------------------------
// Text pieces, apart so they are tested alone
// ---------------------------------------------------------------------------

// "YYYY-MM-DDThh:mm:ssZ" for `seconds` since 1970 in UTC. Safe in a signal handler.
void session_log_stamp(time_t seconds, char (&out)[SESSION_LOG_STAMP_LENGTH]);
// The words of `argv` separated by blanks, each quoted for the shell when it
// needs it (as on the install line). False when it was cut.
bool session_log_quote_words(const char *const *argv, char *out, size_t size);
// The end of a run as the log says it: "exit 0", "signal 9", "interrupted by the
// user (status 130)", "not started", "not waited for".
void session_log_run_end(bool started, int status, bool interrupted, char *out, size_t size);

#endif
