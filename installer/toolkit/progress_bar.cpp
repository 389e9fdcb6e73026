// The activity bar shown while a child process runs a long command: it sweeps from
// 0 to 100 and starts over until the child ends. It measures nothing.
#include "toolkit/progress_bar.h"

#include "common/bounded_copy.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int progress_filled_cells(int percent)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    return percent * PROGRESS_BAR_CELLS / 100;
}

bool format_progress_bar(int percent, bool withNumber, char *out, size_t outSize)
{
    if (out == nullptr || outSize < static_cast<size_t>(PROGRESS_BAR_TEXT_LENGTH) + 1) {
        if (out != nullptr && outSize > 0)
            out[0] = '\0';
        return false;
    }
    int filled = progress_filled_cells(percent);
    out[0] = '[';
    for (int cell = 0; cell < PROGRESS_BAR_CELLS; ++cell)
        out[1 + cell] = cell < filled ? '#' : ' ';
    out[PROGRESS_BAR_TEXT_LENGTH - 1] = ']';
    out[PROGRESS_BAR_TEXT_LENGTH] = '\0';
    if (withNumber) {
        char number[8];
        orim::format_text(number, "%3d%%", percent);
        // The number stands over "[" and the first cells; its terminator must not cut the bar.
        memcpy(out, number, strnlen(number, 4));
    }
    return true;
}

int progress_next_percent(int percent)
{
    return (percent + 1) % 101;
}

int child_result_from_wait_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

void draw_progress_bar(WINDOW *win, int percent, bool withNumber)
{
    if (win == nullptr)
        return;
    char bar[PROGRESS_BAR_TEXT_LENGTH + 1];
    format_progress_bar(percent, withNumber, bar, sizeof bar);
    mvwaddstr(win, PROGRESS_BAR_ROW, PROGRESS_BAR_COL, bar);
    wrefresh(win);
}

namespace
{

WINDOW *new_bar_window()
{
    WINDOW *win = newwin(PROGRESS_WINDOW_ROWS, PROGRESS_WINDOW_COLS, PROGRESS_WINDOW_ROW,
                         PROGRESS_WINDOW_COL);
    if (win != nullptr)
        wrefresh(win);
    return win;
}

// The size the terminal has now; false when it cannot be asked.
bool terminal_size_now(int *rows, int *cols)
{
    struct winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    *rows = size.ws_row;
    *cols = size.ws_col;
    return true;
}

// Curses learns of a resize only when a key is read, and none is read while the
// child runs: follow it here. Too small, the notice stands instead of the bar;
// big enough again, the notice goes and the bar comes back in a window of its
// own (the small terminal may have cut the old one). resizeterm also queues
// KEY_RESIZE, so the screen behind is drawn anew once the wait is over.
void follow_terminal_size(WINDOW **win, bool *noticeShown)
{
    int rows = 0;
    int cols = 0;
    if (!terminal_size_now(&rows, &cols) || (rows == LINES && cols == COLS))
        return;
    if (resizeterm(rows, cols) != OK)
        return;
    if (!terminal_size_fits(rows, cols)) {
        show_terminal_size_notice();
        *noticeShown = true;
        return;
    }
    if (*noticeShown) {
        werase(stdscr);
        wrefresh(stdscr);
        *noticeShown = false;
    }
    if (*win != nullptr)
        delwin(*win);
    *win = new_bar_window();
}

// The whole pause, even when a signal (a resize) cuts the sleep short.
void pause_for(useconds_t pause)
{
    struct timespec left = {static_cast<time_t>(pause / 1000000),
                            static_cast<long>(pause % 1000000) * 1000};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

} // namespace

int wait_with_progress_bar(pid_t child, useconds_t pause, bool withNumber, bool (*stopRequested)())
{
    bool stopSent = false;
    bool noticeShown = false;
    WINDOW *win = new_bar_window();

    int percent = 0;
    int status = 0;
    int result = -1;
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            result = child_result_from_wait_status(status);
            break;
        }
        if (ended < 0) {
            if (errno == EINTR)
                continue;
            // Not our child, or no such process: nothing to wait for.
            result = -1;
            break;
        }
        if (!stopSent && stopRequested != nullptr && stopRequested()) {
            // Not reaped yet, so the id is still this child's. A child leading a
            // process group of its own has its helpers there: they end with it.
            pid_t group = getpgid(child);
            (void)kill(group == child ? -child : child, SIGTERM);
            stopSent = true;
        }
        follow_terminal_size(&win, &noticeShown);
        if (!noticeShown)
            draw_progress_bar(win, percent, withNumber);
        percent = progress_next_percent(percent);
        pause_for(pause);
    }

    if (win != nullptr)
        delwin(win);
    // Keys typed while the child ran were meant for no screen: an Enter must not
    // act on the menu behind the bar afterwards. Only the terminal's queue goes;
    // a resize noted by curses stays, so the screen is still drawn anew.
    (void)tcflush(STDIN_FILENO, TCIFLUSH);
    return result;
}
