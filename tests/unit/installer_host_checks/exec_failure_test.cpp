// A command that could not be started says why on its standard error, where a
// visible run shows it above the Enter prompt and a quiet one keeps its errors.
#include "host/run_command.h"
#include "scratch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace
{

// What the quiet child wrote to its error descriptor, and its exit status.
std::string quiet_run_errors(const std::string &program, int *status)
{
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return "";
    }
    char *vector[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t child = start_quiet_command(program.c_str(), vector, fds[1], nullptr);
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int wait = 0;
    if (child < 0 || waitpid(child, &wait, 0) != child)
        ADD_FAILURE() << "no child to wait for";
    *status = command_exit_status(wait);
    return text;
}

TEST(ExecFailure, TheReasonNamesTheProgram)
{
    scratch::Folder folder;
    const struct {
        const char *name;
        std::string program;
        const char *reason;
    } cases[] = {
        {"not executable", folder.write("orim-installer.sh", "#!/bin/sh\nexit 0\n"),
         "Permission denied"},
        {"missing", folder.at("absent.sh"), "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int status = -1;
        EXPECT_EQ(quiet_run_errors(c.program, &status), c.program + ": " + c.reason + "\n");
        EXPECT_EQ(status, 1);
    }
    // A program that starts writes nothing of the kind.
    int status = -1;
    EXPECT_EQ(quiet_run_errors(folder.write("fine.sh", "#!/bin/sh\nexit 0\n", true), &status), "");
    EXPECT_EQ(status, 0);
}

} // namespace
