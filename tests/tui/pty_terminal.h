// Runs a program in a pseudo-terminal read by a real terminal emulator, so tests
// see the screen as a user would: characters, colours and attributes per cell.
#ifndef ORIM_TESTS_PTY_TERMINAL_H
#define ORIM_TESTS_PTY_TERMINAL_H

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tui
{

struct LaunchOptions {
    std::string program;           // absolute path of the program to start
    std::vector<std::string> args; // arguments after argv[0]
    int rows = 40;
    int cols = 100;
    // Extra environment on top of a clean one (PATH, HOME=<temp>, TERM=xterm-256color,
    // LANG=C.UTF-8, ESCDELAY=25, TERMINFO unset). A pair with an empty value unsets it.
    std::vector<std::pair<std::string, std::string>> env;
    // Working directory of the program. Empty: a fresh temporary copy of the sample kit
    // (removed by the destructor).
    std::string workdir;
    // Standard input from /dev/null instead of the terminal.
    bool stdinNotTerminal = false;
};

enum class Key { Up, Down, Left, Right, Enter, Space, F1, Backspace, CtrlD, Delete, Tab, Escape };

struct Cell {
    std::string text; // UTF-8 of the cell, " " for an empty cell
    int fg = -1;      // palette index 0-255, -1 for the terminal's default
    int bg = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool reverse = false;
};

// Path of the sample kit in the source tree and of built programs.
std::string kit_source_dir();
std::string build_dir();

class Terminal
{
public:
    explicit Terminal(const LaunchOptions &options);
    ~Terminal(); // kills the program if it still runs, removes the temporary kit
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    void send(std::string_view bytes);
    void key(Key key);
    void type(std::string_view text) { send(text); }

    // Reads the program's output until the condition holds or the timeout passes.
    // On timeout the screen is printed to standard error and false returned.
    bool wait_for_text(std::string_view text, int timeout_ms = 5000);
    bool wait_for_text_gone(std::string_view text, int timeout_ms = 5000);
    bool wait_until(const std::function<bool()> &condition, int timeout_ms = 5000,
                    const char *what = "condition");
    // Reads output until the program has finished its reaction to the last key:
    // the terminal quiet for a few tens of milliseconds while nothing of the
    // program's session runs. So a check that something does NOT appear looks
    // at the screen the key left. Gives up after `ms` (at least a second) when
    // the program keeps drawing.
    void settle(int ms = 300);

    std::string row_text(int row) const; // trailing blanks removed
    std::string screen_text() const;     // all rows, joined with '\n'
    bool screen_contains(std::string_view text) const;
    // Position of the first occurrence of text on the screen, {-1, -1} when absent.
    std::pair<int, int> find_text(std::string_view text) const;
    Cell cell(int row, int col) const;

    void resize(int rows, int cols); // TIOCSWINSZ on the pty, which raises SIGWINCH
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Waits for the program to end. Exit status, 128 + signal when killed, -1 on timeout.
    int wait_exit(int timeout_ms = 5000);
    bool exited() const { return exited_; }
    // Every byte the program wrote to the terminal, and the part written after its
    // last exit from curses (the alternate screen), so what it printed on the plain terminal.
    const std::string &raw_output() const { return raw_; }
    // After a resize curses leaves and re-enters its screen mode and switches the
    // arrow keys back to their application codes only when it next waits for a
    // key; an arrow sent before that reaches it as plain bytes. Waits for that.
    bool wait_for_arrow_keys(int timeout_ms = 5000)
    {
        return wait_until(
            [&] {
                size_t on = raw_.rfind("\x1b[?1h");
                size_t off = raw_.rfind("\x1b[?1l");
                return on != std::string::npos && (off == std::string::npos || on > off);
            },
            timeout_ms, "the arrow keys in application mode");
    }
    std::string output_after_curses() const;

    // Sends a signal to the program alone (not to its process group), as a
    // hang-up or a kill from another terminal would reach it.
    void signal(int number);

    // The line discipline's modes of the terminal as the program left them: read
    // from the pty, or as they were when the program closed it.
    struct Modes {
        bool known = false;     // false when the pty could not be asked
        bool echo = false;      // typed characters are echoed
        bool canonical = false; // input is read line by line
    };
    Modes modes();
    // True while the program's last switch to the alternate screen has not been
    // undone, as the raw output shows.
    bool on_alternate_screen() const;

    const std::string &workdir() const { return workdir_; }
    void dump_screen(const char *why) const;

private:
    bool pump(int timeout_ms); // reads what is available; false when the pty closed
    void reap(bool block);
    // Writes to the program (keys, the emulator's replies) and notes the time.
    static void write_to_program(const char *bytes, size_t length, void *user);
    // True once the program has read every byte sent to it.
    bool keys_taken();

    VTerm *vterm_ = nullptr;
    VTermScreen *screen_ = nullptr;
    int master_ = -1;
    int pid_ = -1;
    int rows_ = 0;
    int cols_ = 0;
    bool exited_ = false;
    int status_ = -1;
    void read_modes();

    std::string raw_;
    // Last byte sent to or read from the program, the start of a quiet time.
    std::chrono::steady_clock::time_point last_activity_ = std::chrono::steady_clock::now();
    // Bytes sent since the program was last seen to have read all it was sent,
    // and its read count when the first of them went out.
    size_t unread_sent_ = 0;
    long long chars_read_at_send_ = -1;
    Modes modes_;
    std::string workdir_;
    bool own_workdir_ = false;
};

} // namespace tui

#endif
