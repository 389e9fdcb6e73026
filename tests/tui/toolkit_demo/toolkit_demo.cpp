// A small program that shows one screen of the menu toolkit at a time, so the
// end-to-end tests can drive the help screen, the text form, the scroll window and
// the progress bar without the installer's submenus. Results that a test checks
// are printed after curses has ended.
//
//   toolkit_demo help <help file>
//   toolkit_demo form <text 1> <text 2> [arrows]
//   toolkit_demo scroll <file> [heading]
//   toolkit_demo items <item file> <description file>
//   toolkit_demo bar <percent> <0|1 number>
//   toolkit_demo wait <milliseconds the child sleeps> <exit code, or -signal>
//   toolkit_demo wait-ended <exit code>
#include "common/bounded_copy.h"
#include "offline_config.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/scroll_window.h"
#include "toolkit/terminal_setup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

const char *demoOps[] = {"Show a form", "Second entry", " ", "<HELP>", "<DONE>", nullptr};
const char *demoDesc[] = {"First entry of the demo menu.",
                          "Second entry of the demo menu.",
                          " ",
                          "A help menu with more verbose descriptions for each field.",
                          "Leave the demo",
                          nullptr};
const MenuProperties demoProps = {"Toolkit Demo", "<DONE> to exit", 5, 80, 5, 1, 6};
const MenuItems demoItems = {6, "Settings:", demoOps, demoDesc};

// The installer's own curses set-up, colour pairs and main window, so the demo's
// screens look exactly like the program's.
WINDOW *open_demo_screen()
{
    start_curses();
    refresh();
    return create_main_window();
}

void stop_curses(WINDOW *win)
{
    if (win != nullptr)
        delwin(win);
    endwin();
}

void redraw_demo(MenuData *data)
{
    wclear(data->win);
    menu_draw(data);
}

// Waits for a key with a note on the screen, so a test can read what is drawn.
void wait_for_key(WINDOW *win, const char *note)
{
    mvwaddstr(win, 1, 1, note);
    wrefresh(win);
    wgetch(win);
}

int run_help(WINDOW *win, const char *helpPath)
{
    MenuData menu = {};
    if (create_menu(&menu, win, &demoProps, &demoItems, nullptr) != 0)
        return 2;
    menu.draw = redraw_demo;
    if (create_help_menu_window(&menu, "Toolkit Demo Help", helpPath) != 0) {
        destroy_menu(&menu);
        return 2;
    }
    redraw_demo(&menu);
    wrefresh(win);
    menu_loop(&menu);
    unpost_menu(menu.menu);
    destroy_help_menu(&menu);
    destroy_menu(&menu);
    stop_curses(win);
    printf("help demo done, help screen released: %s\n", menu.help == nullptr ? "yes" : "no");
    return 0;
}

// A menu of entries read from item files, as the device and component menus load
// theirs, with the blank line, "<HELP>" and "<DONE>" after them.
int run_items(WINDOW *win, const char *itemPath, const char *descPath)
{
    static char names[ITEM_FILE_ROWS][ITEM_FILE_COLS];
    static char descs[ITEM_FILE_ROWS][ITEM_FILE_COLS];
    int count = read_menu_items_from_files(itemPath, descPath, names, descs);
    static const char *ops[ITEM_FILE_ROWS + 4];
    static const char *desc[ITEM_FILE_ROWS + 4];
    for (int i = 0; i < count; ++i) {
        ops[i] = names[i];
        desc[i] = descs[i];
    }
    const char *tail[] = {" ", "<HELP>", "<DONE>"};
    for (int i = 0; i < 3; ++i) {
        ops[count + i] = tail[i];
        desc[count + i] = tail[i];
    }
    const MenuItems items = {count + 4, "Devices:", ops, desc};
    MenuData menu = {};
    if (create_menu(&menu, win, &demoProps, &items, nullptr) != 0)
        return 2;
    menu.draw = redraw_demo;
    redraw_demo(&menu);
    wrefresh(win);
    menu_loop(&menu);
    unpost_menu(menu.menu);
    destroy_menu(&menu);
    stop_curses(win);
    printf("items demo done, %d entries\n", count);
    return 0;
}

std::string field_text(FIELD *field)
{
    std::string text = field_buffer(field, 0);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

int run_form(WINDOW *win, const char *first, const char *second, bool arrows)
{
    MenuData menu = {};
    if (create_menu(&menu, win, &demoProps, &demoItems, nullptr) != 0)
        return 2;
    menu.draw = redraw_demo;
    orim::copy_text(menu.formControlMsg, "Type the text : Enter to keep it : Ctrl+D to clear");
    if (create_form(&menu, win, 2, 50, 1, 14, 30) != 0) {
        destroy_menu(&menu);
        return 2;
    }
    set_field_buffer(menu.fields[0], 0, first);
    set_field_buffer(menu.fields[1], 0, second);

    post_form(menu.form);
    menu_draw(&menu);
    print_form_control_msg(&menu);
    form_loop(&menu, arrows);
    unpost_form(menu.form);
    unpost_menu(menu.menu);

    std::string text1 = field_text(menu.fields[0]);
    std::string text2 = field_text(menu.fields[1]);
    destroy_form(&menu);
    destroy_menu(&menu);
    stop_curses(win);
    printf("field 1: [%s] length %zu\nfield 2: [%s]\n", text1.c_str(), text1.size(), text2.c_str());
    return 0;
}

int run_scroll(WINDOW *win, const char *path, const char *heading)
{
    int count = -1;
    int result = display_scroll_window("Toolkit Scroll Window", heading, path, &count);
    stop_curses(win);
    printf("scroll result %d count %d\n", result, count);
    return 0;
}

int run_bar(WINDOW *win, int percent, bool withNumber)
{
    WINDOW *bar = newwin(3, 83, 30, 5);
    if (bar == nullptr) {
        stop_curses(win);
        return 2;
    }
    draw_progress_bar(bar, percent, withNumber);
    mvaddstr(1, 1, "bar drawn, press a key");
    refresh();
    wgetch(bar);
    delwin(bar);
    stop_curses(win);
    return 0;
}

// The child ends with `code`, or is killed by signal -code.
pid_t start_child(int sleepMs, int code)
{
    pid_t child = fork();
    if (child == 0) {
        if (sleepMs > 0)
            usleep(static_cast<useconds_t>(sleepMs) * 1000);
        if (code < 0)
            raise(-code);
        _exit(code & 0xFF);
    }
    return child;
}

int report_child(WINDOW *win, int status)
{
    char line[64];
    orim::format_text(line, "child status %d, press a key", status);
    wait_for_key(win, line);
    stop_curses(win);
    printf("child status %d\n", status);
    return 0;
}

int run_wait(WINDOW *win, int sleepMs, int code)
{
    pid_t child = start_child(sleepMs, code);
    if (child < 0) {
        stop_curses(win);
        perror("fork");
        return 2;
    }
    int status = wait_with_progress_bar(child, 5000, false);
    return report_child(win, status);
}

int run_wait_ended(WINDOW *win, int code)
{
    pid_t child = start_child(0, code);
    if (child < 0) {
        stop_curses(win);
        perror("fork");
        return 2;
    }
    // Let the child end first, leaving it to be reaped by the function under test.
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
        stop_curses(win);
        perror("waitid");
        return 2;
    }
    int status = wait_with_progress_bar(child, 5000, false);
    return report_child(win, status);
}

int run_mode(const std::string &mode, WINDOW *win, int argc, char **argv)
{
    if (mode == "help")
        return run_help(win, argv[2]);
    if (mode == "form")
        return run_form(win, argv[2], argv[3], argc >= 5 && strcmp(argv[4], "arrows") == 0);
    if (mode == "scroll")
        return run_scroll(win, argv[2], argc >= 4 ? argv[3] : nullptr);
    if (mode == "items")
        return run_items(win, argv[2], argv[3]);
    if (mode == "bar")
        return run_bar(win, atoi(argv[2]), atoi(argv[3]) != 0);
    if (mode == "wait")
        return run_wait(win, atoi(argv[2]), atoi(argv[3]));
    return run_wait_ended(win, atoi(argv[2]));
}

int usage()
{
    fprintf(stderr, "usage: toolkit_demo help|form|scroll|items|bar|wait|wait-ended ...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    std::string mode = argv[1];
    bool known = (mode == "help" && argc == 3) || (mode == "form" && argc >= 4) ||
                 (mode == "scroll" && argc >= 3) || (mode == "items" && argc == 4) ||
                 (mode == "bar" && argc == 4) || (mode == "wait" && argc == 4) ||
                 (mode == "wait-ended" && argc == 3);
    if (!known)
        return usage();

    WINDOW *win = open_demo_screen();
    if (win == nullptr) {
        endwin();
        fprintf(stderr, "the terminal is too small\n");
        return 2;
    }
    return run_mode(mode, win, argc, argv);
}
