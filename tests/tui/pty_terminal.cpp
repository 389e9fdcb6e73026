#include "pty_terminal.h"
#include "scratch.h"

#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tui
{

namespace
{

using Clock = std::chrono::steady_clock;

// Replies of the emulator (cursor reports, keys) go back to the program.
void write_all(int fd, const char *bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

std::string encode_utf8(uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Drops escape sequences so tests can search plain text.
std::string strip_escapes(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\x1b') {
            if (c != '\r')
                out += c;
            continue;
        }
        if (i + 1 >= raw.size())
            break;
        char kind = raw[i + 1];
        if (kind == '[') { // CSI: parameters, then one final byte 0x40-0x7e
            i += 2;
            while (i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7e))
                ++i;
        } else if (kind == ']') { // OSC: up to BEL or ST
            i += 2;
            while (i < raw.size() && raw[i] != '\a' &&
                   !(raw[i] == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '\\'))
                ++i;
            if (i < raw.size() && raw[i] == '\x1b')
                ++i;
        } else if (kind == '(' || kind == ')') {
            i += 2;
        } else {
            i += 1;
        }
    }
    return out;
}

// Time a program may stay silent while it still has something to draw for the
// last key: the kernel's hand-over of the key, curses' wait for the rest of an
// escape sequence (ESCDELAY=25) and a refresh written in several pieces.
constexpr int QUIET_MS = 50;

// True when a process of the session `session` is running or waiting on the
// disk: the program itself (the session leader) or a command it started.
bool session_busy(int session)
{
    DIR *folder = opendir("/proc");
    if (folder == nullptr)
        return false;
    bool busy = false;
    while (!busy) {
        struct dirent *entry = readdir(folder);
        if (entry == nullptr)
            break;
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[300];
        snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // ended meanwhile
        char stat[512];
        ssize_t length = read(fd, stat, sizeof stat - 1);
        close(fd);
        if (length <= 0)
            continue;
        stat[length] = '\0';
        // "pid (name) state ppid pgrp session ...": the name may hold anything.
        const char *after_name = strrchr(stat, ')');
        char state = 0;
        int parent = 0;
        int group = 0;
        int its_session = 0;
        if (after_name == nullptr ||
            sscanf(after_name + 1, " %c %d %d %d", &state, &parent, &group, &its_session) != 4)
            continue;
        // A child that has ended but is not yet reaped counts too: its parent
        // has been woken by the end and is about to act on it, even when the
        // look catches it before the scheduler has marked it running.
        busy = its_session == session && (state == 'R' || state == 'D' || state == 'Z');
    }
    closedir(folder);
    return busy;
}

// Bytes the process has taken in with read calls so far (its whole life, files
// included); -1 when the kernel does not say.
long long chars_read(int pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/io", pid);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char io[512];
    ssize_t length = read(fd, io, sizeof io - 1);
    close(fd);
    if (length <= 0)
        return -1;
    io[length] = '\0';
    long long count = -1;
    if (sscanf(io, "rchar: %lld", &count) != 1)
        return -1;
    return count;
}

} // namespace

std::string kit_source_dir()
{
    return ORIM_KIT_SOURCE_DIR;
}
std::string build_dir()
{
    return ORIM_BUILD_DIR;
}

Terminal::Terminal(const LaunchOptions &options) : rows_(options.rows), cols_(options.cols)
{
    if (options.workdir.empty()) {
        workdir_ = scratch::make_folder("orim-kit.");
        own_workdir_ = true;
        fs::copy(kit_source_dir(), workdir_,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    } else {
        workdir_ = options.workdir;
    }

    vterm_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    // Built before fork: the child must not allocate between fork and exec.
    std::vector<std::string> environment;
    const char *keep[] = {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};
    for (const char *name : keep) {
        if (const char *value = getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    }
    std::vector<std::pair<std::string, std::string>> settings = {
        {"HOME", workdir_}, {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"ESCDELAY", "25"}};
    for (const auto &pair : options.env)
        settings.push_back(pair);
    for (const auto &setting : settings) {
        // Plain references: clang 14 cannot capture structured bindings in a lambda.
        const std::string &name = setting.first;
        const std::string &value = setting.second;
        std::erase_if(environment,
                      [&](const std::string &entry) { return entry.rfind(name + "=", 0) == 0; });
        if (!value.empty())
            environment.push_back(name + "=" + value);
    }
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> arguments = {options.program};
    arguments.insert(arguments.end(), options.args.begin(), options.args.end());
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0)
        throw std::runtime_error(std::string("forkpty: ") + strerror(errno));
    if (pid == 0) {
        if (chdir(workdir_.c_str()) != 0)
            _exit(126);
        if (options.stdinNotTerminal) {
            int null_fd = open("/dev/null", O_RDONLY);
            if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0)
                _exit(126);
            close(null_fd);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    vterm_output_set_callback(vterm_, write_to_program, this);
}

void Terminal::write_to_program(const char *bytes, size_t length, void *user)
{
    Terminal *terminal = static_cast<Terminal *>(user);
    if (terminal->master_ < 0)
        return;
    if (terminal->unread_sent_ == 0 && !terminal->exited_)
        terminal->chars_read_at_send_ = chars_read(terminal->pid_);
    write_all(terminal->master_, bytes, length);
    terminal->unread_sent_ += length;
    terminal->last_activity_ = Clock::now();
}

Terminal::~Terminal()
{
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0)
        close(master_);
    if (vterm_ != nullptr)
        vterm_free(vterm_);
    if (own_workdir_) {
        std::error_code ignored;
        fs::remove_all(workdir_, ignored);
    }
}

void Terminal::reap(bool block)
{
    if (exited_ || pid_ <= 0)
        return;
    int status = 0;
    pid_t result;
    do {
        result = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        exited_ = true;
        if (WIFEXITED(status))
            status_ = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            status_ = 128 + WTERMSIG(status);
    }
}

bool Terminal::pump(int timeout_ms)
{
    if (master_ < 0)
        return false;
    struct pollfd descriptor = {master_, POLLIN, 0};
    int ready = poll(&descriptor, 1, timeout_ms);
    if (ready <= 0)
        return true;
    char buffer[8192];
    ssize_t length = read(master_, buffer, sizeof buffer);
    if (length > 0) {
        last_activity_ = Clock::now();
        raw_.append(buffer, static_cast<size_t>(length));
        vterm_input_write(vterm_, buffer, static_cast<size_t>(length));
        return true;
    }
    if (length < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // EIO: every holder of the slave side has closed it. The modes it was left
    // in can still be read until the master closes too.
    read_modes();
    close(master_);
    master_ = -1;
    return false;
}

void Terminal::send(std::string_view bytes)
{
    write_to_program(bytes.data(), bytes.size(), this);
}

void Terminal::key(Key key)
{
    switch (key) {
    case Key::Up:
        vterm_keyboard_key(vterm_, VTERM_KEY_UP, VTERM_MOD_NONE);
        break;
    case Key::Down:
        vterm_keyboard_key(vterm_, VTERM_KEY_DOWN, VTERM_MOD_NONE);
        break;
    case Key::Left:
        vterm_keyboard_key(vterm_, VTERM_KEY_LEFT, VTERM_MOD_NONE);
        break;
    case Key::Right:
        vterm_keyboard_key(vterm_, VTERM_KEY_RIGHT, VTERM_MOD_NONE);
        break;
    case Key::Enter:
        vterm_keyboard_key(vterm_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
        break;
    case Key::Space:
        send(" ");
        break;
    case Key::F1:
        vterm_keyboard_key(vterm_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)), VTERM_MOD_NONE);
        break;
    case Key::Backspace:
        vterm_keyboard_key(vterm_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
        break;
    case Key::CtrlD:
        send("\x04");
        break;
    case Key::Delete:
        vterm_keyboard_key(vterm_, VTERM_KEY_DEL, VTERM_MOD_NONE);
        break;
    case Key::Tab:
        vterm_keyboard_key(vterm_, VTERM_KEY_TAB, VTERM_MOD_NONE);
        break;
    case Key::Escape:
        vterm_keyboard_key(vterm_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
        break;
    }
}

bool Terminal::wait_until(const std::function<bool()> &condition, int timeout_ms, const char *what)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        if (condition())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        if (!pump(static_cast<int>(std::min<long>(left.count(), 50)))) {
            reap(false);
            if (condition())
                return true;
            if (exited_)
                break;
            usleep(10000);
        }
    }
    std::string why = std::string("timed out waiting for ") + what;
    dump_screen(why.c_str());
    return false;
}

bool Terminal::wait_for_text(std::string_view text, int timeout_ms)
{
    std::string what = "text \"" + std::string(text) + "\"";
    return wait_until([&] { return screen_contains(text); }, timeout_ms, what.c_str());
}

bool Terminal::wait_for_text_gone(std::string_view text, int timeout_ms)
{
    std::string what = "text \"" + std::string(text) + "\" to disappear";
    return wait_until([&] { return !screen_contains(text); }, timeout_ms, what.c_str());
}

void Terminal::settle(int ms)
{
    // Quiet is the end of the reaction to the last key: nothing written for
    // QUIET_MS since that key or the last output, and nothing of the program's
    // session on a processor (a preempted redraw or a command it runs is not
    // quiet). A program that never falls quiet (a moving bar) is given `ms`, and
    // at least a second, as a loaded machine may hold a redraw that long.
    auto deadline = Clock::now() + std::chrono::milliseconds(std::max(ms, 1000));
    auto quiet = std::chrono::milliseconds(QUIET_MS);
    while (true) {
        auto now = Clock::now();
        if (now >= deadline)
            return;
        auto silent = now - last_activity_;
        if (silent >= quiet) {
            if (exited_ || master_ < 0)
                return;
            // The look through /proc is not one instant: a command that ends
            // while it runs can be seen ended, its parent still asleep before
            // the end woke it. A second look sees that parent running, and what
            // it wrote meanwhile is read before the terminal counts as quiet.
            if (!keys_taken() || session_busy(pid_) || session_busy(pid_)) {
                last_activity_ = now; // still to come: a whole quiet time more
                continue;
            }
            auto before = last_activity_;
            if (!pump(0)) {
                reap(false);
                return;
            }
            if (last_activity_ == before)
                return;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quiet - silent);
        if (!pump(static_cast<int>(std::max<long>(left.count(), 1)))) {
            reap(false);
            return;
        }
    }
}

// A key reaches the program through a kernel worker that a loaded machine can
// hold up longer than the quiet time; until then the program sleeps as if it
// had nothing to do. So quiet counts only once it has read what was sent.
bool Terminal::keys_taken()
{
    if (unread_sent_ == 0)
        return true;
    long long now_read = chars_read(pid_);
    if (now_read < 0 || chars_read_at_send_ < 0 ||
        now_read - chars_read_at_send_ >= static_cast<long long>(unread_sent_))
        unread_sent_ = 0;
    return unread_sent_ == 0;
}

Cell Terminal::cell(int row, int col) const
{
    Cell result;
    VTermScreenCell raw = {};
    VTermPos position = {row, col};
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_ ||
        !vterm_screen_get_cell(screen_, position, &raw)) {
        result.text = " ";
        return result;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i)
        result.text += encode_utf8(raw.chars[i]);
    if (result.text.empty())
        result.text = " ";
    if (!VTERM_COLOR_IS_DEFAULT_FG(&raw.fg) && VTERM_COLOR_IS_INDEXED(&raw.fg))
        result.fg = raw.fg.indexed.idx;
    if (!VTERM_COLOR_IS_DEFAULT_BG(&raw.bg) && VTERM_COLOR_IS_INDEXED(&raw.bg))
        result.bg = raw.bg.indexed.idx;
    result.bold = raw.attrs.bold != 0;
    result.italic = raw.attrs.italic != 0;
    result.underline = raw.attrs.underline != 0;
    result.reverse = raw.attrs.reverse != 0;
    return result;
}

std::string Terminal::row_text(int row) const
{
    std::string text;
    for (int col = 0; col < cols_; ++col)
        text += cell(row, col).text;
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string Terminal::screen_text() const
{
    std::string text;
    for (int row = 0; row < rows_; ++row) {
        text += row_text(row);
        text += '\n';
    }
    return text;
}

bool Terminal::screen_contains(std::string_view text) const
{
    return find_text(text).first >= 0;
}

std::pair<int, int> Terminal::find_text(std::string_view text) const
{
    for (int row = 0; row < rows_; ++row) {
        // Column positions count cells, so search cell by cell (box characters are multi-byte).
        std::vector<std::string> cells;
        for (int col = 0; col < cols_; ++col)
            cells.push_back(cell(row, col).text);
        for (int col = 0; col < cols_; ++col) {
            std::string joined;
            for (int k = col; k < cols_ && joined.size() < text.size(); ++k)
                joined += cells[static_cast<size_t>(k)];
            if (joined.compare(0, text.size(), text) == 0)
                return {row, col};
        }
    }
    return {-1, -1};
}

void Terminal::resize(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vterm_, rows, cols);
    struct winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0 && ioctl(master_, TIOCSWINSZ, &size) != 0)
        throw std::runtime_error(std::string("TIOCSWINSZ: ") + strerror(errno));
}

int Terminal::wait_exit(int timeout_ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Clock::now() < deadline) {
        bool open = pump(20);
        reap(false);
        if (exited_ && !open)
            return status_;
        if (exited_) {
            // Drain what the program wrote just before it ended.
            while (pump(20)) {
                if (Clock::now() >= deadline)
                    break;
            }
            return status_;
        }
        if (!open)
            usleep(5000);
    }
    dump_screen("timed out waiting for the program to end");
    return -1;
}

std::string Terminal::output_after_curses() const
{
    size_t end = raw_.rfind("\x1b[?1049l");
    std::string tail = end == std::string::npos ? raw_ : raw_.substr(end + 8);
    return strip_escapes(tail);
}

void Terminal::signal(int number)
{
    if (!exited_ && pid_ > 0 && kill(pid_, number) != 0)
        throw std::runtime_error(std::string("kill: ") + strerror(errno));
}

void Terminal::read_modes()
{
    struct termios modes = {};
    if (master_ < 0 || tcgetattr(master_, &modes) != 0)
        return;
    modes_.known = true;
    modes_.echo = (modes.c_lflag & ECHO) != 0;
    modes_.canonical = (modes.c_lflag & ICANON) != 0;
}

Terminal::Modes Terminal::modes()
{
    read_modes();
    return modes_;
}

bool Terminal::on_alternate_screen() const
{
    size_t entered = raw_.rfind("\x1b[?1049h");
    if (entered == std::string::npos)
        return false;
    size_t left = raw_.rfind("\x1b[?1049l");
    return left == std::string::npos || left < entered;
}

void Terminal::dump_screen(const char *why) const
{
    fprintf(stderr, "---- screen (%dx%d): %s ----\n", rows_, cols_, why);
    for (int row = 0; row < rows_; ++row)
        fprintf(stderr, "%2d|%s\n", row, row_text(row).c_str());
    fprintf(stderr, "---- end of screen ----\n");
}

} // namespace tui
