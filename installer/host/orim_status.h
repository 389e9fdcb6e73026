// The deciding half of the stack's installation status check: search the target
// in a child process, decide which found copy is this stack's version and whether
// the package manager owns it, and word the verdict. Nothing here draws; the stack
// options screen waits for the child behind its progress bar (through the wait
// function it passes in), rebuilds its uninstall list and puts the verdict on the
// message line.
#ifndef ORIM_INSTALLER_ORIM_STATUS_H
#define ORIM_INSTALLER_ORIM_STATUS_H

#include "host/orim_discovery.h"
#include "offline_config.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

enum : int {
    // How often the screen's progress bar moves while the search runs.
    ORIM_SEARCH_POLL_MICROSECONDS = 5000,
    // The search child's message: the count listed and the count found, then each
    // listed path as a whole entry.
    ORIM_SEARCH_MESSAGE_HEADER = 8,
    ORIM_SEARCH_MESSAGE_MAX = ORIM_SEARCH_MESSAGE_HEADER + FOUND_PATH_MAX * FOUND_PATH_LENGTH,
    ORIM_STATUS_TEXT_LENGTH = 160,
};

// Results of find_orim_with_progress besides the child's own result.
enum : int {
    ORIM_SEARCH_NOT_RUN = -1,     // target not valid, or no pipe ("pipe" on standard error)
    ORIM_SEARCH_FORK_FAILED = -2, // the caller must leave curses, report "fork" and end with 1
    ORIM_SEARCH_BAD_MESSAGE = -3, // the child ended but its message was short or corrupt
    ORIM_SEARCH_WAIT_FAILED = -4, // the child could not be waited for
};

// The search child's own results: it found nothing, or it could not search.
// Any other non-zero result (a killed child, a short message) is a failure too.
enum : int {
    ORIM_SEARCH_FOUND_NOTHING = 255,
    ORIM_SEARCH_CHILD_FAILED = 1,
    ORIM_SEARCH_NO_FIND = 2, // there is no find program on PATH
};

// installStatus after a search that failed: nothing is known about the target,
// so neither "valid" nor an install may follow from it.
enum : int { ORIM_INSTALL_STATUS_SEARCH_FAILED = 3 };

// Waits until `child` ends and returns its result the way
// child_result_from_wait_status gives it (exit status, or 128 plus the signal).
// The screen passes one that sweeps the progress bar every
// ORIM_SEARCH_POLL_MICROSECONDS and ends the child's process group once
// keyboard_signal_arrived answers true; null waits quietly.
using OrimSearchWait = int (*)(pid_t child);

// What the search is asked to do besides searching the target.
struct OrimSearchSetup {
    const char *stackVersion; // copies of its major.minor are listed first; may be null
    OrimSearchWait wait;      // null: a plain wait
    int errorFd;              // standard error of the search child and its find; negative: nowhere
};

// ---------------------------------------------------------------------------
// The search child and its message
// ---------------------------------------------------------------------------

// Writes the message for `count.listed` entries of `foundPaths` into `message`:
// 4 bytes each of the count listed and the count found, in host order, then each
// entry whole (1024 bytes). Returns the bytes written, or 0 when the listed count
// is outside 0..50, the found count below it, or `size` too small.
size_t encode_found_paths(const char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                          OrimCopyCount count, unsigned char *message, size_t size);

// Reads one message from `fd` until it is complete, retrying short reads and
// interrupted ones, into `foundPaths` and `count`. Every entry read is terminated
// even if the sender's was not. 0 on a whole message; -1 (counts 0) when the
// stream ends early, a read fails, the listed count is outside 0..50 or the found
// count below it.
int read_found_paths(int fd, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                     OrimCopyCount *count);

// The running search: the child's pid and the read end of its message pipe.
struct OrimSearchChild {
    pid_t pid;
    int readFd;
};

// Makes the pipe and forks a child that runs find_orim_copies on `target` in a
// process group of its own (Ctrl+C and Ctrl+\ reach only the installer, which
// ends the group when the user asks), with standard input and output on
// /dev/null and standard error on `setup.errorFd`, so nothing it or find writes
// reaches the screen. The child writes its message and ends with the search's
// result: 0, ORIM_SEARCH_FOUND_NOTHING, ORIM_SEARCH_NO_FIND or
// ORIM_SEARCH_CHILD_FAILED.
// 0 with `child` filled; ORIM_SEARCH_NOT_RUN when there is no pipe;
// ORIM_SEARCH_FORK_FAILED when there is no child.
int start_orim_search(const char *target, const OrimSearchSetup &setup, OrimSearchChild *child);

// Waits for the child with `waitForChild` (null: a plain wait), then reads its
// message into the record's table and closes the read end. The child's result
// (0 success; a killed child gives 128 plus the signal), ORIM_SEARCH_BAD_MESSAGE
// or ORIM_SEARCH_WAIT_FAILED. On any result but 0 the table is empty.
// `copiesFound` (when given) receives how many copies find printed.
int finish_orim_search(OrimSearchChild child, OrimSearchWait waitForChild, OrimConfig *config,
                       int *copiesFound = nullptr);

// Clears the record's table, then start_orim_search and finish_orim_search on
// `target`. ORIM_SEARCH_NOT_RUN without searching when the record's
// targetPathValid is not 1. 0 means the table holds the copies found.
int find_orim_with_progress(OrimConfig *config, const char *target, const OrimSearchSetup &setup,
                            int *copiesFound = nullptr);

// ---------------------------------------------------------------------------
// Deciding
// ---------------------------------------------------------------------------

// 1 when the package manager owns the copy at `path` found under `target`: only a
// copy in the default location under target "/" or "/opt" can be, and then when
// "apt list --installed" (family 0) or "rpm -qa" lists orim-core followed by the
// copy's version, or the core package listing mentions the version (see
// listing_mentions_version). Else 0.
// `family` is osFamily, as for the other package checks.
int check_target_for_package_install(const char *target, const char *path, int family);

// True when `version` stands in a package listing as a version of its own: not
// preceded by a digit or a dot, and followed by anything but a digit. So 7.0.1
// is in "orim-core 7.0.1-1" and in the four-number "7.0.1.70001-1", but not in
// "7.0.10" or "17.0.1".
bool listing_mentions_version(const char *listing, const char *version);

// Why a typed install target cannot be used.
enum class OrimTargetProblem {
    None,
    Characters, // a character outside those validate_install_path allows
    Missing,    // nothing is there
    NotAFolder, // something is there, but not a folder (a file, a device)
};

// What stands at `path` (a symbolic link is followed), for the install target.
OrimTargetProblem orim_target_problem(const char *path);

// What a status check did, for the screen to follow up on.
enum class OrimStatusOutcome {
    NotChecked,   // target not valid: nothing changed, nothing to draw
    Searched,     // copies found: rebuild the uninstall list from the table
    NoCopies,     // the search found nothing: the table is empty
    SearchFailed, // the search could not tell: installStatus says so, the table is empty
    Interrupted,  // Ctrl+C or Ctrl+\ stopped it: nothing known, the table is empty
    ForkFailed,   // no child: leave curses, report "fork" and end the installer with 1
};

// What the message line says beside the record's fields: why the target was
// refused, and what the last check saw that the record does not hold.
struct OrimStatusNotes {
    OrimTargetProblem targetProblem;
    int copiesNotListed; // copies found beyond those the table lists
    int searchResult;    // the search's result when it failed (ORIM_SEARCH_NO_FIND, ...)
    bool interrupted;    // the last check was stopped by the user
    bool errorsLogged;   // the search wrote errors into ORIM_SEARCH_ERRORS_FILE
};

// Where the search child and find write to standard error, so nothing lands on
// the screen or in the unattended run's own output.
extern const char *const ORIM_SEARCH_ERRORS_FILE;

// Opens ORIM_SEARCH_ERRORS_FILE anew in the kit's log folder (made when missing);
// -1 when it cannot be made, and the errors are then discarded.
int open_orim_search_errors();
// Closes it; true when the search wrote something there (an empty file goes).
bool close_orim_search_errors(int fd);

// Waits for the search child without a screen, for the unattended install:
// Ctrl+C or Ctrl+\ (held by the check) ends the search's process group, as the
// progress bar's wait does on the screen.
int wait_orim_search_quietly(pid_t child);

// The whole check over the record: resets installFound, installStatus and both
// indices, searches the target (through find_orim_with_progress) while Ctrl+C
// and Ctrl+\ are held (hold_keyboard_signals), and marks a same-version copy:
// the first in ascending order that the package manager owns (installStatus 1,
// pkgInstallIndex), else the first one (installStatus 2, runfileInstallIndex).
// A search that failed (anything but copies found or ORIM_SEARCH_FOUND_NOTHING)
// leaves installStatus ORIM_INSTALL_STATUS_SEARCH_FAILED; one the user stopped
// leaves it 0 with nothing found. `stackVersion` is line 2 of versionLines.
// `notes` (when given) receives the copies not listed, the failure and the
// interruption; its other fields are left alone.
OrimStatusOutcome check_orim_install_status(OrimConfig *config, const char *stackVersion,
                                            int family, OrimSearchWait waitForChild,
                                            OrimStatusNotes *notes = nullptr, int errorFd = -1);

// Whether "Uninstall Orim" may be chosen after a check: a same-version copy was
// found and it is a runfile copy or more copies exist.
bool orim_uninstall_selectable(const OrimConfig *config);

// How the verdict is shown on the message line.
enum class OrimVerdictKind {
    Clear,   // clear_menu_msg
    Normal,  // print_menu_msg in `colourPair`
    Warning, // print_menu_warning_msg
    Error,   // print_menu_err_msg
};

struct OrimStatusVerdict {
    OrimVerdictKind kind;
    short colourPair; // the pair the message is drawn in (0 when cleared)
    char text[ORIM_STATUS_TEXT_LENGTH];
};

// The verdict for the record's current fields, first match wins: stack off,
// invalid path, then installStatus 0, 1, 2, a failed search or anything else. `stackVersion` is
// the full version shown in the text. `notes` (when given) add why a path is
// invalid, why a search failed, that it was interrupted, and how many copies
// the uninstall list leaves out (in place of the verdict's second sentence, so
// the line still ends before the version tag).
OrimStatusVerdict orim_status_verdict(const OrimConfig *config, const char *stackVersion,
                                      const OrimStatusNotes *notes = nullptr);

#endif
