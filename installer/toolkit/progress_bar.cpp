// The activity bar shown while a child process runs a long command: it sweeps from
// 0 to 100 and starts over until the child ends. It measures nothing.
#include "toolkit/progress_bar.h"

#include "common/bounded_copy.h"
#include "toolkit/menu_draw.h"
#include "toolkit/terminal_setup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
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

int wait_with_progress_bar(pid_t child, useconds_t pause, bool withNumber, bool (*stopRequested)())
{
    bool stopSent = false;
    WINDOW *win = newwin(PROGRESS_WINDOW_ROWS, PROGRESS_WINDOW_COLS, PROGRESS_WINDOW_ROW,
                         PROGRESS_WINDOW_COL);
    if (win != nullptr)
        wrefresh(win);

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
            // Not reaped yet, so the id is still this child's.
            (void)kill(child, SIGTERM);
            stopSent = true;
        }
        draw_progress_bar(win, percent, withNumber);
        percent = progress_next_percent(percent);
        usleep(pause);
    }

    if (win != nullptr)
        delwin(win);
    return result;
}
