// Questions to the package tools about the driver and its dkms build, and whether
// a web address answers. `family` 0 selects the Debian tools, any other value the
// rpm tools.
#ifndef ORIM_HOST_PACKAGE_CHECKS_H
#define ORIM_HOST_PACKAGE_CHECKS_H

#include <cstddef>

// 1 when the package list names dkms (on the Debian family any installed package
// whose name contains "dkms" counts), else 0.
int is_dkms_pkg_installed(int family);
// 1 when the driver's dkms package is installed, else 0.
int is_vazire_dkms_pkg_installed(int family);
// Fills `output` with the name of the first driver source folder under /usr/src,
// or else with the start of the dkms listing up to ", x86_64:". 0 with a text,
// -1 when neither gave one.
int check_dkms_status(char *output, size_t size);
// Raw wait status of a quiet spider request for `url` (0 when it answers); -1
// when the command would not fit its buffer or cannot be run.
int check_url(const char *url);

#endif
