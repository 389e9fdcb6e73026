// The status check's search child, its message, and the decisions drawn from
// what it found.
#include "host/orim_status.h"

#include "common/bounded_copy.h"
#include "host/install_path.h"
#include "host/orim_discovery.h"
#include "host/run_command.h"
#include "host/session_log.h"
#include "toolkit/progress_bar.h"
#include "toolkit/screen_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A relative path, so it lands under the working folder; open_orim_search_errors creates the
// "logs" folder there first.
const char *const ORIM_SEARCH_ERRORS_FILE = "logs/orim-search-errors.log";

namespace
{

// Loops until every byte is out: a partial write moves past what the pipe took, an interrupted
// write is retried, and any other error gives false.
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
        // A zero read before `size` bytes means the writer closed or ended early, so a cut message
        // is refused instead of being taken as whole.
        if (got == 0)
            return false;
        cursor += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// The whole table is zeroed, not just the count, so no entry from an earlier search survives in
// the record.
void clear_found_paths(OrimConfig *config)
{
    memset(config->foundPaths, 0, sizeof(config->foundPaths));
    config->foundPathCount = 0;
}

// The child's side: search, send the message, end with the search's result.
[[noreturn]] void run_search_child(const char *target, const OrimSearchSetup &setup, int writeEnd)
{
    // The installer's handlers would restore the terminal from here; the child
    // is ended by the installer, and quietly.
    struct sigaction usual = {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    const int ended[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    for (int signal : ended)
        (void)sigaction(signal, &usual, nullptr);
    // Standard input and output go to /dev/null so the child neither reads keys nor draws on the
    // installer's screen; standard error goes to setup.errorFd when one is given.
    int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    // Every failure here ends with _exit, which skips the atexit handlers and stdio flushing that
    // the forked copy inherited from the installer.
    if (quiet < 0 || dup2(quiet, STDIN_FILENO) < 0 || dup2(quiet, STDOUT_FILENO) < 0 ||
        dup2(setup.errorFd >= 0 ? setup.errorFd : quiet, STDERR_FILENO) < 0)
        _exit(ORIM_SEARCH_CHILD_FAILED);
    auto *table =
        static_cast<char(*)[FOUND_PATH_LENGTH]>(calloc(FOUND_PATH_MAX, FOUND_PATH_LENGTH));
    auto *message = static_cast<unsigned char *>(malloc(ORIM_SEARCH_MESSAGE_MAX));
    if (table == nullptr || message == nullptr)
        _exit(ORIM_SEARCH_CHILD_FAILED);
    OrimCopyCount count{};
    int result = find_orim_copies(target, setup.stackVersion, STDERR_FILENO, table, &count);
    // An inconsistent count would make encode_found_paths refuse; zeroing it still lets a
    // header-only message go out.
    if (count.listed < 0 || count.listed > FOUND_PATH_MAX || count.found < count.listed)
        count = {0, 0};
    // The message is written before the child ends, whatever the search result; the pipe was
    // checked to hold ORIM_SEARCH_MESSAGE_MAX bytes, so this write completes although the parent
    // reads only after reaping the child.
    size_t length = encode_found_paths(table, count, message, ORIM_SEARCH_MESSAGE_MAX);
    if (length == 0 || !write_all(writeEnd, message, length))
        _exit(ORIM_SEARCH_CHILD_FAILED);
    close(writeEnd);
    // The exit status carries the result: -1, which also covers an invalid or too long target,
    // becomes ORIM_SEARCH_FOUND_NOTHING; a missing find becomes ORIM_SEARCH_NO_FIND;
    // ORIM_FIND_FAILED or anything else becomes ORIM_SEARCH_CHILD_FAILED.
    switch (result) {
    case 0:
        _exit(0);
    case -1:
        _exit(ORIM_SEARCH_FOUND_NOTHING);
    case ORIM_FIND_MISSING:
        _exit(ORIM_SEARCH_NO_FIND);
    default:
        _exit(ORIM_SEARCH_CHILD_FAILED);
    }
}

// The version text the package queries are asked about: after "core-" (or else
// "orim-") in the last component, digits, dots and dashes, at most 31 characters.
bool package_version_text(const char *path, char (&version)[ORIM_VERSION_TEXT_LENGTH])
{
    version[0] = '\0';
    const char *slash = strrchr(path, '/');
    const char *component = slash != nullptr ? slash + 1 : path;
    // Here "core-" is tried before "orim-", and dashes are kept along with digits and dots:
    // "/opt/orim/core-7.0-1" gives "7.0-1".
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

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The second sentence a verdict may give up for the count of copies not listed,
// and the room before the version tag that the whole line must keep to.
enum : int {
    VERDICT_ROOM = VERSION_TAG_COL - 2, // message text from column 1, one blank before the tag
};

// Appends the count of copies not listed to `verdict`, in words that fit the room
// when they can; the short form otherwise.
void add_not_listed(OrimStatusVerdict *verdict, const char *prefix, int notListed)
{
    char longer[ORIM_STATUS_TEXT_LENGTH];
    // `prefix` is the label shown ahead of the text; it is not stored, but it counts against
    // VERDICT_ROOM. "Orim 7.0 runfile install found." with 3 not listed takes " 3 copies not
    // listed." when "WARNING: " plus that line fits, else " 3 not listed.".
    orim::format_text(longer, "%s %d copies not listed.", verdict->text, notListed);
    if (static_cast<int>(strlen(prefix) + strlen(longer)) <= VERDICT_ROOM) {
        orim::copy_text(verdict->text, longer);
        return;
    }
    orim::format_text(longer, "%s %d not listed.", verdict->text, notListed);
    orim::copy_text(verdict->text, longer);
}

} // namespace

// A hit counts only as a whole number run: the byte before it is not a digit or dot, and the byte
// after it is not a digit. With "7.0", "orim-core 7.0.2" matches, while "17.0" and "7.01" do not.
bool listing_mentions_version(const char *listing, const char *version)
{
    if (listing == nullptr || version == nullptr || version[0] == '\0')
        return false;
    size_t length = strlen(version);
    for (const char *hit = strstr(listing, version); hit != nullptr;
         hit = strstr(hit + 1, version)) {
        bool startsClean = hit == listing || (!is_digit(hit[-1]) && hit[-1] != '.');
        if (startsClean && !is_digit(hit[length]))
            return true;
    }
    return false;
}

// The message holds the listed and found counts as two native int32 values at its start, then,
// after ORIM_SEARCH_MESSAGE_HEADER, each listed entry as a full FOUND_PATH_LENGTH bytes with its
// padding. 0 means refused input, so with nothing listed a valid message is the header alone.
size_t encode_found_paths(const char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                          OrimCopyCount count, unsigned char *message, size_t size)
{
    if (count.listed < 0 || count.listed > FOUND_PATH_MAX || count.found < count.listed ||
        message == nullptr || (count.listed > 0 && foundPaths == nullptr))
        return 0;
    size_t length =
        ORIM_SEARCH_MESSAGE_HEADER + static_cast<size_t>(count.listed) * FOUND_PATH_LENGTH;
    if (size < length)
        return 0;
    int32_t header[2] = {count.listed, count.found};
    memcpy(message, header, sizeof(header));
    for (int i = 0; i < count.listed; ++i)
        memcpy(message + ORIM_SEARCH_MESSAGE_HEADER + static_cast<size_t>(i) * FOUND_PATH_LENGTH,
               foundPaths[i], FOUND_PATH_LENGTH);
    return length;
}

int read_found_paths(int fd, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                     OrimCopyCount *count)
{
    if (count == nullptr || foundPaths == nullptr)
        return -1;
    *count = {0, 0};
    int32_t header[2] = {0, 0};
    // The header passes the encoder's own checks before any entry is read, so a corrupt count can
    // never write past the table.
    if (!read_all(fd, header, sizeof(header)) || header[0] < 0 || header[0] > FOUND_PATH_MAX ||
        header[1] < header[0])
        return -1;
    // The counts are stored only after every entry arrived; on a failure `count` stays zero,
    // though earlier entries may already be in the table.
    for (int i = 0; i < header[0]; ++i) {
        if (!read_all(fd, foundPaths[i], FOUND_PATH_LENGTH))
            return -1;
        // The terminator is forced in case an entry arrived full, so every path read is a C
        // string.
        foundPaths[i][FOUND_PATH_LENGTH - 1] = '\0';
    }
    *count = {header[0], header[1]};
    return 0;
}

int start_orim_search(const char *target, const OrimSearchSetup &setup, OrimSearchChild *child)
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
    // The size request may be refused or capped by the host's limit, so the capacity is read back;
    // a failed read-back gives -1 and also refuses the search.
    int capacity = fcntl(fds[1], F_GETPIPE_SZ);
    if (capacity < ORIM_SEARCH_MESSAGE_MAX) {
        fprintf(stderr, "pipe: holds %d bytes, the search result needs %d\n", capacity,
                static_cast<int>(ORIM_SEARCH_MESSAGE_MAX));
        close(fds[0]);
        close(fds[1]);
        return ORIM_SEARCH_NOT_RUN;
    }
    // fork rather than spawn: the child runs find_orim_copies in this process image and never
    // returns from run_search_child.
    pid_t pid = fork();
    if (pid < 0) {
        int saved = errno;
        close(fds[0]);
        close(fds[1]);
        errno = saved;
        return ORIM_SEARCH_FORK_FAILED;
    }
    if (pid == 0) {
        // A group of its own, so the keys of the terminal reach only the installer,
        // and stopping the search ends find with it. Set on both sides of the fork,
        // so it holds before either goes on.
        (void)setpgid(0, 0);
        close(fds[0]);
        run_search_child(target, setup, fds[1]);
    }
    (void)setpgid(pid, pid);
    // Closing the parent's write end lets a child that dies mid-message produce end of stream, so
    // read_all fails instead of blocking.
    close(fds[1]);
    child->pid = pid;
    child->readFd = fds[0];
    return 0;
}

int finish_orim_search(OrimSearchChild child, OrimSearchWait waitForChild, OrimConfig *config,
                       int *copiesFound)
{
    int result;
    // A caller's wait hook, such as wait_orim_search_quietly, can watch the keys while the child
    // runs; otherwise waitpid blocks and is retried after signals.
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
    OrimCopyCount count{};
    // The message is read only after a zero exit; for any other result it is left in the pipe and
    // dropped when the read end closes.
    if (result == 0 && read_found_paths(child.readFd, config->foundPaths, &count) != 0)
        result = ORIM_SEARCH_BAD_MESSAGE;
    config->foundPathCount = count.listed;
    close(child.readFd);
    // Any failure, a bad message included, clears the table and counts, so a partly read table
    // never reaches the record; a child ending with ORIM_SEARCH_FOUND_NOTHING gives that result,
    // an empty table and 0 copies found.
    if (result != 0) {
        clear_found_paths(config);
        count = {0, 0};
    }
    if (copiesFound != nullptr)
        *copiesFound = count.found;
    return result;
}

int find_orim_with_progress(OrimConfig *config, const char *target, const OrimSearchSetup &setup,
                            int *copiesFound)
{
    if (copiesFound != nullptr)
        *copiesFound = 0;
    // Only a targetPathValid of exactly 1 lets the search run.
    if (config == nullptr || config->targetPathValid != 1)
        return ORIM_SEARCH_NOT_RUN;
    // Cleared before the start, so a failed pipe or fork leaves no earlier copies in the record.
    clear_found_paths(config);
    OrimSearchChild child{};
    int started = start_orim_search(target, setup, &child);
    if (started != 0)
        return started;
    return finish_orim_search(child, setup.wait, config, copiesFound);
}

int check_target_for_package_install(const char *target, const char *path, int family)
{
    if (target == nullptr || path == nullptr)
        return 0;
    // Only a default target ("/" or "/opt") with a copy under /opt/orim is checked against the
    // package tools; every other case gives 0 without running a command.
    bool defaultTarget = strcmp(target, "/") == 0 || strcmp(target, "/opt") == 0;
    if (!defaultTarget || is_loc_opt_orim(path) != 1)
        return 0;
    char version[ORIM_VERSION_TEXT_LENGTH];
    if (!package_version_text(path, version))
        return 0;

    // The version holds only digits, dots and dashes, so it is safe in the line.
    char command[256];
    // For version "7.0.2" the apt line looks for "orim-core7.0.2" followed by "-gfx" or "/", and
    // the rpm line looks for it followed by "-gfx" or the end of the line; echo prints "found"
    // only when grep matched.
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
        long started = session_log_clock_ms();
        FILE *pipe = popen(command, "r");
        if (pipe != nullptr) {
            char line[ORIM_VERSION_TEXT_LENGTH];
            bool found = fgets(line, sizeof(line), pipe) != nullptr && strstr(line, "found");
            session_log_shell(command, pclose(pipe), session_log_clock_ms() - started,
                              "the installer's standard error");
            if (found)
                return 1;
        }
    }
    // When the first query cannot run or finds nothing, the package listing is tried, with the
    // version matched as a whole number run.
    char listing[ORIM_PACKAGE_LISTING_LENGTH];
    if (get_orim_core_pkg(family, listing, sizeof(listing)) == 0 &&
        listing_mentions_version(listing, version))
        return 1;
    return 0;
}

// Characters are checked before stat, so a path with a refused character reports Characters even
// when it does not exist; stat follows symbolic links, so a link to a folder counts as a folder.
OrimTargetProblem orim_target_problem(const char *path)
{
    if (!validate_install_path(path))
        return OrimTargetProblem::Characters;
    struct stat info;
    if (stat(path, &info) != 0)
        return OrimTargetProblem::Missing;
    return S_ISDIR(info.st_mode) ? OrimTargetProblem::None : OrimTargetProblem::NotAFolder;
}

namespace
{

// Marks a same-version copy in the record: the first one the package manager
// owns, since that copy blocks the install wherever it sorts; else the first.
void mark_same_version_copy(OrimConfig *config, const char *stackVersion, int family)
{
    int firstSame = -1;
    for (int i = 0; i < config->foundPathCount; ++i) {
        const char *path = config->foundPaths[i];
        if (!is_same_stack_version(path, stackVersion))
            continue;
        if (firstSame < 0)
            firstSame = i;
        // Each same-version copy may run the package queries. For stack 7.0 and a sorted table
        // [core-6.4, core-7.0.1, core-7.0.2] where only core-7.0.2 is package-owned, index 2 gets
        // status 1; with no copy owned, index 1 gets status 2.
        if (check_target_for_package_install(config->targetPath, path, family) == 1) {
            config->installFound = 1;
            config->installStatus = 1;
            config->pkgInstallIndex = i;
            return;
        }
    }
    if (firstSame < 0)
        return;
    config->installFound = 1;
    config->installStatus = 2;
    config->runfileInstallIndex = firstSame;
}

void forget_found_copies(OrimConfig *config)
{
    config->installFound = 0;
    config->installStatus = 0;
    config->pkgInstallIndex = -1;
    config->runfileInstallIndex = -1;
    clear_found_paths(config);
}

} // namespace

OrimStatusOutcome check_orim_install_status(OrimConfig *config, const char *stackVersion,
                                            int family, OrimSearchWait waitForChild,
                                            OrimStatusNotes *notes, int errorFd)
{
    if (config == nullptr || !config->targetPathValid)
        return OrimStatusOutcome::NotChecked;
    // Reset before the search, so a failed or stopped search leaves no marks from an earlier
    // check.
    config->installFound = 0;
    config->installStatus = 0;
    config->pkgInstallIndex = -1;
    config->runfileInstallIndex = -1;
    if (notes != nullptr) {
        notes->copiesNotListed = 0;
        notes->searchResult = 0;
        notes->interrupted = false;
    }

    // Held from before the fork until the package tools have answered: the keys
    // stop the search, never the installer with the user's choices.
    KeyboardSignalHold hold;
    hold_keyboard_signals(&hold);
    OrimSearchSetup setup = {stackVersion, waitForChild, errorFd};
    int copiesFound = 0;
    int searched = find_orim_with_progress(config, config->targetPath, setup, &copiesFound);
    if (searched == 0)
        mark_same_version_copy(config, stackVersion, family);
    // True when a keyboard signal came while the signals were held; an interruption then outranks
    // every search result except a failed fork.
    bool interrupted = release_keyboard_signals(&hold);

    if (searched == ORIM_SEARCH_FORK_FAILED)
        return OrimStatusOutcome::ForkFailed;
    if (interrupted) {
        forget_found_copies(config);
        if (notes != nullptr)
            notes->interrupted = true;
        return OrimStatusOutcome::Interrupted;
    }
    if (searched == ORIM_SEARCH_FOUND_NOTHING)
        return OrimStatusOutcome::NoCopies;
    // Every other failure, a missing find included, is recorded as
    // ORIM_INSTALL_STATUS_SEARCH_FAILED, and the code kept in notes picks the verdict's wording.
    if (searched != 0) {
        config->installStatus = ORIM_INSTALL_STATUS_SEARCH_FAILED;
        if (notes != nullptr)
            notes->searchResult = searched;
        return OrimStatusOutcome::SearchFailed;
    }
    // Counts the copies found but not listed, paths too long for an entry among them: 5 found with
    // 3 listed gives 2.
    if (notes != nullptr && copiesFound > config->foundPathCount)
        notes->copiesNotListed = copiesFound - config->foundPathCount;
    return OrimStatusOutcome::Searched;
}

// Uninstall can be chosen for a marked runfile copy, or when more than one copy is listed even if
// the marked one is package-owned; a single package-owned copy gives false.
bool orim_uninstall_selectable(const OrimConfig *config)
{
    return config != nullptr && config->installFound &&
           (config->installStatus == 2 || config->foundPathCount > 1);
}

OrimStatusVerdict orim_status_verdict(const OrimConfig *config, const char *stackVersion,
                                      const OrimStatusNotes *notes)
{
    // This Clear verdict with empty text is what a null config, or an Install Orim that is off,
    // returns.
    OrimStatusVerdict verdict{OrimVerdictKind::Clear, 0, ""};
    if (config == nullptr)
        return verdict;
    const char *version = stackVersion != nullptr ? stackVersion : "";
    // A stopped search saw nothing for certain, so no verdict on the target may
    // follow; the screen switches the stack off and says that too.
    if (notes != nullptr && notes->interrupted) {
        verdict.kind = OrimVerdictKind::Warning;
        verdict.colourPair = PAIR_YELLOW;
        orim::format_text(verdict.text,
                          config->installOrim ? "Orim %s: search interrupted."
                                              : "Orim %s: search interrupted; Install Orim is off.",
                          version);
        return verdict;
    }
    if (!config->installOrim)
        return verdict;
    if (!config->targetPathValid) {
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        // Only NotAFolder changes the wording; Characters and Missing share the plain message.
        bool notAFolder = notes != nullptr && notes->targetProblem == OrimTargetProblem::NotAFolder;
        orim::copy_text(verdict.text, notAFolder ? "Orim Install Path Invalid: it is not a folder."
                                                 : "Orim Install Path Invalid");
        return verdict;
    }
    int notListed = notes != nullptr ? notes->copiesNotListed : 0;
    switch (config->installStatus) {
    case 0:
        verdict.kind = OrimVerdictKind::Normal;
        verdict.colourPair = PAIR_GREEN;
        orim::format_text(verdict.text, "Orim %s: Install Path valid.", version);
        if (notListed > 0)
            add_not_listed(&verdict, "", notListed);
        break;
    case 1:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        // With copies not listed, the "Uninstall required." sentence gives way to the count,
        // measured together with the "ERROR: " label.
        if (notListed > 0) {
            orim::format_text(verdict.text, "Orim %s package manager install found.", version);
            add_not_listed(&verdict, "ERROR: ", notListed);
        } else {
            orim::format_text(verdict.text,
                              "Orim %s package manager install found. Uninstall required.",
                              version);
        }
        break;
    case 2:
        verdict.kind = OrimVerdictKind::Warning;
        verdict.colourPair = PAIR_YELLOW;
        if (notListed > 0) {
            orim::format_text(verdict.text, "Orim %s runfile install found.", version);
            add_not_listed(&verdict, "WARNING: ", notListed);
        } else {
            orim::format_text(verdict.text, "Orim %s runfile install found.  Uninstall optional.",
                              version);
        }
        break;
    case ORIM_INSTALL_STATUS_SEARCH_FAILED:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        // A missing find is named first; then the errors file, when notes say errors were logged;
        // otherwise a plain failure.
        if (notes != nullptr && notes->searchResult == ORIM_SEARCH_NO_FIND)
            orim::format_text(verdict.text, "Orim %s: cannot search, no find program on PATH.",
                              version);
        else if (notes != nullptr && notes->errorsLogged)
            orim::format_text(verdict.text, "Orim %s: search failed, see %s", version,
                              ORIM_SEARCH_ERRORS_FILE);
        else
            orim::format_text(verdict.text, "Orim %s: search for installed copies failed.",
                              version);
        break;
    default:
        verdict.kind = OrimVerdictKind::Error;
        verdict.colourPair = PAIR_RED;
        orim::copy_text(verdict.text, "Orim installation status unknown.");
        break;
    }
    return verdict;
}

// Truncated on open so each search starts with an empty file; -1 when the folder or file cannot be
// made, and as an errorFd that sends find's errors nowhere.
int open_orim_search_errors()
{
    if (mkdir("logs", 0755) != 0 && errno != EEXIST)
        return -1;
    return open(ORIM_SEARCH_ERRORS_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool close_orim_search_errors(int fd)
{
    if (fd < 0)
        return false;
    struct stat info {
    };
    // The result tells whether find wrote anything; an empty file is removed rather than left
    // behind.
    bool written = fstat(fd, &info) == 0 && info.st_size > 0;
    close(fd);
    if (!written)
        (void)unlink(ORIM_SEARCH_ERRORS_FILE);
    return written;
}

int wait_orim_search_quietly(pid_t child)
{
    bool stopSent = false;
    for (;;) {
        int status = 0;
        // Polls with WNOHANG every ORIM_SEARCH_POLL_MICROSECONDS so keyboard signals are noticed
        // while the child runs; 0 means it is still running.
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return child_result_from_wait_status(status);
        if (ended < 0 && errno != EINTR)
            return -1;
        // SIGTERM goes once to the whole group, then the loop keeps waiting so the stopped child
        // is still reaped and its status returned.
        if (!stopSent && keyboard_signal_arrived()) {
            // The search leads its own group, so find goes with it.
            (void)kill(-child, SIGTERM);
            stopSent = true;
        }
        usleep(ORIM_SEARCH_POLL_MICROSECONDS);
    }
}
