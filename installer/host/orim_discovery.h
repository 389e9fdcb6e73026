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
};

// Searches `startPath` ("/" means "/opt") at most four levels deep for folders
// ending in "/orim/core-" plus a name, leaving out copies inside the installer's
// own unpacked payload. The root reaches `find` as one argument, blanks and all.
// Stores at most 50 paths (a 51st makes one warning on standard error), sorted
// with compare_versions, into `foundPaths`; a path that does not fit an entry
// whole is left out rather than cut.
// 0 when at least one copy was found; -1 when `count` is null, the path is not a
// valid install path or longer than 255 characters (count 0), or nothing was
// found; ORIM_FIND_FAILED (count 0) when find could not be run, was killed, or
// its output could not be read whole, so "nothing found" cannot be told.
// Ignore the table unless the result is 0.
int find_orim_installed(const char *startPath, char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH],
                        int *count);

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
