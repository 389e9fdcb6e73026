// A tiny curses program the harness's own tests drive: it draws a coloured,
// bold text, echoes the key codes it reads, and prints them again after curses
// has ended, so the harness's key encoding, colours and exit handling are checked
// against a real curses program.
#include <curses.h>

#include <cstdio>
#include <string>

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
