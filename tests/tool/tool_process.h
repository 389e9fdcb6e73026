// Runs the kavsmi tool as a process, the way a shell would: arguments, text on
// standard input, extra environment, and both output streams collected. A
// started process can also be watched while it runs (a line on standard
// error, then a signal) before it is finished.
#ifndef KAVSMI_TESTS_TOOL_TOOL_PROCESS_H
#define KAVSMI_TESTS_TOOL_TOOL_PROCESS_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tool_test
{

struct Result {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

class ToolProcess
{
public:
    ToolProcess() = default;
    ToolProcess(const ToolProcess &) = delete;
    ToolProcess &operator=(const ToolProcess &) = delete;
    ~ToolProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                close(fd);
    }

    // `before_exec` runs in the child just before the tool starts (for
    // example to give up root); a false result ends the child with 126.
    bool start(const std::vector<std::string> &arguments, const std::string &input = "",
               const std::vector<std::string> &environment = {},
               const std::function<bool()> &before_exec = {})
    {
        int in_pipe[2], out_pipe[2], err_pipe[2];
        if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
            pipe2(err_pipe, O_CLOEXEC) != 0)
            return false;
        std::vector<char *> argv;
        std::string program = KAVSMI_TOOL_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string &argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            if (dup2(in_pipe[0], 0) < 0 || dup2(out_pipe[1], 1) < 0 || dup2(err_pipe[1], 2) < 0)
                _exit(126);
            for (const std::string &entry : environment)
                putenv(const_cast<char *>(entry.c_str()));
            if (before_exec && !before_exec())
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in_pipe[0]);
        // A tool that stops reading early must not stall or kill the test.
        fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
        ::signal(SIGPIPE, SIG_IGN);
        close(out_pipe[1]);
        close(err_pipe[1]);
        in_ = in_pipe[1];
        out_ = out_pipe[0];
        err_ = err_pipe[0];
        pending_input_ = input;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
        if (pending_input_.empty())
            close_input();
        return true;
    }

    // Reads until standard error holds `text`; false when the streams end first.
    bool wait_for_error_text(const std::string &text)
    {
        while (result_.err.find(text) == std::string::npos) {
            if (!pump())
                return false;
        }
        return true;
    }

    bool signal(int number) { return pid_ > 0 && kill(pid_, number) == 0; }

    // Feeds the rest of the input, reads both streams to their end and reaps.
    Result finish()
    {
        while (pump()) {
        }
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result_;
    }

private:
    void close_input()
    {
        if (in_ >= 0)
            close(in_);
        in_ = -1;
    }

    // One round of I/O; false once both output streams have ended.
    bool pump()
    {
        if (out_ < 0 && err_ < 0)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // A tool that hangs is ended, so the test fails now and not at the
            // test driver's timeout; its status then reads as killed.
            if (pid_ > 0)
                kill(pid_, SIGKILL);
            result_.err +=
                "\n[killed by the test after " + std::to_string(time_limit_seconds) + " s]\n";
            deadline_ = std::chrono::steady_clock::time_point::max();
            left = std::chrono::milliseconds(1000);
        }
        pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {in_, POLLOUT, 0}};
        int wait_ms = static_cast<int>(std::min<long long>(left.count(), 1000));
        if (poll(fds, 3, wait_ms) < 0)
            return errno == EINTR;
        std::string *sinks[2] = {&result_.out, &result_.err};
        int *ends[2] = {&out_, &err_};
        for (int i = 0; i < 2; ++i) {
            if (*ends[i] < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = read(*ends[i], buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(*ends[i]);
                *ends[i] = -1;
            }
        }
        if (in_ >= 0 && fds[2].revents != 0) {
            ssize_t put = write(in_, pending_input_.data(), pending_input_.size());
            if (put > 0)
                pending_input_.erase(0, static_cast<size_t>(put));
            if ((put < 0 && errno != EAGAIN) || pending_input_.empty())
                close_input();
        }
        return true;
    }

    static constexpr int time_limit_seconds = 30;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string pending_input_;
    Result result_;
};

// Runs the tool to its end.
inline Result run_tool(const std::vector<std::string> &arguments, const std::string &input = "",
                       const std::vector<std::string> &environment = {})
{
    ToolProcess process;
    if (!process.start(arguments, input, environment))
        return Result{};
    return process.finish();
}

// The lines of `text` without their line ends.
inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace tool_test

#endif
