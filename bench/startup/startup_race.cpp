/*
 * Starts a program on a pseudo-terminal whose output drives a libvterm screen, and times how long
 * it takes to write its first byte and to show a full frame. Watched owns the child process, the
 * terminal's master descriptor and the emulator. time_start builds one, then polls it in steps of
 * up to 50 ms until both texts appear on the screen, the terminal closes or the deadline passes.
 * It then sends the quit bytes and leaves any still-running child to the destructor, which kills
 * and reaps it. median and ratios reduce the timings of repeated runs.
 */
#include "startup_race.h"

#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace startup
{

namespace
{

using Clock = std::chrono::steady_clock;

// Replies of the emulator (cursor position reports) go back to the program.
void write_to_program(const char *bytes, size_t length, void *user)
{
    // user is the address of Watched::master_, so every reply goes to the program's terminal.
    // EAGAIN is retried at once because the descriptor is non-blocking, and any other error drops
    // the rest of the bytes without reporting it.
    int fd = *static_cast<int *>(user);
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// The program under a fresh emulator. Output is read until nothing more is waiting
// before the screen is looked at, so a program that writes in many small pieces
// does not pay for more screen searches than one that writes in one piece.
class Watched
{
public:
    // Everything the child needs is built before forkpty, so the child only calls chdir and
    // execve. Its exit status is 126 when the working directory cannot be entered and 127 when the
    // program cannot be executed.
    Watched(const Contender &contender) : rows_(contender.rows), cols_(contender.cols)
    {
        vterm_ = vterm_new(rows_, cols_);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);

        // The same clean environment for every contender, built before the fork.
        std::vector<std::string> environment = {"HOME=" + contender.workdir, "TERM=xterm-256color",
                                                "LANG=C.UTF-8", "ESCDELAY=25"};
        // PATH is passed on only when this process has one; otherwise the child gets just the four
        // fixed entries.
        if (const char *path = getenv("PATH"))
            environment.push_back(std::string("PATH=") + path);
        // envp and argv point into the strings of environment and arguments, which stay in scope
        // until execve has run in the child.
        std::vector<char *> envp;
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> arguments = {contender.program};
        arguments.insert(arguments.end(), contender.args.begin(), contender.args.end());
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        struct winsize size = {};
        size.ws_row = static_cast<unsigned short>(rows_);
        size.ws_col = static_cast<unsigned short>(cols_);
        // The program's start: the emulator and the arguments are ready, so their
        // making is not counted for either contender.
        started_at_ = Clock::now();
        // forkpty makes the terminal's other side the child's standard input, output and error,
        // sized rows by cols.
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) {
            perror("forkpty");
            return;
        }
        if (pid_ == 0) {
            if (chdir(contender.workdir.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // A non-blocking master lets take_output's read loop end on EAGAIN once the waiting output
        // is drained, instead of blocking.
        int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) < 0)
            perror("fcntl");
        vterm_output_set_callback(vterm_, write_to_program, &master_);
    }

    ~Watched()
    {
        // A child is killed only if it was never reaped, and the blocking reap afterwards keeps it
        // from staying a zombie.
        if (pid_ > 0 && !reaped_) {
            if (kill(pid_, SIGKILL) != 0)
                perror("kill");
            reap(true);
        }
        if (master_ >= 0)
            close(master_);
        vterm_free(vterm_);
    }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

    bool started() const { return pid_ > 0; }
    Clock::time_point started_at() const { return started_at_; }
    bool any_output() const { return any_output_; }

    // Waits up to timeout_ms for output and takes in all of it; false once the
    // terminal has closed.
    bool take_output(int timeout_ms)
    {
        if (master_ < 0)
            return false;
        struct pollfd descriptor = {master_, POLLIN, 0};
        // A timeout or an interrupted poll returns true with nothing read, so the caller simply
        // tries again.
        int ready = poll(&descriptor, 1, timeout_ms);
        if (ready < 0 && errno != EINTR) {
            perror("poll");
            return false;
        }
        if (ready <= 0)
            return true;
        char buffer[16384];
        while (true) {
            ssize_t length = read(master_, buffer, sizeof buffer);
            if (length > 0) {
                vterm_input_write(vterm_, buffer, static_cast<size_t>(length));
                any_output_ = true;
                continue;
            }
            if (length < 0 && errno == EINTR)
                continue;
            if (length < 0 && errno == EAGAIN)
                return true;
            // EIO: every holder of the terminal's other side has closed it.
            close(master_);
            master_ = -1;
            return false;
        }
    }

    // Each row is searched on its own, so a text that wraps across two rows is never found; at
    // most 4095 bytes of a row are compared.
    bool shows(const std::string &text) const
    {
        char row_text[4096];
        for (int row = 0; row < rows_; ++row) {
            VTermRect rect = {row, row + 1, 0, cols_};
            size_t length = vterm_screen_get_text(screen_, row_text, sizeof row_text - 1, rect);
            row_text[std::min(length, sizeof row_text - 1)] = '\0';
            if (strstr(row_text, text.c_str()) != nullptr)
                return true;
        }
        return false;
    }

    void print_screen(const char *why) const
    {
        fprintf(stderr, "---- %s\n", why);
        char row_text[4096];
        for (int row = 0; row < rows_; ++row) {
            VTermRect rect = {row, row + 1, 0, cols_};
            size_t length = vterm_screen_get_text(screen_, row_text, sizeof row_text - 1, rect);
            row_text[std::min(length, sizeof row_text - 1)] = '\0';
            fprintf(stderr, "%s\n", row_text);
        }
    }

    void send(const std::string &bytes) { write_to_program(bytes.data(), bytes.size(), &master_); }

    // Gives the program up to timeout_ms to end by itself.
    void wait_exit(int timeout_ms)
    {
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!reaped_ && Clock::now() < deadline) {
            take_output(20);
            reap(false);
        }
    }

private:
    // ECHILD also counts as reaped, so wait_exit and the destructor stop waiting for a child that
    // is already gone.
    void reap(bool block)
    {
        int status = 0;
        pid_t result;
        do {
            result = waitpid(pid_, &status, block ? 0 : WNOHANG);
        } while (result < 0 && errno == EINTR);
        if (result == pid_ || (result < 0 && errno == ECHILD))
            reaped_ = true;
    }

    VTerm *vterm_ = nullptr;
    VTermScreen *screen_ = nullptr;
    int rows_;
    int cols_;
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    bool any_output_ = false;
    Clock::time_point started_at_;
};

} // namespace

// When forkpty fails, both times stay at -1. The clock starts at the instant just before the fork,
// taken from Watched.
StartTimes time_start(const Contender &contender, int timeout_ms)
{
    StartTimes times;
    Watched watched(contender);
    if (!watched.started())
        return times;
    Clock::time_point start = watched.started_at();
    Clock::time_point deadline = start + std::chrono::milliseconds(timeout_ms);
    auto since_start = [start] {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    bool full = false;
    bool open = true;
    while (!full && open && Clock::now() < deadline) {
        open = watched.take_output(50);
        // The first-output time is taken when take_output returns. Because poll wakes as soon as
        // bytes arrive, the time includes the draining of that first batch but not the rest of the
        // 50 ms wait.
        if (times.firstOutputMs < 0 && watched.any_output())
            times.firstOutputMs = since_start();
        // The frame is checked on every pass, even one that read nothing, so a frame completed by
        // the last read before the terminal closed still counts.
        full = watched.shows(contender.lastItem) && watched.shows(contender.controlLine);
    }
    if (!full) {
        std::string why = contender.name + ": no full frame";
        watched.print_screen(why.c_str());
        return times;
    }
    times.fullFrameMs = since_start();
    // Ended by its own key, as a user would; the destructor kills it when it does not end.
    watched.send(contender.quitBytes);
    watched.wait_exit(2000);
    return times;
}

// figures is taken by value, so sorting leaves the caller's vector as it was. For example, {3,1,2}
// gives 2, and {4,1,3,2} sorts to 1,2,3,4 with middle 2, giving (2+3)/2 = 2.5.
double median(std::vector<double> figures)
{
    if (figures.empty())
        return 0.0;
    std::sort(figures.begin(), figures.end());
    size_t middle = figures.size() / 2;
    if (figures.size() % 2 == 1)
        return figures[middle];
    return (figures[middle - 1] + figures[middle]) / 2.0;
}

// Only indexes present in both vectors are paired. For example, {6,4,5} over {2,0} gives {3}:
// index 1 is dropped for its zero denominator and index 2 because there is no second figure.
std::vector<double> ratios(const std::vector<double> &numerators,
                           const std::vector<double> &denominators)
{
    std::vector<double> result;
    size_t count = std::min(numerators.size(), denominators.size());
    for (size_t i = 0; i < count; ++i) {
        if (denominators[i] > 0.0)
            result.push_back(numerators[i] / denominators[i]);
    }
    return result;
}

} // namespace startup
