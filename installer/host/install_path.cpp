/*
 * Judges a typed install path: whether every byte is an allowed character, and whether something,
 * or an openable directory, exists there.
 */
#include "host/install_path.h"

#include "host/text_helpers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

bool validate_install_path(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(path); *c != '\0'; ++c) {
        if (!is_ascii_alnum(*c) && strchr("/-_. ", *c) == nullptr)
            return false;
    }
    return true;
}

int check_path_exists(char *path, int max)
{
    if (path == nullptr)
        return -1;
    remove_end_spaces(path, max);
    struct stat info;
    return stat(path, &info) == 0 ? 0 : -1;
}

int is_dir_exist(const char *path)
{
    if (path == nullptr)
        return 0;
    DIR *dir = opendir(path);
    // opendir fails for a missing path, a non-directory or an unreadable one, and all of these
    // give 0.
    if (dir == nullptr)
        return 0;
    closedir(dir);
    return 1;
}
