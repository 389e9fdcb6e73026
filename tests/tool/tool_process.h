// Runs the kavsmi tool (or another program) as a process, the way a shell
// would: arguments, text or a file on standard input, extra environment, and
// both output streams collected. A started process can also be watched while
// it runs (a line on standard error or standard output, input fed a piece at
// a time, a signal) before it is finished.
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

    // Runs this program instead of the tool.
    void set_program(const std::string &program) { program_ = program; }
    // Standard input comes from this file instead of the text given to start.
    void set_input_file(const std::string &path) { input_file_ = path; }
    // Standard input stays open after the text given to start; more comes
    // through feed() until end_input().
    void keep_input_open() { keep_input_open_ = true; }

    void feed(const std::string &text)
    {
        pending_input_.erase(0, input_written_);
        input_written_ = 0;
        pending_input_ += text;
    }
    void end_input()
    {
        keep_input_open_ = false;
        if (input_written_ == pending_input_.size())
            close_input();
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
        std::string program = program_;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string &argument : copies)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            int stdin_source = in_pipe[0];
            if (!input_file_.empty() && (stdin_source = open(input_file_.c_str(), O_RDONLY)) < 0)
                _exit(126);
            if (dup2(stdin_source, 0) < 0 || dup2(out_pipe[1], 1) < 0 || dup2(err_pipe[1], 2) < 0)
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
        input_written_ = 0;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
        if (pending_input_.empty() && !keep_input_open_)
            close_input();
        return true;
    }

    // Reads until standard output holds `count` line ends; false when the
    // streams end first.
    bool wait_for_output_lines(size_t count)
    {
        while (static_cast<size_t>(std::count(result_.out.begin(), result_.out.end(), '\n')) <
               count) {
            if (!pump())
                return false;
        }
        return true;
    }

    const std::string &output_so_far() const { return result_.out; }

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
        end_input();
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
        bool want_input = in_ >= 0 && input_written_ < pending_input_.size();
        pollfd fds[3] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}, {want_input ? in_ : -1, POLLOUT, 0}};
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
        if (want_input && fds[2].revents != 0) {
            // An offset, not an erase: a 100 MB input would be moved for every piece.
            ssize_t put = write(in_, pending_input_.data() + input_written_,
                                pending_input_.size() - input_written_);
            if (put > 0)
                input_written_ += static_cast<size_t>(put);
            bool all_written = input_written_ == pending_input_.size();
            if ((put < 0 && errno != EAGAIN) || (all_written && !keep_input_open_))
                close_input();
        }
        return true;
    }

    std::string program_ = KAVSMI_TOOL_PATH;
    std::string input_file_;
    bool keep_input_open_ = false;
    static constexpr int time_limit_seconds = 30;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string pending_input_;
    size_t input_written_ = 0;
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
