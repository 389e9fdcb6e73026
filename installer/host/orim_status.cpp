// The status check's search child, its message, and the decisions drawn from
// what it found.
#include "host/orim_status.h"

#include "common/bounded_copy.h"
#include "host/orim_discovery.h"
#include "toolkit/progress_bar.h"
#include "toolkit/screen_layout.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

bool write_all(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False when the stream ends or fails before `size` bytes arrived.
bool read_all(int fd, void *buffer, size_t size)
{
    auto *cursor = static_cast<unsigned char *>(buffer);
    while (size > 0) {
        ssize_t got = read(fd, cursor, size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return false;
        cursor += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void clear_found_paths(OrimConfig *config)
{
    memset(config->foundPaths, 0, sizeof(config->foundPaths));
    config->foundPathCount = 0;
}

// The child's side: search, send the message, end with the search's result.
[[noreturn]] void run_search_child(const char *target, int writeEnd)
{
    int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0)
        _exit(ORIM_SEARCH_CHILD_FAILED);
    auto *table =
        static_cast<char(*)[FOUND_PATH_LENGTH]>(calloc(FOUND_PATH_MAX, FOUND_PATH_LENGTH));
    auto *message = static_cast<unsigned char *>(malloc(ORIM_SEARCH_MESSAGE_MAX));
    if (table == nullptr || message == nullptr)
        _exit(ORIM_SEARCH_CHILD_FAILED);
    int count = 0;
    int result = find_orim_installed(target, table, &count);
    if (count < 0 || count > FOUND_PATH_MAX)
        count = 0;
    size_t length = encode_found_paths(table, count, message, ORIM_SEARCH_MESSAGE_MAX);
    if (length == 0 || !write_all(writeEnd, message, length))
        _exit(ORIM_SEARCH_CHILD_FAILED);
    close(writeEnd);
    if (result == 0)
        _exit(0);
    _exit(result == -1 ? ORIM_SEARCH_FOUND_NOTHING : ORIM_SEARCH_CHILD_FAILED);
}

// Major and minor of a version text; false when it does not begin with a digit.
bool read_major_minor(const char *text, int *major, int *minor)
{
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    long values[2] = {0, 0};
    const char *cursor = text;
    for (int part = 0; part < 2; ++part) {
        if (part == 1) {
            if (*cursor != '.')
                break;
            ++cursor;
        }
        if (*cursor < '0' || *cursor > '9')
            break;
        long value = 0;
        for (; *cursor >= '0' && *cursor <= '9'; ++cursor)
            value = value < INT_MAX / 10 ? value * 10 + (*cursor - '0') : INT_MAX;
        values[part] = value;
    }
    *major = static_cast<int>(values[0]);
    *minor = static_cast<int>(values[1]);
    return true;
}

// The version text the package queries are asked about: after "core-" (or else
// "orim-") in the last component, digits, dots and dashes, at most 31 characters.
bool package_version_text(const char *path, char (&version)[ORIM_VERSION_TEXT_LENGTH])
{
    version[0] = '\0';
    const char *slash = strrchr(path, '/');
    const char *component = slash != nullptr ? slash + 1 : path;
    const char *prefix = strstr(component, "core-");
    if (prefix == nullptr)
        prefix = strstr(component, "orim-");
    if (prefix == nullptr)
        return false;
    const char *start = prefix + 5;
    size_t length = 0;
    while (length < ORIM_VERSION_TEXT_LENGTH - 1 &&
           ((start[length] >= '0' && start[length] <= '9') || start[length] == '.' ||
            start[length] == '-'))
        ++length;
    if (length == 0)
        return false;
    (void)orim::copy_text_n(version, start, length);
    return true;
}

bool is_version_character(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// True when `version` stands in `listing` as a whole version, not as part of a
// longer one: 7.0.1 is in "orim-core 7.0.1-1" but not in "orim-core7.0.10".
bool mentions_version(const char *listing, const char *version)
{
    size_t length = strlen(version);
    for (const char *hit = strstr(listing, version); hit != nullptr;
         hit = strstr(hit + 1, version)) {
        bool startsClean = hit == listing || !is_version_character(hit[-1]);
        if (startsClean && !is_version_character(hit[length]))
            return true;
    }
    return false;
}

} // namespace

size_t encode_found_paths(const char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH], int count,
                          unsigned char *message, size_t size)
{
    if (count < 0 || count > FOUND_PATH_MAX || message == nullptr ||
        (count > 0 && foundPaths == nullptr))
        return 0;
    size_t length = ORIM_SEARCH_MESSAGE_HEADER + static_cast<size_t>(count) * FOUND_PATH_LENGTH;
    if (size < length)
        return 0;
    int32_t header = count;
    memcpy(message, &header, sizeof(header));
    for (int i = 0; i < count; ++i)
        memcpy(message + ORIM_SEARCH_MESSAGE_HEADER + static_cast<size_t>(i) * FOUND_PATH_LENGTH,
               foundPaths[i], FOUND_PATH_LENGTH);
    return length;
}

int read_found_paths(int fd, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH], int *count)
{
    if (count == nullptr || foundPaths == nullptr)
        return -1;
    *count = 0;
    int32_t header = 0;
    if (!read_all(fd, &header, sizeof(header)) || header < 0 || header > FOUND_PATH_MAX)
        return -1;
    for (int i = 0; i < header; ++i) {
        if (!read_all(fd, foundPaths[i], FOUND_PATH_LENGTH))
            return -1;
        foundPaths[i][FOUND_PATH_LENGTH - 1] = '\0';
    }
    *count = header;
    return 0;
}

int start_orim_search(const char *target, OrimSearchChild *child)
{
    if (child == nullptr)
        return ORIM_SEARCH_NOT_RUN;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        perror("pipe");
        return ORIM_SEARCH_NOT_RUN;
    }
    // The parent reads only after the child has ended, so the whole message must
    // fit in the pipe; a pipe shrunk by the host's limits would hang both sides.
    (void)fcntl(fds[1], F_SETPIPE_SZ, ORIM_SEARCH_MESSAGE_MAX);
    int capacity = fcntl(fds[1], F_GETPIPE_SZ);
    if (capacity < ORIM_SEARCH_MESSAGE_MAX) {
        fprintf(stderr, "pipe: holds %d bytes, the search result needs %d\n", capacity,
                static_cast<int>(ORIM_SEARCH_MESSAGE_MAX));
        close(fds[0]);
        close(fds[1]);
        return ORIM_SEARCH_NOT_RUN;
    }
    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        close(fds[0]);
        close(fds[1]);
        errno = saved;
        return ORIM_SEARCH_FORK_FAILED;
    }
    if (pid == 0) {
        close(fds[0]);
        run_search_child(target, fds[1]);
    }
    close(fds[1]);
    child->pid = pid;
    child->readFd = fds[0];
    return 0;
}

int finish_orim_search(OrimSearchChild child, OrimSearchWait waitForChild, OrimConfig *config)
{
    int result;
    if (waitForChild != nullptr) {
        result = waitForChild(child.pid);
    } else {
        int status = 0;
        pid_t ended;
        while ((ended = waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
        }
        result = ended < 0 ? -1 : child_result_from_wait_status(status);
    }
    if (result < 0)
        result = ORIM_SEARCH_WAIT_FAILED;
    if (result == 0) {
        int count = 0;
        if (read_found_paths(child.readFd, config->foundPaths, &count) != 0)
            result = ORIM_SEARCH_BAD_MESSAGE;
        config->foundPathCount = count;
    }
    close(child.readFd);
    if (result != 0)
        clear_found_paths(config);
    return result;
}

int find_orim_with_progress(OrimConfig *config, const char *target, OrimSearchWait waitForChild)
{
    if (config == nullptr || config->targetPathValid != 1)
        return ORIM_SEARCH_NOT_RUN;
    clear_found_paths(config);
    OrimSearchChild child{};
    int started = start_orim_search(target, &child);
    if (started != 0)
        return started;
    return finish_orim_search(child, waitForChild, config);
}

int check_target_for_package_install(const char *target, const char *path, int family)
{
    if (target == nullptr || path == nullptr)
        return 0;
    bool defaultTarget = strcmp(target, "/") == 0 || strcmp(target, "/opt") == 0;
    if (!defaultTarget || is_loc_opt_orim(path) != 1)
        return 0;
    char version[ORIM_VERSION_TEXT_LENGTH];
    if (!package_version_text(path, version))
        return 0;

    // The version holds only digits, dots and dashes, so it is safe in the line.
    char command[256];
    bool fits =
        family == 0
            ? orim::format_text(command,
                                "apt list --installed 2>&1 | grep -q -E 'orim-core%s(-gfx|/)' "
                                "&& echo 'found'",
                                version)
            : orim::format_text(command,
                                "rpm -qa 2>&1 | grep -q -E 'orim-core%s(-gfx|$)' && echo 'found'",
                                version);
    if (fits) {
        FILE *pipe = popen(command, "r");
        if (pipe != nullptr) {
            char line[ORIM_VERSION_TEXT_LENGTH];
            bool found = fgets(line, sizeof(line), pipe) != nullptr && strstr(line, "found");
            (void)pclose(pipe);
            if (found)
                return 1;
        }
    }
    char listing[ORIM_PACKAGE_LISTING_LENGTH];
    if (get_orim_core_pkg(family, listing, sizeof(listing)) == 0 &&
        mentions_version(listing, version))
        return 1;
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

OrimStatusOutcome check_orim_install_status(OrimConfig *config, const char *stackVersion,
                                            int family, OrimSearchWait waitForChild)
{
    if (config == nullptr || !config->targetPathValid)
        return OrimStatusOutcome::NotChecked;
    config->installFound = 0;
    config->installStatus = 0;
    config->pkgInstallIndex = -1;
    config->runfileInstallIndex = -1;

    int searched = find_orim_with_progress(config, config->targetPath, waitForChild);
    if (searched == ORIM_SEARCH_FORK_FAILED)
        return OrimStatusOutcome::ForkFailed;
    if (searched == ORIM_SEARCH_FOUND_NOTHING)
        return OrimStatusOutcome::NoCopies;
    if (searched != 0) {
        config->installStatus = ORIM_INSTALL_STATUS_SEARCH_FAILED;
        return OrimStatusOutcome::SearchFailed;
    }

    for (int i = 0; i < config->foundPathCount; ++i) {
        const char *path = config->foundPaths[i];
        if (!is_same_stack_version(path, stackVersion))
            continue;
        config->installFound = 1;
        if (check_target_for_package_install(config->targetPath, path, family) == 1) {
            config->installStatus = 1;
            config->pkgInstallIndex = i;
        } else {
            config->installStatus = 2;
            config->runfileInstallIndex = i;
        }
        break;
    }
    return OrimStatusOutcome::Searched;
}

bool orim_uninstall_selectable(const OrimConfig *config)
{
    return config != nullptr && config->installFound &&
           (config->installStatus == 2 || config->foundPathCount > 1);
}

OrimStatusVerdict orim_status_verdict(const OrimConfig *config, const char *stackVersion)
{
    OrimStatusVerdict verdict{OrimVerdictKind::Clear, 0, ""};
    if (config == nullptr || !config->installOrim)
        return verdict;
    const char *version = stackVersion != nullptr ? stackVersion : "";
    if (!config->targetPathValid) {
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        orim::copy_text(verdict.text, "Orim Install Path Invalid");
        return verdict;
    }
    switch (config->installStatus) {
    case 0:
        verdict.kind = OrimVerdictKind::Normal;
        verdict.colourPair = PAIR_GREEN;
        orim::format_text(verdict.text, "Orim %s: Install Path valid.", version);
        break;
    case 1:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        orim::format_text(verdict.text,
                          "Orim %s package manager install found. Uninstall required.", version);
        break;
    case 2:
        verdict.kind = OrimVerdictKind::Warning;
        verdict.colourPair = PAIR_YELLOW;
        orim::format_text(verdict.text, "Orim %s runfile install found.  Uninstall optional.",
                          version);
        break;
    case ORIM_INSTALL_STATUS_SEARCH_FAILED:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        orim::format_text(verdict.text, "Orim %s: search for installed copies failed.", version);
        break;
    default:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        orim::copy_text(verdict.text, "Orim installation status unknown.");
        break;
    }
    return verdict;
}
