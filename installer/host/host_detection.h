// Host facts gathered before curses starts: the kit's VERSION lines, the operating
// system, the GPUs the kit's detection script reports, and whether the first GPU's
// architecture brings its own dependency list.
#ifndef ORIM_HOST_DETECTION_H
#define ORIM_HOST_DETECTION_H

#include "offline_config.h"

#include <cstddef>
#include <cstdio>

// Fill g_pConfig from the working directory and the host (see each function).
int read_version_file();
void get_os_release_value(const char *key, char *destination, size_t size);
int get_os_info();
int detect_gpus(GpuList *list);
void detect_oem_kernel_arch(GpuList *list);

// The same steps on explicit inputs, so they are tested against fixture files.

// Stores the first six lines of `file` (line end removed, cut to 63 characters).
void read_version_lines(FILE *file, char lines[VERSION_LINE_COUNT][64]);
// Copies `key`'s value from an os-release file: the first line that begins with
// exactly "KEY=". A double-quoted value loses its quotes; an unquoted one keeps all
// its characters. Cut to size - 1. The destination is left alone when the file
// cannot be opened or has no such line.
void read_os_release_value(const char *path, const char *key, char *destination, size_t size);
// Package family from an os-release ID: 0 Debian family (and unknown), 1 Red Hat
// family, 2 SUSE.
int os_family_from_id(const char *osId);
// Reads detection output lines into the list (at most four entries) and counts
// every one in totalCount; blank lines are skipped, consecutive tabs count as one
// separator.
void read_detection_output(FILE *output, GpuList *list);
// Splits one detection line into the four fields of a GPU entry.
void parse_detection_line(const char *line, GpuInfo *gpu);
// detect_gpus with the command given.
int detect_gpus_with_command(GpuList *list, const char *command);

// detect_gpus in two steps, so the terminal can be prepared while the script runs:
// the start sets detectionRan (and detectStatus to 1 when the command cannot be
// started); the finish reads every line and the exit status, and returns what
// detect_gpus returns. A run that never started finishes at once with -1.
struct GpuDetectionRun {
    FILE *output; // the command's standard output; null when it never started
};
void start_gpu_detection(GpuList *list, GpuDetectionRun *run, const char *command);
int finish_gpu_detection(GpuList *list, GpuDetectionRun *run);
// The kit's detection command line.
const char *gpu_detection_command();
// Path of an architecture's dependency list, relative to the working directory.
void dependency_list_path(const char *gfxArch, char *out, size_t size);

#endif
