// The session log. The file stays open for the whole session, so a signal
// handler can still write the last line with nothing but write().
#include "host/session_log.h"

#include "common/bounded_copy.h"
#include "host/shell_quote.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

const char *const SESSION_LOG_NAME = "orim_ui.log";
const char *const SESSION_ANSWERS_NAME = "orim_ui.answers";

namespace
{

// -1 means no log is open; every writer checks it and silently drops its line.
int gLogFd = -1;
// Folder and path of the open log, set only by a successful open_in and emptied by
// session_log_close.
char gLogFolder[SESSION_LOG_PATH_LENGTH];
char gLogPath[SESSION_LOG_PATH_LENGTH];
// The message session_log_open leaves for the screen; empty after an open in the first folder.
char gNotice[SESSION_LOG_NOTICE_LENGTH];
// At most one end line per session: set by session_log_end and by the signal handler, never
// cleared here.
bool gEnded = false;
bool gPathPrinted = false;
bool gOnScreen = false;
// on_exit registration succeeded, so it is not registered twice.
bool gExitWatched = false;

// Signals whose arrival writes an end line before the installer's own handling of them.
const int EXIT_SIGNALS[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int EXIT_SIGNAL_COUNT = sizeof EXIT_SIGNALS / sizeof EXIT_SIGNALS[0];
// The handlers in place before session_log_watch_exit_signals, one slot per entry of EXIT_SIGNALS
// in the same order.
struct sigaction gWrappedExit[EXIT_SIGNAL_COUNT];

// Moves a log over the limit aside once; a failed move only means the log grows.
void rotate_if_large(const char *path)
{
    struct stat info {
    };
    // A missing file or one within SESSION_LOG_ROTATE_BYTES is left alone; rename replaces any
    // earlier ".1", so only one older log is kept.
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= SESSION_LOG_ROTATE_BYTES)
        return;
    // Two more bytes for the ".1" suffix.
    char older[SESSION_LOG_PATH_LENGTH + 2];
    if (orim::format_text(older, "%s.1", path))
        (void)rename(path, older);
}

// Opens `folder`/orim_ui.log for appending; the errno of the failure otherwise.
int open_in(const char *folder, int *error)
{
    char path[SESSION_LOG_PATH_LENGTH];
    if (!orim::format_text(path, "%s/%s", folder, SESSION_LOG_NAME)) {
        *error = ENAMETOOLONG;
        return -1;
    }
    // Only the last folder is created; an existing one is fine.
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        *error = errno;
        return -1;
    }
    // Rotation comes before open, so the descriptor refers to the fresh file and not to the moved
    // one.
    rotate_if_large(path);
    // O_NOFOLLOW refuses a symbolic link in the log's place, and O_CLOEXEC keeps the descriptor
    // out of the programs the installer executes.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    struct stat info {
    };
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = EINVAL; // a device or a pipe in its place is no log
        close(fd);
        return -1;
    }
    // Recorded only here, after every check passed, so a failed attempt leaves the earlier values.
    orim::copy_text(gLogFolder, folder);
    orim::copy_text(gLogPath, path);
    return fd;
}

void write_all(int fd, const char *text, size_t length)
{
    // Loops over partial writes and retries a write interrupted by a signal before any byte went
    // out.
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // a full disk loses the line, never the session
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// Decimal digits of `value` into `out`; returns the count. Signal safe.
size_t put_number(long value, char *out, size_t width)
{
    char digits[24];
    size_t count = 0;
    bool negative = value < 0;
    // Negating in unsigned arithmetic keeps LONG_MIN representable.
    unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : value;
    // Digits are gathered least significant first, then padded with zeros to `width` and reversed
    // into `out`: 7 with width 2 gives "07", -5 with width 2 gives "-05". No terminator is
    // written.
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0 && count < sizeof digits);
    while (count < width && count < sizeof digits)
        digits[count++] = '0';
    size_t used = 0;
    if (negative)
        out[used++] = '-';
    while (count > 0)
        out[used++] = digits[--count];
    return used;
}

void note_exit_signal(int signal)
{
    // The interrupted code must see the errno it had before the handler ran.
    int saved = errno;
    if (gLogFd >= 0) {
        char line[96];
        char stamp[SESSION_LOG_STAMP_LENGTH];
        session_log_stamp(time(nullptr), stamp);
        size_t used = 0;
        // The stamp is copied without its terminator; the line is the stamp, the fixed text, the
        // signal number and a newline.
        memcpy(line, stamp, SESSION_LOG_STAMP_LENGTH - 1);
        used += SESSION_LOG_STAMP_LENGTH - 1;
        const char *text = " end: session ended by signal ";
        memcpy(line + used, text, strlen(text));
        used += strlen(text);
        used += put_number(signal, line + used, 1);
        line[used++] = '\n';
        // The line is skipped when an end was already logged, but the session is marked ended in
        // every case.
        if (!gEnded)
            write_all(gLogFd, line, used);
        gEnded = true;
    }
    for (int i = 0; i < EXIT_SIGNAL_COUNT; ++i) {
        if (EXIT_SIGNALS[i] != signal)
            continue;
        const struct sigaction &before = gWrappedExit[i];
        // A one-argument handler installed before is called directly; SIG_DFL, SIG_IGN or a
        // three-argument handler leads to the default action instead.
        if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
            (before.sa_flags & SA_SIGINFO) == 0) {
            before.sa_handler(signal);
            break;
        }
        // No handler of the installer's own: the signal ends the process as usual.
        struct sigaction usual = {};
        usual.sa_handler = SIG_DFL;
        sigemptyset(&usual.sa_mask);
        (void)sigaction(signal, &usual, nullptr);
        (void)raise(signal);
        break;
    }
    errno = saved;
}

} // namespace

bool session_log_open(const char *logsFolder)
{
    // An earlier log is closed first, so only one descriptor is ever held.
    session_log_close();
    gNotice[0] = '\0';
    int error = 0;
    // The path is printed at the end and read from elsewhere: make it whole.
    char folder[SESSION_LOG_PATH_LENGTH];
    char cwd[SESSION_LOG_PATH_LENGTH];
    // A relative folder is joined to the working directory; if getcwd fails it is used as given.
    if (logsFolder[0] != '/' && getcwd(cwd, sizeof cwd) != nullptr)
        orim::format_text(folder, "%s/%s", cwd, logsFolder);
    else
        orim::copy_text(folder, logsFolder);
    gLogFd = open_in(folder, &error);
    if (gLogFd >= 0)
        return true;
    int firstError = error;
    const char *tmp = getenv("TMPDIR");
    // TMPDIR counts only when it is absolute; /tmp is always tried last.
    const char *fallbacks[] = {tmp != nullptr && tmp[0] == '/' ? tmp : nullptr, "/tmp"};
    for (const char *fallback : fallbacks) {
        if (fallback == nullptr)
            continue;
        gLogFd = open_in(fallback, &error);
        if (gLogFd >= 0) {
            // Short enough for the message line; the reason goes into the log.
            orim::format_text(gNotice, "Cannot write %s/; log in %s", logsFolder, gLogPath);
            // The reason for the move becomes the fallback log's first line from this session.
            session_log_event("note: cannot write %s/%s (%s)", folder, SESSION_LOG_NAME,
                              strerror(firstError));
            return true;
        }
    }
    // With every folder failing, gLogFd stays -1 and every later line is dropped.
    orim::format_text(gNotice, "Cannot write %s/%s (%s); no session log.", logsFolder,
                      SESSION_LOG_NAME, strerror(firstError));
    return false;
}

void session_log_close()
{
    // Emptying the path also stops session_log_print_path from printing anything.
    if (gLogFd >= 0)
        close(gLogFd);
    gLogFd = -1;
    gLogFolder[0] = '\0';
    gLogPath[0] = '\0';
}

const char *session_log_folder()
{
    return gLogFolder;
}

const char *session_log_path()
{
    return gLogPath;
}

const char *session_log_notice()
{
    return gNotice;
}

namespace
{

__attribute__((format(printf, 2, 0))) void log_line(const char *prefix, const char *format,
                                                    va_list arguments)
{
    if (gLogFd < 0)
        return;
    char line[SESSION_LOG_LINE_LENGTH];
    char stamp[SESSION_LOG_STAMP_LENGTH];
    session_log_stamp(time(nullptr), stamp);
    // The stamp and prefix come first; only the formatted text after them is filtered below.
    orim::format_text(line, "%s %s", stamp, prefix);
    size_t used = strlen(line);
    (void)orim::vformat_text(line + used, sizeof line - used - 1, format, arguments);
    for (char *c = line + used; *c != '\0'; ++c) {
        // Control characters and DEL become '?', so a message such as "a\nb" stays one record as
        // "a?b".
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            *c = '?';
    }
    used = strlen(line);
    line[used++] = '\n';
    write_all(gLogFd, line, used);
}

// Runs from exit with its status: logs an end line unless one exists, then prints where the log
// is.
void end_at_exit(int status, void *unused)
{
    (void)unused;
    if (!gEnded)
        session_log_end("the installer left with status %d", status);
    session_log_print_path();
}

} // namespace

void session_log_event(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    log_line("", format, arguments);
    va_end(arguments);
}

void session_log_end(const char *format, ...)
{
    if (gEnded)
        return;
    // Marked before writing, and whether or not a log is open.
    gEnded = true;
    va_list arguments;
    va_start(arguments, format);
    log_line("end: ", format, arguments);
    va_end(arguments);
}

void session_log_print_path()
{
    if (gPathPrinted || gLogPath[0] == '\0')
        return;
    gPathPrinted = true;
    printf("Session log: %s\n", gLogPath);
    // Flushed at once, since this may run while the process exits.
    fflush(stdout);
}

void session_log_end_at_exit()
{
    // A failed registration leaves gExitWatched false, so a later call tries again.
    if (!gExitWatched && on_exit(end_at_exit, nullptr) == 0)
        gExitWatched = true;
}

void session_log_run(const SessionRun &run)
{
    // Indexed by SessionRunMode's integer value, so the order here must match that enum.
    static const char *const modes[] = {"visible", "quiet", "with the progress bar"};
    char words[SESSION_LOG_LINE_LENGTH / 2];
    char end[64];
    bool whole = session_log_quote_words(run.argv, words, sizeof words);
    session_log_run_end(run.started, run.status, run.interrupted, end, sizeof end);
    // " ..." marks an argument list cut short; a null errorsTo is logged as "the terminal".
    session_log_event("run (%s): %s%s; %s; %ld ms; standard error to %s",
                      modes[static_cast<int>(run.mode)], words, whole ? "" : " ...", end,
                      run.milliseconds, run.errorsTo != nullptr ? run.errorsTo : "the terminal");
}

void session_log_shell(const char *command, int waitStatus, long milliseconds, const char *errorsTo)
{
    const char *argv[] = {"sh", "-c", command, nullptr};
    int status = -1;
    // A wait status of -1 stays -1 and is logged as "not waited for"; exit code 2 logs "exit 2",
    // and a kill by signal 9 becomes 137 and logs "signal 9".
    if (waitStatus != -1 && WIFEXITED(waitStatus))
        status = WEXITSTATUS(waitStatus);
    else if (waitStatus != -1 && WIFSIGNALED(waitStatus))
        status = 128 + WTERMSIG(waitStatus);
    session_log_run({argv, SessionRunMode::Quiet, true, status, false, milliseconds, errorsTo});
}

long session_log_clock_ms()
{
    struct timespec now {
    };
    // A failed clock reads as 0, so a duration from two failed reads is 0 ms.
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<long>(now.tv_sec) * 1000L + now.tv_nsec / 1000000L;
}

void session_log_watch_exit_signals()
{
    struct sigaction note = {};
    note.sa_handler = note_exit_signal;
    sigemptyset(&note.sa_mask);
    for (int signal : EXIT_SIGNALS)
        sigaddset(&note.sa_mask, signal);
    for (int i = 0; i < EXIT_SIGNAL_COUNT; ++i) {
        struct sigaction &before = gWrappedExit[i];
        if (sigaction(EXIT_SIGNALS[i], nullptr, &before) != 0) {
            perror("sigaction");
            continue;
        }
        // Ignored signals stay ignored, and a signal already wrapped is not wrapped again, so a
        // second call cannot make the handler call itself.
        if (before.sa_handler == SIG_IGN || before.sa_handler == note_exit_signal)
            continue;
        // The wrapper calls the handler before it with the same blocked set.
        note.sa_mask = before.sa_mask;
        for (int signal : EXIT_SIGNALS)
            sigaddset(&note.sa_mask, signal);
        if (sigaction(EXIT_SIGNALS[i], &note, nullptr) != 0)
            perror("sigaction");
    }
}

void session_log_stamp(time_t seconds, char (&out)[SESSION_LOG_STAMP_LENGTH])
{
    // Days to a civil date (proleptic Gregorian), without the C library, so a
    // signal handler may call it.
    long long total = seconds;
    long long days = total / 86400;
    long long rest = total % 86400;
    // Negative seconds borrow a day: -1 gives 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Shifts day zero from 1970-01-01 to 0000-03-01; years then start in March and end with
    // February, hence the year step for months 1 and 2. Seconds 0 trace to era 4, year of era 369,
    // day of year 306, month index 10: 1970-01-01T00:00:00Z.
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long dayOfEra = days - era * 146097;
    long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    long long year = yearOfEra + era * 400;
    long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    long long monthIndex = (5 * dayOfYear + 2) / 153;
    long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    if (month <= 2)
        ++year;
    // A year outside 0 to 9999 is printed as 0000, so the stamp keeps its fixed length.
    if (year < 0 || year > 9999)
        year = 0;
    char *cursor = out;
    cursor += put_number(static_cast<long>(year), cursor, 4);
    *cursor++ = '-';
    cursor += put_number(static_cast<long>(month), cursor, 2);
    *cursor++ = '-';
    cursor += put_number(static_cast<long>(day), cursor, 2);
    *cursor++ = 'T';
    cursor += put_number(static_cast<long>(rest / 3600), cursor, 2);
    *cursor++ = ':';
    cursor += put_number(static_cast<long>(rest / 60 % 60), cursor, 2);
    *cursor++ = ':';
    cursor += put_number(static_cast<long>(rest % 60), cursor, 2);
    *cursor++ = 'Z';
    *cursor = '\0';
}

bool session_log_quote_words(const char *const *argv, char *out, size_t size)
{
    if (out == nullptr || size == 0)
        return false;
    out[0] = '\0';
    bool whole = true;
    for (int i = 0; argv != nullptr && argv[i] != nullptr; ++i) {
        if (i > 0)
            whole = orim::append_text(out, size, " ") && whole;
        // An empty word is quoted too, so it still shows as a word.
        if (!needs_shell_quoting(argv[i]) && argv[i][0] != '\0') {
            whole = orim::append_text(out, size, argv[i]) && whole;
            continue;
        }
        // Every byte may become four: '\''; and the two outer quotes.
        char quoted[4 * SESSION_LOG_PATH_LENGTH + 3];
        if (!quote_for_shell(argv[i], quoted, sizeof quoted)) {
            // A word too long to quote stands as "'...'" and marks the list as cut.
            orim::append_text(out, size, "'...'");
            whole = false;
            continue;
        }
        whole = orim::append_text(out, size, quoted) && whole;
    }
    return whole;
}

void session_log_run_end(bool started, int status, bool interrupted, char *out, size_t size)
{
    if (!started)
        orim::copy_text(out, size, "not started");
    else if (status < 0)
        orim::copy_text(out, size, "not waited for");
    else if (interrupted && status != 0)
        orim::format_text(out, size, "interrupted by the user (status %d)", status);
    else if (status > 128)
        orim::format_text(out, size, "signal %d", status - 128);
    else
        orim::format_text(out, size, "exit %d", status);
}

void session_log_note_screen(bool onScreen)
{
    // Only stored here, for session_log_on_screen to report.
    gOnScreen = onScreen;
}

bool session_log_on_screen()
{
    return gOnScreen;
}
