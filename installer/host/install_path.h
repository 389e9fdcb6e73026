// Checks of the install path the user typed: its characters and what is there.
#ifndef ORIM_HOST_INSTALL_PATH_H
#define ORIM_HOST_INSTALL_PATH_H

// True when `path` is not empty and holds only ASCII letters, digits, "/", "-",
// "_", "." and the blank.
bool validate_install_path(const char *path);
// Strips trailing blanks from `path` in place (as remove_end_spaces with `max`),
// then 0 when something exists at that path, -1 otherwise.
int check_path_exists(char *path, int max);
// 1 when `path` is a directory that can be opened, else 0.
int is_dir_exist(const char *path);

#endif
