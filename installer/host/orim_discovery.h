// Finding the copies of the Orim stack installed under a folder, ordering them by
// version, and asking the package tools about the core package. Plain functions
// over caller-owned buffers; nothing here draws or keeps state, so the search can
// run in a forked child.
#ifndef ORIM_INSTALLER_ORIM_DISCOVERY_H
#define ORIM_INSTALLER_ORIM_DISCOVERY_H

#include "offline_config.h"

#include <cstddef>

enum : int {
    ORIM_VERSION_TEXT_LENGTH = 32, // a version text keeps at most 31 characters
    ORIM_SEARCH_ROOT_LENGTH = 256, // a longer search root is refused
    ORIM_SEARCH_DEPTH = 4,         // levels below the root that are searched
    ORIM_PACKED_VERSION_LENGTH = 32,
    ORIM_PACKAGE_LISTING_LENGTH = 1024,
    // find_orim_installed: the search could not be run or did not run to its end.
    ORIM_FIND_FAILED = -2,
    // find_orim_installed: there is no find program on PATH.
    ORIM_FIND_MISSING = -3,
};

// How many copies a search saw and how many of them the table holds.
struct OrimCopyCount {
    int listed; // entries filled in the table, at most FOUND_PATH_MAX
    int found;  // every copy find printed, listed or not
};

// Searches `startPath` ("/" means "/opt"; a symbolic link given as the root is
// followed, none below it) at most four levels deep for folders ending in
// "/orim/core-" plus a name, leaving out copies inside the installer's own
// unpacked payload. The root reaches `find` as one argument, blanks and all;
// find runs with LC_ALL=C and the paths it prints are compared byte for byte, so
// no byte of a folder name that is no character in the user's locale hides a
// copy. What find writes to standard error goes to `errorFd` (nowhere when
// negative). Every copy find reports is counted. When more than FOUND_PATH_MAX exist,
// the table keeps copies of `stackVersion`'s major.minor first (those in the
// default location before the others), then the oldest of the rest, and one
// warning goes to standard error. The table is sorted with compare_versions; a
// path that does not fit an entry whole is counted but not listed.
// 0 when at least one copy was listed; -1 when `count` is null, the path is not a
// valid install path or longer than 255 characters, or nothing was found;
// ORIM_FIND_MISSING when no find is on PATH; ORIM_FIND_FAILED when find could not
// be run, was killed, or its output could not be read whole, so "nothing found"
// cannot be told. The counts are 0 and the table is to be ignored unless the
// result is 0.
int find_orim_copies(const char *startPath, const char *stackVersion, int errorFd,
                     char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH], OrimCopyCount *count);

// find_orim_copies without a version to keep, find's errors discarded; `count`
// receives the number listed.
int find_orim_installed(const char *startPath, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                        int *count);

// True when the copy at `path` has the same major.minor as `stackVersion`, read as
// numbers from the copy's own version (after "core-" in its last component) and
// from the stack version text. 17.0 and a folder "7.0-old" above 6.4 are not 7.0.
bool is_same_stack_version(const char *path, const char *stackVersion);

// qsort comparison over an array of `const char *` paths: negative, 0 or positive
// as the first path's version (major, minor, patch; missing numbers are 0, further
// ones ignored) is lower, equal or higher. Only the path's last component is read,
// so a "core-" higher up in the search root never stands for the copy's version.
// A path without a version sorts by the version texts byte-wise, the missing one
// taken as "" (so it comes first).
int compare_versions(const void *first, const void *second);

// The digits and dots right after the first "core-" of `path`, cut to `size` - 1
// characters. 0 with the text in `version`; -1 (and an empty `version`) when the
// path has no "core-" or no digit or dot after it.
int extract_version(const char *path, char *version, size_t size);

// Asks "dpkg -l | grep orim-core" (family 0) or "rpm -q orim-core" (any other
// family) and keeps what it printed, cut to `size` - 1 characters. 0 when the
// command succeeded and printed something; -1 otherwise.
int get_orim_core_pkg(int family, char *output, size_t size);

// 1 when `path` lies in the default location: it begins with "/opt/orim" followed
// by "-" or "/"; else 0.
int is_loc_opt_orim(const char *path);

// 1 when the package tools report the core package "orim-core" installed; else 0.
int is_orim_pkg_installed(int family);

// Packs the three numbers after "orim-" (or else "core-") in the last component of
// `path` as "%d%02d%02d": core-7.0.2 gives "70002". 0 with the text in `output`;
// -1 when there is no prefix, fewer than three numbers, a number too large for an
// int, or `output` is too small.
int get_orim_version_str_from_path(const char *path, char *output, size_t size);

#endif
