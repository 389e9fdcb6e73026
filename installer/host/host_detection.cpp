// Host detection: VERSION, /etc/os-release, uname and the kit's GPU script.
#include "host/host_detection.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"

#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

enum : int {
    DETECTION_CHUNK = 512, // a line is read in chunks of at most 511 characters
    DEPENDENCY_PATH_LENGTH = 512,
    OS_TEXT_LENGTH = 64,
};

static const char detectionCommand[] = "exec ./detect-gpu-gfx.sh --output all --unique 2>/dev/null";

// Removes one trailing line end ("\n", or "\r\n" written by other systems).
static void chop_line_end(char *line)
{
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n')
        line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r')
        line[length - 1] = '\0';
}

void read_version_lines(FILE *file, char lines[VERSION_LINE_COUNT][64])
{
    char *line = nullptr;
    size_t capacity = 0;
    // Whole lines, so the tail of a long line never becomes the next entry.
    for (int stored = 0; stored < VERSION_LINE_COUNT; ++stored) {
        if (getline(&line, &capacity, file) < 0)
            break;
        chop_line_end(line);
        orim::copy_text(lines[stored], 64, line);
    }
    free(line);
}

int read_version_file()
{
    // A directory or FIFO named VERSION is no version file: it is reported as missing
    // instead of reading as empty or holding start-up.
    FILE *file = orim::open_regular_file("./VERSION");
    if (file == nullptr)
        file = orim::open_regular_file("VERSION");
    if (file == nullptr) {
        fprintf(stderr, "ERROR: Could not open VERSION file\n");
        return -1;
    }
    read_version_lines(file, g_pConfig->versionLines);
    fclose(file);
    return 0;
}

// The value of a "KEY=value" line without its line end and its quotes.
static void copy_os_release_value(const char *value, char *destination, size_t size)
{
    size_t length = strlen(value);
    char quote = value[0];
    if ((quote == '"' || quote == '\'') && length >= 1) {
        ++value;
        --length;
        if (length > 0 && value[length - 1] == quote)
            --length;
    }
    orim::copy_text_n(destination, size, value, length);
}

void read_os_release_value(const char *path, const char *key, char *destination, size_t size)
{
    FILE *file = fopen(path, "r");
    if (file == nullptr)
        return;
    size_t keyLength = strlen(key);
    char *line = nullptr;
    size_t capacity = 0;
    while (getline(&line, &capacity, file) >= 0) {
        // Exactly "KEY=" at the start: ID_LIKE is not ID, VERSION is not VERSION_ID.
        if (strncmp(line, key, keyLength) != 0 || line[keyLength] != '=')
            continue;
        chop_line_end(line);
        copy_os_release_value(line + keyLength + 1, destination, size);
        break;
    }
    free(line);
    fclose(file);
}

void get_os_release_value(const char *key, char *destination, size_t size)
{
    read_os_release_value("/etc/os-release", key, destination, size);
}

int os_family_from_id(const char *osId)
{
    struct FamilyNames {
        const char *names[6];
        int family;
    };
    // Tried in this order; a later match wins.
    static const FamilyNames families[] = {
        {{"ubuntu", "debian"}, 0},
        {{"rhel", "ol", "rocky", "centos", "almalinux", "amzn"}, 1},
        {{"sles"}, 2},
    };
    int family = 0;
    if (osId == nullptr)
        return family;
    for (const FamilyNames &entry : families) {
        for (const char *name : entry.names) {
            if (name != nullptr && strstr(osId, name) != nullptr)
                family = entry.family;
        }
    }
    return family;
}

int get_os_info()
{
    struct utsname host {
    };
    if (uname(&host) != 0)
        return -1;
    OfflineConfig *config = g_pConfig;
    orim::copy_text(config->kernelRelease, host.release);
    get_os_release_value("PRETTY_NAME", config->osPrettyName, OS_TEXT_LENGTH);
    get_os_release_value("ID", config->osId, OS_TEXT_LENGTH);
    get_os_release_value("VERSION_ID", config->osVersionId, OS_TEXT_LENGTH);
    config->osFamily = os_family_from_id(config->osId);
    return 0;
}

void parse_detection_line(const char *line, GpuInfo *gpu)
{
    char *fields[] = {gpu->marketingName, gpu->deviceId, gpu->auxCode, gpu->gfxArch};
    const size_t sizes[] = {sizeof gpu->marketingName, sizeof gpu->deviceId, sizeof gpu->auxCode,
                            sizeof gpu->gfxArch};
    for (size_t i = 0; i < 4; ++i)
        fields[i][0] = '\0';
    const char *cursor = line;
    for (size_t column = 0; column < 4; ++column) {
        while (*cursor == '\t') // consecutive tabs are one separator
            ++cursor;
        if (*cursor == '\0')
            break;
        size_t length = strcspn(cursor, "\t");
        orim::copy_text_n(fields[column], sizes[column], cursor, length);
        cursor += length;
    }
}

void read_detection_output(FILE *output, GpuList *list)
{
    char chunk[DETECTION_CHUNK];
    // Every line is read and counted, so a host with more GPUs than the list
    // holds still shows its true number; only the first four are stored.
    while (fgets(chunk, sizeof chunk, output) != nullptr) {
        chunk[strcspn(chunk, "\r\n")] = '\0';
        // A line of tabs has no column at all: as blank as an empty one.
        if (chunk[strspn(chunk, "\t")] == '\0')
            continue;
        ++list->totalCount;
        if (list->count >= MAX_GPUS)
            continue;
        parse_detection_line(chunk, &list->gpus[list->count]);
        ++list->count;
    }
}

const char *gpu_detection_command()
{
    return detectionCommand;
}

void start_gpu_detection(GpuList *list, GpuDetectionRun *run, const char *command)
{
    list->detectionRan = true;
    list->count = 0;
    list->totalCount = 0;
    list->detectStatus = 0;
    run->output = popen(command, "r");
    if (run->output == nullptr) {
        perror("popen failed");
        list->detectStatus = 1;
        list->detectionRan = false;
    }
}

int finish_gpu_detection(GpuList *list, GpuDetectionRun *run)
{
    if (run->output == nullptr)
        return -1;
    FILE *output = run->output;
    run->output = nullptr;
    read_detection_output(output, list);
    int status = pclose(output);
    if (status == -1) {
        perror("pclose");
        list->detectStatus = 1;
    } else if (WIFEXITED(status)) {
        list->detectStatus = WEXITSTATUS(status);
    } else {
        list->detectStatus = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    return list->detectStatus;
}

int detect_gpus_with_command(GpuList *list, const char *command)
{
    GpuDetectionRun run{};
    start_gpu_detection(list, &run, command);
    return finish_gpu_detection(list, &run);
}

int detect_gpus(GpuList *list)
{
    return detect_gpus_with_command(list, detectionCommand);
}

void dependency_list_path(const char *gfxArch, char *out, size_t size)
{
    orim::format_text(out, size, "./component-orim/deps/%s/required_deps_%s.txt", gfxArch, gfxArch);
}

void detect_oem_kernel_arch(GpuList *list)
{
    list->oemKernelArch = false;
    if (!list->detectionRan || list->count == 0)
        return;
    char path[DEPENDENCY_PATH_LENGTH];
    dependency_list_path(list->gpus[0].gfxArch, path, sizeof path);
    list->oemKernelArch = access(path, F_OK) == 0;
}
