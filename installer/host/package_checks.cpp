#include "host/package_checks.h"

#include "common/bounded_copy.h"
#include "host/run_command.h"
#include "host/session_log.h"
#include "host/shell_quote.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Only this command's own status counts as success: a normal exit with code 0.
bool wait_status_succeeded(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 1 when the shell command succeeded; a shell that cannot be started counts as
// "not installed".
int run_package_check(const char *command)
{
    long started = session_log_clock_ms();
    int status = system(command);
    session_log_shell(command, status, session_log_clock_ms() - started, "/dev/null");
    if (status == -1) {
        perror("system");
        return 0;
    }
    return wait_status_succeeded(status) ? 1 : 0;
}

// Name of the first driver source folder under /usr/src, or false.
bool find_driver_source(char *output, size_t size)
{
    const char *command = "ls -d /usr/src/vazire-* 2>/dev/null | head -1";
    long started = session_log_clock_ms();
    FILE *pipe = popen(command, "r");
    if (pipe == nullptr)
        return false;
    output[0] = '\0';
    char line[COMMAND_LINE_LENGTH] = {};
    bool found = false;
    if (fgets(line, sizeof line, pipe) != nullptr) {
        line[strcspn(line, "\n")] = '\0';
        const char *slash = strrchr(line, '/');
        if (slash != nullptr && slash[1] != '\0') {
            orim::copy_text(output, size, slash + 1);
            found = true;
        }
    }
    // The listing has been read; how the short pipeline ended changes nothing.
    int status = pclose(pipe);
    session_log_shell(command, status, session_log_clock_ms() - started, "/dev/null");
    return found;
}

} // namespace

int is_dkms_pkg_installed(int family)
{
    return run_package_check(family == 0 ? "apt list --installed 2>&1 | grep dkms  > /dev/null 2>&1"
                                         : "rpm -q dkms > /dev/null 2>&1");
}

int is_vazire_dkms_pkg_installed(int family)
{
    return run_package_check(family == 0
                                 ? "apt list --installed 2>&1 | grep vazire-dkms  > /dev/null 2>&1"
                                 : "rpm -q vazire-dkms > /dev/null 2>&1");
}

int check_dkms_status(char *output, size_t size)
{
    if (output == nullptr || size == 0)
        return -1;
    if (find_driver_source(output, size))
        return 0;

    long started = session_log_clock_ms();
    FILE *pipe = popen("dkms status 2>&1", "r");
    if (pipe == nullptr) {
        perror("popen failed");
        return -1;
    }
    output[0] = '\0';
    char chunk[COMMAND_LINE_LENGTH];
    // Read to the end even once the output is full, so dkms never writes into a
    // closed pipe.
    while (fgets(chunk, sizeof chunk, pipe) != nullptr)
        orim::append_text(output, size, chunk);
    int status = pclose(pipe);
    session_log_shell("dkms status 2>&1", status, session_log_clock_ms() - started,
                      "its output, read by the installer");
    if (status == -1) {
        perror("pclose");
        return -1;
    }
    if (!wait_status_succeeded(status) || output[0] == '\0')
        return -1;
    char *architecture = strstr(output, ", x86_64:");
    if (architecture != nullptr)
        *architecture = '\0';
    return 0;
}
int check_url(const char *url)
{
    // The URL goes through the shell, so it is always quoted; one that would make
    // the command longer than 255 characters is refused.
    char quoted[256];
    char command[256];
    if (url == nullptr || !quote_for_shell(url, quoted, sizeof quoted) ||
        !orim::format_text(command, "wget -q --spider %s", quoted))
        return -1;
    return system(command);
}
