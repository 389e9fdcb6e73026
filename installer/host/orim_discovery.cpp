// Installed-stack discovery: one find over the target, the version order of what
// it printed, and the package tools' view of the core package.
#include "host/orim_discovery.h"

#include "common/bounded_copy.h"
#include "host/install_path.h"
#include "host/orim_status.h"
#include "host/run_command.h"
#include "host/session_log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The search's words after the root: exactly the walk of a bare
// `find ROOT -maxdepth 4 -type d`, every folder printed. Which of them are
// copies is told here (is_copy_path) by the tests find's own expression made
// (a regular expression, then three path patterns): in find they ran on every
// entry, even behind the type test, since find puts tests of the name first.
const char *const FIND_WORDS_AFTER_ROOT[] = {"-maxdepth", "4", "-type", "d", "-print"};
constexpr int FIND_WORD_COUNT = sizeof(FIND_WORDS_AFTER_ROOT) / sizeof(FIND_WORDS_AFTER_ROOT[0]);

// A line longer than a table entry keeps its end, where the copy's shape shows.
constexpr size_t KEPT_TAIL = FOUND_PATH_LENGTH / 2;

// In a UTF-8 locale find's patterns do not match a path holding a byte that is
// no character there; whatever find is asked, it answers in the C locale.
const char *const FIND_LOCALE = "LC_ALL=C";
const char *const DEFAULT_SEARCH_PATH = "/bin:/usr/bin";

const char *const TOO_MANY_PATHS_WARNING =
    "Warning: Maximum number of paths reached. Some paths may not be stored.\n";

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at `*cursor` (not beyond `end`), clamping at
// INT_MAX. False when there is no digit; `overflowed` tells a clamp.
bool read_number(const char **cursor, const char *end, int *value, bool *overflowed)
{
    const char *p = *cursor;
    if (p >= end || !is_digit(*p))
        return false;
    long long number = 0;
    bool clamped = false;
    for (; p < end && is_digit(*p); ++p) {
        if (number > INT_MAX / 10) {
            clamped = true;
            continue;
        }
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) {
            number = INT_MAX;
            clamped = true;
        }
    }
    *value = static_cast<int>(clamped ? INT_MAX : number);
    if (overflowed != nullptr)
        *overflowed = *overflowed || clamped;
    *cursor = p;
    return true;
}

// Reads up to `wanted` numbers separated by single dots, the way a "%d.%d.%d"
// scan would; numbers not read stay as they were. Returns how many were read.
int read_dotted_numbers(const char *text, const char *end, int numbers[], int wanted,
                        bool *overflowed)
{
    const char *cursor = text;
    int read = 0;
    while (read < wanted) {
        if (read > 0) {
            if (cursor >= end || *cursor != '.')
                break;
            ++cursor;
        }
        if (!read_number(&cursor, end, &numbers[read], overflowed))
            break;
        ++read;
    }
    return read;
}

// Major and minor of a version text; false when it does not begin with a digit.
bool read_major_minor(const char *text, int *major, int *minor)
{
    if (text == nullptr || !is_digit(text[0]))
        return false;
    int numbers[2] = {0, 0};
    (void)read_dotted_numbers(text, text + strlen(text), numbers, 2, nullptr);
    *major = numbers[0];
    *minor = numbers[1];
    return true;
}

// The last component of `path`, trailing slashes ignored: [*start, *end).
void last_component(const char *path, const char **start, const char **end)
{
    const char *stop = path + strlen(path);
    while (stop > path + 1 && stop[-1] == '/')
        --stop;
    const char *begin = stop;
    while (begin > path && begin[-1] != '/')
        --begin;
    *start = begin;
    *end = stop;
}

// First occurrence of the five-character `prefix` inside [start, end).
const char *find_prefix(const char *start, const char *end, const char *prefix)
{
    size_t length = strlen(prefix);
    for (const char *p = start; p + length <= end; ++p) {
        if (memcmp(p, prefix, length) == 0)
            return p;
    }
    return nullptr;
}

int compare_numbers(int first, int second)
{
    return (first > second) - (first < second);
}

// The first executable "find" on PATH, as execvp would choose it. False when
// there is none.
bool locate_find(char (&program)[FOUND_PATH_LENGTH])
{
    const char *path = getenv("PATH");
    if (path == nullptr)
        path = DEFAULT_SEARCH_PATH;
    const char *start = path;
    for (;;) {
        const char *end = strchr(start, ':');
        size_t length = end != nullptr ? static_cast<size_t>(end - start) : strlen(start);
        char folder[FOUND_PATH_LENGTH];
        // An empty entry means the working folder.
        bool fits =
            length == 0 ? orim::copy_text(folder, ".") : orim::copy_text_n(folder, start, length);
        struct stat info;
        if (fits && orim::format_text(program, "%s/find", folder) && stat(program, &info) == 0 &&
            S_ISREG(info.st_mode) && access(program, X_OK) == 0)
            return true;
        if (end == nullptr)
            return false;
        start = end + 1;
    }
}

// The environment of the installer with LC_ALL=C in place of any LC_ALL: a
// heap array the caller frees (the strings are the environment's own). Null
// when there is no memory.
char **search_environment()
{
    size_t count = 0;
    while (environ[count] != nullptr)
        ++count;
    auto **list = static_cast<char **>(calloc(count + 2, sizeof(char *)));
    if (list == nullptr)
        return nullptr;
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (strncmp(environ[i], "LC_ALL=", 7) != 0)
            list[used++] = environ[i];
    }
    list[used++] = const_cast<char *>(FIND_LOCALE);
    list[used] = nullptr;
    return list;
}

constexpr int FIND_VECTOR_SLOTS = FIND_WORD_COUNT + 4;

// find's argument vector for `root`, closed by a null.
void find_vector(const char *root, const char *(&words)[FIND_VECTOR_SLOTS])
{
    int used = 0;
    words[used++] = "find";
    // A symbolic link given as the root is followed (an /opt on another disk);
    // links below it are not, so the search never leaves the target's tree.
    words[used++] = "-H";
    words[used++] = root;
    for (const char *word : FIND_WORDS_AFTER_ROOT)
        words[used++] = word;
    words[used] = nullptr;
}

// Runs the search with the root as one argument, its standard error on
// `errorFd` (nowhere when negative). The read end of its output, or -1 with
// `child` untouched and `missing` telling whether there was no find at all.
int spawn_find(const char *root, int errorFd, pid_t *child, bool *missing)
{
    *missing = false;
    char program[FOUND_PATH_LENGTH];
    if (!locate_find(program)) {
        *missing = true;
        return -1;
    }
    const char *words[FIND_VECTOR_SLOTS];
    find_vector(root, words);

    char **environment = search_environment();
    if (environment == nullptr)
        return -1;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        free(environment);
        return -1;
    }
    // posix_spawn does not copy this process's memory, as fork would: the
    // search costs little more than find's own run.
    posix_spawn_file_actions_t actions;
    bool ready = posix_spawn_file_actions_init(&actions) == 0;
    if (ready) {
        ready = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                 0) == 0 &&
                posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO) == 0 &&
                (errorFd >= 0 ? posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO)
                              : posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                                                 "/dev/null", O_WRONLY, 0)) == 0;
    }
    pid_t pid = -1;
    int spawned = ready ? posix_spawn(&pid, program, &actions, nullptr,
                                      const_cast<char *const *>(words), environment)
                        : ENOMEM;
    if (ready)
        posix_spawn_file_actions_destroy(&actions);
    free(environment);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        errno = spawned;
        return -1;
    }
    *child = pid;
    return fds[0];
}

// The search child shares the session log with the installer (it was open
// before the fork, in append mode), so find's run has its own line there.
void log_find_run(const char *root, int errorFd, bool waited, int status, long milliseconds)
{
    const char *words[FIND_VECTOR_SLOTS];
    find_vector(root, words);
    session_log_run({words,
                     session_log_on_screen() ? SessionRunMode::ProgressBar : SessionRunMode::Quiet,
                     true, waited ? command_exit_status(status) : -1, false, milliseconds,
                     errorFd >= 0 ? ORIM_SEARCH_ERRORS_FILE : "/dev/null"});
}

// The shape of a copy, as find's expression '.*/orim/core-[^/]*$' asked for it:
// the last component begins with "core-" and the one before it is "orim".
bool has_copy_shape(const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == nullptr || strncmp(slash + 1, "core-", 5) != 0)
        return false;
    return slash - path >= 5 && memcmp(slash - 5, "/orim", 5) == 0;
}

// The byte-wise meaning of find's patterns, whose "*" matches any text, "/"
// included: `first` appears, then (when given) `second` somewhere after it.
// The earliest `first` leaves the most room, so it is the one to try.
bool appears_in_order(const char *path, const char *first, size_t gap, const char *second)
{
    const char *hit = strstr(path, first);
    if (hit == nullptr)
        return false;
    if (second == nullptr)
        return true;
    const char *after = hit + strlen(first);
    if (gap > 0) {
        // "gfx*/*": a "/" somewhere after "gfx", and the rest after that slash.
        after = strchr(after, '/');
        if (after == nullptr)
            return false;
        ++after;
    }
    return strstr(after, second) != nullptr;
}

// A copy the status check reports: the copy shape, and not inside the
// installer's own unpacked payload, as the patterns
// "*/orim-installer/component-orim/*", "*/component-orim/base/*/orim/core-*"
// and "*/component-orim/gfx*/*/orim/core-*" said.
bool is_copy_path(const char *path)
{
    return has_copy_shape(path) &&
           !appears_in_order(path, "/orim-installer/component-orim/", 0, nullptr) &&
           !appears_in_order(path, "/component-orim/base/", 0, "/orim/core-") &&
           !appears_in_order(path, "/component-orim/gfx", 1, "/orim/core-");
}

// Which copies the table keeps when there are more than it holds: copies of the
// stack's version first, those in the default location (where the package
// manager puts its copy) before the others; then the rest.
int keep_rank(const char *path, const char *stackVersion)
{
    if (stackVersion == nullptr || !is_same_stack_version(path, stackVersion))
        return 2;
    return is_loc_opt_orim(path) == 1 ? 0 : 1;
}

// The copies a search keeps, at most FOUND_PATH_MAX, in the order they came.
struct KeptCopies {
    char (*lines)[FOUND_PATH_LENGTH];
    int rank[FOUND_PATH_MAX];
    int kept;
    int seen; // every line, kept or not
};

// True when a copy of `rank` at `path` matters less than one of `otherRank` at
// `other`: a higher rank, or the same rank and a newer version.
bool matters_less(int rank, const char *path, int otherRank, const char *other)
{
    if (rank != otherRank)
        return rank > otherRank;
    return compare_versions(&path, &other) > 0;
}

// Offers one line of find's output to the table; when the table is full, the
// line takes the place of the kept copy that matters least, if it matters more.
void offer_copy(KeptCopies *copies, const char *line, const char *stackVersion)
{
    ++copies->seen;
    int rank = keep_rank(line, stackVersion);
    if (copies->kept < FOUND_PATH_MAX) {
        orim::copy_text(copies->lines[copies->kept], line);
        copies->rank[copies->kept] = rank;
        ++copies->kept;
        return;
    }
    int least = 0;
    for (int i = 1; i < copies->kept; ++i) {
        if (matters_less(copies->rank[i], copies->lines[i], copies->rank[least],
                         copies->lines[least]))
            least = i;
    }
    if (!matters_less(copies->rank[least], copies->lines[least], rank, line))
        return;
    orim::copy_text(copies->lines[least], line);
    copies->rank[least] = rank;
}

// Reads the folders find prints from `fd` and offers the copies among them to
// `copies`. A copy whose path would not fit an entry whole is counted but not
// kept, since a cut path names another folder. Reads interrupted by a signal (a
// terminal resize reaches this child too) are retried: giving up there would
// turn a slow search into an empty one. False when a read failed.
bool read_found_lines(int fd, KeptCopies *copies, const char *stackVersion)
{
    char line[FOUND_PATH_LENGTH];
    size_t used = 0;
    bool tooLong = false;
    char chunk[8192];
    auto line_done = [&] {
        line[used] = '\0';
        if (tooLong) {
            if (has_copy_shape(line))
                ++copies->seen;
        } else if (used > 0 && is_copy_path(line)) {
            offer_copy(copies, line, stackVersion);
        }
        used = 0;
        tooLong = false;
    };
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                line_done();
                continue;
            }
            if (used + 1 >= sizeof line) {
                memmove(line, line + used - KEPT_TAIL, KEPT_TAIL);
                used = KEPT_TAIL;
                tooLong = true;
            }
            line[used++] = chunk[i];
        }
    }
    // The last line may come without its line end.
    if (used > 0)
        line_done();
    return true;
}

// A find that never ran (not found, not executable) or was killed did not
// search the whole target; one that ended with an error status did, and only
// some folders could not be read.
bool search_ran_whole(int status)
{
    if (WIFSIGNALED(status))
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) != 126 && WEXITSTATUS(status) != 127;
}

} // namespace

int find_orim_copies(const char *startPath, const char *stackVersion, int errorFd,
                     char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH], OrimCopyCount *count)
{
    if (count == nullptr)
        return -1;
    *count = {0, 0};
    if (foundPaths == nullptr || !validate_install_path(startPath))
        return -1;

    // A root beginning with "-" would be read by find as part of its expression.
    char root[ORIM_SEARCH_ROOT_LENGTH + 2];
    const char *lead = startPath[0] == '-' ? "./" : "";
    const char *source = strcmp(startPath, "/") == 0 ? "/opt" : startPath;
    if (strlen(source) >= ORIM_SEARCH_ROOT_LENGTH || !orim::format_text(root, "%s%s", lead, source))
        return -1;

    pid_t child = -1;
    bool missing = false;
    long started = session_log_clock_ms();
    int readEnd = spawn_find(root, errorFd, &child, &missing);
    if (readEnd < 0) {
        if (missing) {
            fputs("find: no such program on PATH\n", stderr);
            return ORIM_FIND_MISSING;
        }
        perror("find");
        return ORIM_FIND_FAILED;
    }

    KeptCopies copies{};
    copies.lines =
        static_cast<char(*)[FOUND_PATH_LENGTH]>(calloc(FOUND_PATH_MAX, FOUND_PATH_LENGTH));
    bool readWhole = copies.lines != nullptr && read_found_lines(readEnd, &copies, stackVersion);
    close(readEnd);
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    log_find_run(root, errorFd, ended == child, status, session_log_clock_ms() - started);
    if (copies.lines == nullptr) {
        perror("calloc");
        return ORIM_FIND_FAILED;
    }
    if (!readWhole || ended < 0) {
        perror(!readWhole ? "read" : "waitpid");
        free(copies.lines);
        return ORIM_FIND_FAILED;
    }
    if (!search_ran_whole(status)) {
        fputs("find: the search did not run to its end\n", stderr);
        free(copies.lines);
        return ORIM_FIND_FAILED;
    }
    *count = {copies.kept, copies.seen};
    if (copies.seen > copies.kept)
        fputs(TOO_MANY_PATHS_WARNING, stderr);
    if (copies.kept == 0) {
        free(copies.lines);
        return -1;
    }

    const char *order[FOUND_PATH_MAX];
    for (int i = 0; i < copies.kept; ++i)
        order[i] = copies.lines[i];
    qsort(order, static_cast<size_t>(copies.kept), sizeof(order[0]), compare_versions);
    for (int i = 0; i < copies.kept; ++i)
        orim::copy_text(foundPaths[i], FOUND_PATH_LENGTH, order[i]);
    free(copies.lines);
    return 0;
}

int find_orim_installed(const char *startPath, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                        int *count)
{
    if (count == nullptr)
        return -1;
    OrimCopyCount copies{};
    int result = find_orim_copies(startPath, nullptr, -1, foundPaths, &copies);
    *count = copies.listed;
    return result;
}

int compare_versions(const void *first, const void *second)
{
    const char *paths[2] = {*static_cast<const char *const *>(first),
                            *static_cast<const char *const *>(second)};
    char versions[2][ORIM_VERSION_TEXT_LENGTH];
    bool extracted[2];
    for (int i = 0; i < 2; ++i) {
        const char *path = paths[i] != nullptr ? paths[i] : "";
        const char *slash = strrchr(path, '/');
        const char *component = slash != nullptr ? slash + 1 : path;
        extracted[i] = extract_version(component, versions[i], sizeof(versions[i])) == 0;
    }
    if (!extracted[0] || !extracted[1])
        return strcmp(versions[0], versions[1]);

    int numbers[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int i = 0; i < 2; ++i)
        (void)read_dotted_numbers(versions[i], versions[i] + strlen(versions[i]), numbers[i], 3,
                                  nullptr);
    for (int part = 0; part < 3; ++part) {
        int order = compare_numbers(numbers[0][part], numbers[1][part]);
        if (order != 0)
            return order;
    }
    return 0;
}

bool is_same_stack_version(const char *path, const char *stackVersion)
{
    if (path == nullptr || stackVersion == nullptr)
        return false;
    const char *slash = strrchr(path, '/');
    const char *component = slash != nullptr ? slash + 1 : path;
    char copyVersion[ORIM_VERSION_TEXT_LENGTH];
    if (extract_version(component, copyVersion, sizeof(copyVersion)) != 0)
        return false;
    int copyMajor, copyMinor, stackMajor, stackMinor;
    if (!read_major_minor(copyVersion, &copyMajor, &copyMinor) ||
        !read_major_minor(stackVersion, &stackMajor, &stackMinor))
        return false;
    return copyMajor == stackMajor && copyMinor == stackMinor;
}

int extract_version(const char *path, char *version, size_t size)
{
    if (version != nullptr && size > 0)
        version[0] = '\0';
    if (path == nullptr || version == nullptr || size == 0)
        return -1;
    const char *core = strstr(path, "core-");
    if (core == nullptr)
        return -1;
    const char *start = core + 5;
    size_t length = 0;
    while (is_digit(start[length]) || start[length] == '.')
        ++length;
    if (length == 0)
        return -1;
    (void)orim::copy_text_n(version, size, start, length);
    return 0;
}

int get_orim_core_pkg(int family, char *output, size_t size)
{
    if (output == nullptr || size == 0)
        return -1;
    output[0] = '\0';
    const char *command = family == 0 ? "dpkg -l | grep orim-core" : "rpm -q orim-core";
    long started = session_log_clock_ms();
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr) {
        perror("popen failed");
        return -1;
    }
    char line[ORIM_PACKAGE_LISTING_LENGTH];
    while (fgets(line, sizeof(line), pipe) != nullptr)
        (void)orim::append_text(output, size, line);
    int status = pclose(pipe);
    session_log_shell(command, status, session_log_clock_ms() - started,
                      "the installer's standard error");
    if (status == -1) {
        perror("pclose");
        return -1;
    }
    bool succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return succeeded && output[0] != '\0' ? 0 : -1;
}

int is_loc_opt_orim(const char *path)
{
    if (path == nullptr || strncmp(path, "/opt/orim", 9) != 0)
        return 0;
    return path[9] == '-' || path[9] == '/' ? 1 : 0;
}

int is_orim_pkg_installed(int family)
{
    const char *command =
        family == 0 ? "dpkg -l orim-core > /dev/null 2>&1" : "rpm -q orim-core > /dev/null 2>&1";
    long started = session_log_clock_ms();
    int status = system(command);
    session_log_shell(command, status, session_log_clock_ms() - started, "/dev/null");
    if (status == -1) {
        perror("system");
        return 0;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int get_orim_version_str_from_path(const char *path, char *output, size_t size)
{
    if (output != nullptr && size > 0)
        output[0] = '\0';
    if (path == nullptr || output == nullptr || size == 0)
        return -1;
    const char *start;
    const char *end;
    last_component(path, &start, &end);
    const char *prefix = find_prefix(start, end, "orim-");
    if (prefix == nullptr)
        prefix = find_prefix(start, end, "core-");
    if (prefix == nullptr)
        return -1;
    int numbers[3] = {0, 0, 0};
    bool overflowed = false;
    if (read_dotted_numbers(prefix + 5, end, numbers, 3, &overflowed) != 3 || overflowed)
        return -1;
    if (!orim::format_text(output, size, "%d%02d%02d", numbers[0], numbers[1], numbers[2])) {
        output[0] = '\0';
        return -1;
    }
    return 0;
}
