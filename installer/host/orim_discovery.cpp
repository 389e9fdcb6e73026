// Installed-stack discovery: one find over the target, the version order of what
// it printed, and the package tools' view of the core package.
#include "host/orim_discovery.h"

#include "common/bounded_copy.h"
#include "host/install_path.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The search's words after the root. The name test and the three exclusions keep
// the copies inside an unpacked installer payload out of the list.
const char *const FIND_DEPTH_OPTION = "-maxdepth";
const char *const FIND_DEPTH_VALUE = "4";
const char *const FIND_TAIL_WORDS[] = {
    "-type",
    "d",
    "-regex",
    ".*/orim/core-[^/]*$",
    "!",
    "-path",
    "*/orim-installer/component-orim/*",
    "!",
    "-path",
    "*/component-orim/base/*/orim/core-*",
    "!",
    "-path",
    "*/component-orim/gfx*/*/orim/core-*",
    "-print",
};
constexpr int FIND_TAIL_COUNT = sizeof(FIND_TAIL_WORDS) / sizeof(FIND_TAIL_WORDS[0]);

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

// Runs the search with the root as one argument; standard error goes nowhere.
// The read end of its output, or -1 with `child` untouched.
int spawn_find(const char *root, pid_t *child)
{
    const char *words[FIND_TAIL_COUNT + 5];
    int used = 0;
    words[used++] = "find";
    words[used++] = root;
    words[used++] = FIND_DEPTH_OPTION;
    words[used++] = FIND_DEPTH_VALUE;
    for (const char *word : FIND_TAIL_WORDS)
        words[used++] = word;
    words[used] = nullptr;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        close(fds[0]);
        close(fds[1]);
        errno = saved;
        return -1;
    }
    if (pid == 0) {
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (dup2(fds[1], STDOUT_FILENO) < 0 || quiet < 0 || dup2(quiet, STDERR_FILENO) < 0)
            _exit(127);
        execvp("find", const_cast<char *const *>(words));
        _exit(127);
    }
    close(fds[1]);
    *child = pid;
    return fds[0];
}

// Reads the search's lines from `fd` into `lines` (FOUND_PATH_MAX entries); a
// line that would not fit an entry whole is skipped, since a cut path names
// another folder. Reads interrupted by a signal (a terminal resize reaches this
// child too) are retried: giving up there would turn a slow search into an
// empty one. The count of lines stored, or -1 when a read failed.
int read_found_lines(int fd, char (*lines)[FOUND_PATH_LENGTH])
{
    int stored = 0;
    char line[FOUND_PATH_LENGTH];
    size_t used = 0;
    bool tooLong = false;
    char chunk[4096];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] != '\n') {
                if (used + 1 < sizeof line)
                    line[used++] = chunk[i];
                else
                    tooLong = true;
                continue;
            }
            line[used] = '\0';
            bool keep = !tooLong;
            used = 0;
            tooLong = false;
            if (!keep)
                continue;
            if (stored == FOUND_PATH_MAX) {
                fputs(TOO_MANY_PATHS_WARNING, stderr);
                return stored;
            }
            orim::copy_text(lines[stored], line);
            ++stored;
        }
    }
    // The last line may come without its line end.
    if (used > 0 && !tooLong) {
        line[used] = '\0';
        if (stored == FOUND_PATH_MAX) {
            fputs(TOO_MANY_PATHS_WARNING, stderr);
            return stored;
        }
        orim::copy_text(lines[stored], line);
        ++stored;
    }
    return stored;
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

int find_orim_installed(const char *startPath, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                        int *count)
{
    if (count == nullptr)
        return -1;
    *count = 0;
    if (foundPaths == nullptr || !validate_install_path(startPath))
        return -1;

    // A root beginning with "-" would be read by find as part of its expression.
    char root[ORIM_SEARCH_ROOT_LENGTH + 2];
    const char *lead = startPath[0] == '-' ? "./" : "";
    const char *source = strcmp(startPath, "/") == 0 ? "/opt" : startPath;
    if (strlen(source) >= ORIM_SEARCH_ROOT_LENGTH || !orim::format_text(root, "%s%s", lead, source))
        return -1;

    pid_t child = -1;
    int readEnd = spawn_find(root, &child);
    if (readEnd < 0) {
        perror("find");
        return ORIM_FIND_FAILED;
    }

    auto *lines =
        static_cast<char(*)[FOUND_PATH_LENGTH]>(calloc(FOUND_PATH_MAX, FOUND_PATH_LENGTH));
    int stored = lines != nullptr ? read_found_lines(readEnd, lines) : -1;
    // Closing first: a find still writing after the 51st line gets a broken pipe
    // instead of blocking the wait below.
    close(readEnd);
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (lines == nullptr) {
        perror("calloc");
        return ORIM_FIND_FAILED;
    }
    if (stored < 0 || ended < 0) {
        perror(stored < 0 ? "read" : "waitpid");
        free(lines);
        return ORIM_FIND_FAILED;
    }
    // Cut short after the 51st line, find ends on the broken pipe: that is not a failure.
    bool cutShort = stored == FOUND_PATH_MAX && WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE;
    if (!cutShort && !search_ran_whole(status)) {
        fputs("find: the search did not run to its end\n", stderr);
        free(lines);
        return ORIM_FIND_FAILED;
    }
    *count = stored;
    if (stored == 0) {
        free(lines);
        return -1;
    }

    const char *order[FOUND_PATH_MAX];
    for (int i = 0; i < stored; ++i)
        order[i] = lines[i];
    qsort(order, static_cast<size_t>(stored), sizeof(order[0]), compare_versions);
    for (int i = 0; i < stored; ++i)
        orim::copy_text(foundPaths[i], FOUND_PATH_LENGTH, order[i]);
    free(lines);
    return 0;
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
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr) {
        perror("popen failed");
        return -1;
    }
    char line[ORIM_PACKAGE_LISTING_LENGTH];
    while (fgets(line, sizeof(line), pipe) != nullptr)
        (void)orim::append_text(output, size, line);
    int status = pclose(pipe);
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
    int status = system(command);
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
