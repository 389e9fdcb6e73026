// A tiny curses program the harness's own tests drive: it draws a coloured,
// bold text, echoes the key codes it reads, and prints them again after curses
// has ended, so the harness's key encoding, colours and exit handling are checked
// against a real curses program. "b" and "c" answer only after a long silent
// computation, in the program itself or in a child it waits for, as a loaded
// machine or an outside command would delay a redraw.
#include <curses.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Keeps a processor busy without writing anything.
void compute_silently(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    volatile unsigned sink = 0;
    while (std::chrono::steady_clock::now() < end)
        sink = sink + 1;
}

} // namespace

int main()
{
    initscr();
    start_color();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    curs_set(0);
    init_pair(1, COLOR_RED, COLOR_BLACK);
    attron(COLOR_PAIR(1) | A_BOLD);
    mvprintw(2, 5, "probe ready");
    attroff(COLOR_PAIR(1) | A_BOLD);
    mvprintw(3, 5, "size %dx%d", LINES, COLS);
    refresh();
    // ncurses can miss a resize signal that lands just before it blocks, so wait
    // in short slices: the next slice notices the new size.
    timeout(100);
    std::string keys;
    while (true) {
        int key = getch();
        if (key == ERR)
            continue;
        if (key == 'q')
            break;
        if (key == 'b' || key == 'c') {
            if (key == 'b') {
                compute_silently(400);
            } else {
                pid_t child = fork();
                if (child == 0) {
                    compute_silently(400);
                    _exit(0);
                }
                int status = 0;
                if (child < 0 || waitpid(child, &status, 0) != child)
                    return 4;
            }
            mvprintw(6, 5, "%s done", key == 'b' ? "busy" : "child");
            refresh();
            continue;
        }
        if (key == KEY_RESIZE) {
            mvprintw(3, 5, "size %dx%d", LINES, COLS);
            clrtoeol();
            refresh();
            continue;
        }
        keys += std::to_string(key) + " ";
        mvprintw(5, 5, "keys: %s", keys.c_str());
        refresh();
    }
    endwin();
    printf("probe keys: %s\n", keys.c_str());
    return 3;
}
