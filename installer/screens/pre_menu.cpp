// The pre-install menu. Every action is a run of the kit's installer script with
// a "deps=" argument; the script leaves its package list in deps_list.txt.
#include "screens/pre_menu.h"

#include "common/bounded_copy.h"
#include "host/run_command.h"
#include "host/session_events.h"
#include "host/session_log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// After a validate run, this file exists only when the script found something missing. Its absence
// is read as "all installed".
const char *const DEPS_LIST_FILE = "deps_list.txt";
const char *const INSTALLER_SCRIPT = "./orim-installer.sh";
const char *const LOGS_FOLDER = "logs";
const char *const VALIDATE_ERRORS_FILE = "logs/deps-validate-errors.log";

namespace
{

// Items 0 to 2 are the category toggles and 4 to 6 the actions. The blank rows and <HELP>/<DONE>
// complete the eleven entries counted below with the closing nullptr.
const char *preMenuOps[] = {
    "Orim     [ ]",
    "Driver   [ ]",
    "Graphics [ ]",
    " ",
    "    Display  Dependencies",
    "    Validate Dependencies",
    "    Install  Dependencies",
    " ",
    "<HELP>",
    "<DONE>",
    nullptr,
};

const char *preMenuDesc[] = {
    "Select for Orim dependencies.",
    "Select for vazire dependencies.",
    "Select for graphics libs (Mesa) dependencies.",
    " ",
    "Display a list of all required dependencies.",
    "Validate required dependencies.",
    "Install required dependencies.",
    " ",
    "A help menu with more verbose descriptions for each field.",
    "Exit to Main Menu",
    nullptr,
};

MenuItems preMenuItems = {11, "Settings:", preMenuOps, preMenuDesc};

const MenuProperties preMenuProps = {"Pre-Install Configuration",
                                     "<DONE> to exit : Enter key to select or toggle",
                                     10,
                                     80,
                                     9,
                                     2,
                                     11};

MenuData menuPre;

// Rows 7 and 8 show either the dependency file or, after a failed install, the logs path. Rows 23
// and 24 hold the OEM notes.
enum : int {
    HEADING_ROW = 5,
    HEADING_COL = 3,
    FILE_ROW = 7,
    FILE_COL = 5,
    LOGS_PATH_ROW = 8,
    MARK_COL = 15,
    FIRST_CATEGORY_ROW = 9,
    OEM_KERNEL_ROW = 23,
    OEM_DRIVER_ROW = 24,
    NOTE_COL = 3,
    NOTE_WIDTH = 80,
    CWD_LENGTH = 512,
    PATH_LENGTH = 1024,
    // Five milliseconds, handed to wait_with_progress_bar as its pause between updates.
    PROGRESS_PAUSE_US = 5000,
};

// Working directory joined with `name`; empty when the directory is unknown.
void working_dir_path(const char *name, char (&out)[PATH_LENGTH])
{
    char cwd[CWD_LENGTH];
    out[0] = '\0';
    // A working directory longer than CWD_LENGTH bytes makes getcwd fail. The result then stays
    // empty and callers skip drawing the path.
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return;
    orim::format_text(out, "%s/%s", cwd, name);
}

// Blanks a row from column 1 to the inner edge of the border.
void blank_row(WINDOW *win, int row)
{
    // MAIN_WINDOW_COLS - 2 blanks starting at column 1 leave both border columns standing.
    mvwprintw(win, row, 1, "%*s", MAIN_WINDOW_COLS - 2, "");
}

ITEM *current_pre_item()
{
    return current_item(menuPre.menu);
}

bool item_is_selectable(const ITEM *item)
{
    return item != nullptr && (item_opts(item) & O_SELECTABLE) != 0;
}

// Where the validate run's standard error goes: a file in the kit's log folder,
// so nothing the script writes lands on the curses screen. -1 when it cannot be
// made; the errors are then discarded.
int open_validate_errors()
{
    // An existing folder counts as success. Any other mkdir failure gives -1, and the run's errors
    // are discarded.
    if (mkdir(LOGS_FOLDER, 0755) != 0 && errno != EEXIST)
        return -1;
    // O_TRUNC drops the previous run's errors, so the file holds only this run's. O_CLOEXEC closes
    // this descriptor itself on exec in any child.
    return open(VALIDATE_ERRORS_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

bool file_has_text(const char *path)
{
    struct stat info {
    };
    // A failed stat and an empty file both count as "no errors written".
    return stat(path, &info) == 0 && info.st_size > 0;
}

// Runs the script with "deps=list" and the chosen words, then shows the list it wrote. For orim
// and graphics the arguments are "deps=list orim graphics ", with a trailing space from the word
// list. The log entry is written before the outcome is reported.
void display_dependencies(MenuData *data)
{
    char words[PRE_WORD_LIST_LENGTH];
    char arguments[COMMAND_LINE_LENGTH];
    int count = 0;
    const char *title = pre_deps_title(g_pPreConfig);

    pre_deps_word_list(g_pPreConfig, words);
    orim::format_text(arguments, "deps=list %s", words);
    CommandResult run = execute_cmd_result(INSTALLER_SCRIPT, arguments, nullptr);
    // The screen is restored before any message is drawn over it.
    resume_screen_after_run(data);
    session_log_dependencies("list", g_pPreConfig,
                             command_outcome(run) == CommandOutcome::Succeeded ? "listed"
                                                                               : "not listed");
    switch (command_outcome(run)) {
    case CommandOutcome::Succeeded:
        break;
    case CommandOutcome::Interrupted:
        print_menu_warning_msg(data, "Display Dependencies interrupted.");
        return;
    case CommandOutcome::NotStarted:
        print_menu_err_msg(data, "Cannot start %s.", INSTALLER_SCRIPT);
        return;
    case CommandOutcome::Failed:
        // No list was written, so no count is claimed.
        print_menu_err_msg(data, "Failed to list dependencies. Exit status %d.", run.status);
        return;
    }
    // A nonzero return means the list file could not be read. On success, count receives the
    // number of entries shown.
    if (display_scroll_window(title, "Required:", DEPS_LIST_FILE, &count) != 0) {
        print_menu_err_msg(data, "The script left no readable %s.", DEPS_LIST_FILE);
        return;
    }
    // The scroll window covered the menu, so the whole menu window is marked for redrawing.
    touchwin(data->win);
    print_menu_msg(data, COLOR_PAIR(PAIR_WHITE), "%d Dependencies required. %s written.", count,
                   DEPS_LIST_FILE);
}

// After a failed run, what the script wrote to standard error, then the status.
void report_validate_failure(MenuData *data, const CommandResult &run, bool errorsWritten)
{
    if (errorsWritten) {
        char heading[96];
        orim::format_text(heading, "Errors, kept in %s:", VALIDATE_ERRORS_FILE);
        (void)display_scroll_window("Validate Dependencies", heading, VALIDATE_ERRORS_FILE,
                                    nullptr);
        touchwin(data->win);
    }
    print_menu_err_msg(data, "Failed to validate dependencies. Exit status %d.", run.status);
}

// The verdict as the log keeps it; a validate that ran to its end is also what
// the saved answers ask an unattended run to repeat.
void log_validate_result(const CommandResult &run)
{
    // Built for the session log. A successful run sets depsValidated whether or not anything was
    // missing.
    char result[96];
    switch (command_outcome(run)) {
    case CommandOutcome::Succeeded:
        g_pPreConfig->depsValidated = true;
        // Only the file's existence is checked. validate_dependencies removes any old copy before
        // the run, so existence here means this run wrote it.
        orim::format_text(result, "%s",
                          access(DEPS_LIST_FILE, F_OK) == 0
                              ? "dependencies missing, listed in deps_list.txt"
                              : "all dependencies installed");
        break;
    case CommandOutcome::Interrupted:
        orim::copy_text(result, "interrupted");
        break;
    case CommandOutcome::NotStarted:
        orim::copy_text(result, "not started");
        break;
    case CommandOutcome::Failed:
        orim::format_text(result, "failed, exit status %d", run.status);
        break;
    }
    session_log_dependencies("validate", g_pPreConfig, result);
}

// Order matters: unpost and title first, remove the stale list, open the error file, then run.
// Only after the screen is resumed are the error file and the outcome examined.
void validate_dependencies(MenuData *data)
{
    const char *slots[PRE_WORD_SLOTS];
    int count = 0;

    // The menu is unposted because draw_window_title erases the whole window.
    unpost_menu(data->menu);
    draw_window_title(data->win, "Validate Dependencies");
    pre_deps_word_slots(g_pPreConfig, slots);
    // The list's absence after the run is what says "nothing missing"; a list
    // left by an earlier run must not be read as this run's answer.
    if (unlink(DEPS_LIST_FILE) != 0 && errno != ENOENT) {
        print_menu_err_msg(data, "Cannot remove the old %s.", DEPS_LIST_FILE);
        return;
    }
    int errorFd = open_validate_errors();
    // The slots are packed from the front with nullptr after the last chosen word. The argument
    // vector therefore ends right after the real words. For example, with only graphics chosen,
    // the script sees "deps=validate graphics".
    CommandResult run = execute_cmd_with_progress(INSTALLER_SCRIPT, "deps=validate", slots[0],
                                                  slots[1], slots[2], errorFd);
    resume_screen_after_run(data);
    bool errorsWritten = false;
    // The descriptor is closed only after the run. An empty error file is deleted, so the log
    // folder keeps error files only when the script wrote something.
    if (errorFd >= 0) {
        close(errorFd);
        errorsWritten = file_has_text(VALIDATE_ERRORS_FILE);
        if (!errorsWritten)
            (void)unlink(VALIDATE_ERRORS_FILE);
    }
    touchwin(data->win);
    log_validate_result(run);
    switch (command_outcome(run)) {
    case CommandOutcome::Interrupted:
        // Whatever list the stopped run had begun is no answer either.
        (void)unlink(DEPS_LIST_FILE);
        print_menu_warning_msg(data, "Validate Dependencies interrupted; nothing was checked.");
        return;
    case CommandOutcome::NotStarted:
        print_menu_err_msg(data, "Cannot start %s.", INSTALLER_SCRIPT);
        return;
    case CommandOutcome::Failed:
        report_validate_failure(data, run, errorsWritten);
        return;
    case CommandOutcome::Succeeded:
        break;
    }
    // No readable list after a successful run means nothing is missing. The user acknowledges
    // before the green message replaces the screen's text.
    if (display_scroll_window("Validate Dependencies", "Missing:", DEPS_LIST_FILE, &count) != 0) {
        wait_for_user_input(data->win, 3, 1, "All dependencies installed.");
        print_menu_msg(data, COLOR_PAIR(PAIR_GREEN), "All dependencies installed.");
    } else {
        touchwin(data->win);
        print_menu_warning_msg(data, "%d Dependencies missing. %s written.", count, DEPS_LIST_FILE);
    }
}

// Returns false when the run did not succeed.
bool install_dependencies(MenuData *data)
{
    // Runs "deps=install-only" with the chosen words in the menu's window. The return value tells
    // process_pre_menu whether to show the logs path.
    char words[PRE_WORD_LIST_LENGTH];
    char arguments[COMMAND_LINE_LENGTH];

    pre_deps_word_list(g_pPreConfig, words);
    orim::format_text(arguments, "deps=install-only %s", words);
    CommandResult run = execute_cmd_visible(INSTALLER_SCRIPT, arguments, data->win);
    CommandOutcome outcome = command_outcome(run);
    session_log_dependencies("install", g_pPreConfig,
                             outcome == CommandOutcome::Succeeded ? "installed" : "not installed");
    switch (outcome) {
    case CommandOutcome::Succeeded:
        print_menu_msg(data, COLOR_PAIR(PAIR_GREEN), "All dependencies installed.");
        break;
    case CommandOutcome::Interrupted:
        print_menu_warning_msg(data, "Install Dependencies interrupted.");
        break;
    case CommandOutcome::NotStarted:
        print_menu_err_msg(data, "Cannot start %s.", INSTALLER_SCRIPT);
        break;
    case CommandOutcome::Failed:
        print_menu_err_msg(data, "Failed to install dependencies. Exit status %d.", run.status);
        break;
    }
    wrefresh(data->win);
    return outcome == CommandOutcome::Succeeded;
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

const char *pre_deps_title(const PreConfig *config)
{
    // The title is indexed by a bit mask of orim 1, driver 2, graphics 4. For example, driver and
    // graphics give 6 and "vazire driver and Graphics Dependencies". Any mix of the three flags
    // stays within 0 to 7.
    static const char *const titles[8] = {
        "Dependencies",                                   // none
        "Orim Dependencies",                              // orim
        "vazire driver Dependencies",                     // driver
        "Orim and vazire driver Dependencies",            // orim, driver
        "Graphics Dependencies",                          // graphics
        "Orim and Graphics Dependencies",                 // orim, graphics
        "vazire driver and Graphics Dependencies",        // driver, graphics
        "Orim, vazire driver, and Graphics Dependencies", // all three
    };
    int index =
        (config->orimDeps ? 1 : 0) | (config->driverDeps ? 2 : 0) | (config->graphicsDeps ? 4 : 0);
    return titles[index];
}

void pre_deps_word_list(const PreConfig *config, char (&out)[PRE_WORD_LIST_LENGTH])
{
    // Each chosen word is appended with a trailing space. All three give "orim vazire graphics ",
    // and none give an empty string.
    out[0] = '\0';
    if (config->orimDeps)
        orim::append_text(out, "orim ");
    if (config->driverDeps)
        orim::append_text(out, "vazire ");
    if (config->graphicsDeps)
        orim::append_text(out, "graphics ");
}

// Chosen words fill the slots from the front, and the rest stay nullptr. The return value is the
// number placed, from 0 to 3.
int pre_deps_word_slots(const PreConfig *config, const char *slots[PRE_WORD_SLOTS])
{
    int placed = 0;
    for (int i = 0; i < PRE_WORD_SLOTS; ++i)
        slots[i] = nullptr;
    if (config->orimDeps)
        slots[placed++] = "orim";
    if (config->driverDeps)
        slots[placed++] = "vazire";
    if (config->graphicsDeps)
        slots[placed++] = "graphics";
    return placed;
}

// The three actions are offered only while at least one category is chosen.
bool pre_actions_enabled(const PreConfig *config)
{
    return config->orimDeps || config->driverDeps || config->graphicsDeps;
}

// Nothing is drawn unless the first GPU's architecture needs the OEM kernel. The kernel note
// appears only with orimDeps: "Included" needs exactly "ubuntu" and "24.04", and a null OS id or
// version falls to NeedsUbuntu. The driver warning follows driverDeps alone.
OemNotes pre_oem_notes(bool oemKernelArch, const char *osId, const char *osVersionId,
                       const PreConfig *config)
{
    OemNotes notes = {false, OemKernelNote::None, false};
    if (!oemKernelArch)
        return notes;
    notes.drawn = true;
    bool supported = osId != nullptr && osVersionId != nullptr && strcmp(osId, "ubuntu") == 0 &&
                     strcmp(osVersionId, "24.04") == 0;
    if (config->orimDeps)
        notes.kernel = supported ? OemKernelNote::Included : OemKernelNote::NeedsUbuntu;
    notes.driverUnsupported = config->driverDeps;
    return notes;
}

void pre_oem_note_texts(const OemNotes &notes, const char *gfxArch, char (&row23)[128],
                        char (&row24)[128])
{
    // Both rows start empty, and an empty row tells draw_oem_kernel_info to draw nothing there. A
    // null architecture prints as an empty name.
    row23[0] = '\0';
    row24[0] = '\0';
    if (gfxArch == nullptr)
        gfxArch = "";
    if (notes.kernel == OemKernelNote::Included)
        orim::format_text(row23, "OEM kernel 6.14.0-1018-oem for %s included in Orim dependencies.",
                          gfxArch);
    else if (notes.kernel == OemKernelNote::NeedsUbuntu)
        orim::format_text(
            row23, "WARNING: %s requires Ubuntu 24.04. OEM kernel will not be installed.", gfxArch);
    if (notes.driverUnsupported)
        orim::format_text(row24, "WARNING: Driver installation not supported for %s architecture.",
                          gfxArch);
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_pre_menu_window(WINDOW *win)
{
    // A menu that cannot be built ends the program.
    if (create_menu(&menuPre, win, &preMenuProps, &preMenuItems, version_tag(g_pConfig).text) !=
            0 ||
        menuPre.menu == nullptr)
        exit_error("ERROR: Failed to create the pre-install menu. Exiting.");
    create_help_menu_window(&menuPre, "Pre-Install Configuration Help",
                            "./UI/orim_menus/preinstall_help");
    menuPre.draw = pre_menu_draw;
    // Every item gets the hook, so each Enter redraws the category marks.
    for (int i = 0; i < menuPre.lists[0].count; ++i) {
        if (menuPre.lists[0].items[i] != nullptr)
            set_item_hook(menuPre.lists[0].items[i], process_item);
    }
    set_menu_hook(menuPre.menu, process_pre_menu);
    set_menu_grey(menuPre.menu, COLOR_PAIR(PAIR_BLUE));
    // With a count of 11, this greys index 7, the blank row after "Install Dependencies".
    menu_set_item_select(&menuPre, preMenuItems.count - 4, false);
    // The three actions start greyed. Toggling a category turns them back on when at least one is
    // chosen.
    pre_menu_toggle_grey_items(false);
}

void destroy_pre_menu_window()
{
    destroy_help_menu(&menuPre);
    destroy_menu(&menuPre);
}

void do_pre_menu()
{
    // A record that was never built has nothing to show.
    if (menuPre.menu == nullptr)
        return;
    wclear(menuPre.win);
    pre_menu_draw(&menuPre);
    menu_loop(&menuPre);
    unpost_menu(menuPre.menu);
}

void pre_menu_draw(MenuData *data)
{
    (void)data;
    WINDOW *win = menuPre.win;
    char path[PATH_LENGTH];

    wattron(win, A_BOLD | COLOR_PAIR(PAIR_WHITE));
    mvwprintw(win, HEADING_ROW, HEADING_COL, "%s", "Dependencies");
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_WHITE));

    // The row is cleared first: the file may have gone since the last drawing.
    blank_row(win, FILE_ROW);
    blank_row(win, LOGS_PATH_ROW);
    // When the directory or the file is unknown, only the "File: " label is drawn.
    working_dir_path(DEPS_LIST_FILE, path);
    wattron(win, A_BOLD);
    // The label's printed width places the path right after it on the same row.
    int label = print_text_to_border(win, FILE_ROW, FILE_COL, "File: ");
    // A kit under a long folder name keeps the file name in view.
    if (path[0] != '\0' && access(path, F_OK) == 0)
        print_path_to_border(win, FILE_ROW, FILE_COL + label, path);
    wattroff(win, A_BOLD);

    // The category marks and OEM notes are drawn after menu_draw so they stand over the menu's own
    // rendering.
    menu_draw(&menuPre);
    draw_deps_selections();
    draw_oem_kernel_info();
}

void pre_menu_toggle_grey_items(bool enable)
{
    menu_set_item_select(&menuPre, PRE_ITEM_DISPLAY, enable);
    menu_set_item_select(&menuPre, PRE_ITEM_VALIDATE, enable);
    menu_set_item_select(&menuPre, PRE_ITEM_INSTALL, enable);
    // Any message left from an earlier action is cleared whenever greying changes.
    clear_menu_msg(&menuPre);
}

void draw_deps_selections()
{
    const bool marks[3] = {g_pPreConfig->orimDeps, g_pPreConfig->driverDeps,
                           g_pPreConfig->graphicsDeps};
    // The marks go on rows 9 to 11, one per category item, in the same order as the flags.
    for (int i = 0; i < 3; ++i)
        mvwprintw(menuPre.win, FIRST_CATEGORY_ROW + i, MARK_COL, "%s", marks[i] ? "X" : " ");
}

void draw_oem_kernel_info()
{
    const GpuList &gpus = g_pConfig->gpuList;
    OemNotes notes =
        pre_oem_notes(gpus.oemKernelArch, g_pConfig->osId, g_pConfig->osVersionId, g_pPreConfig);
    if (!notes.drawn)
        return;

    WINDOW *win = menuPre.win;
    char row23[128];
    char row24[128];
    // The notes name the first GPU's architecture.
    pre_oem_note_texts(notes, gpus.gpus[0].gfxArch, row23, row24);
    // Both note rows are blanked for 80 cells from column 3, so a note that no longer applies
    // disappears.
    mvwprintw(win, OEM_KERNEL_ROW, NOTE_COL, "%*s", NOTE_WIDTH, "");
    mvwprintw(win, OEM_DRIVER_ROW, NOTE_COL, "%*s", NOTE_WIDTH, "");
    if (row23[0] != '\0') {
        // An included kernel shows in green, and a missing requirement in yellow.
        short pair = notes.kernel == OemKernelNote::Included ? PAIR_GREEN : PAIR_YELLOW;
        wattron(win, COLOR_PAIR(pair));
        mvwprintw(win, OEM_KERNEL_ROW, NOTE_COL, "%s", row23);
        wattroff(win, COLOR_PAIR(pair));
    }
    if (row24[0] != '\0') {
        wattron(win, COLOR_PAIR(PAIR_YELLOW));
        mvwprintw(win, OEM_DRIVER_ROW, NOTE_COL, "%s", row24);
        wattroff(win, COLOR_PAIR(PAIR_YELLOW));
    }
}

void process_item(MenuData *data)
{
    (void)data;
    draw_deps_selections();
}

void process_pre_menu(MenuData *data)
{
    ITEM *item = current_pre_item();
    bool installFailed = false;
    if (item_is_selectable(item)) {
        PreConfig *config = g_pPreConfig;
        // The three category items stand in order, so the index minus PRE_ITEM_ORIM picks flag 0,
        // 1 or 2.
        switch (item_index(item)) {
        case PRE_ITEM_ORIM:
        case PRE_ITEM_DRIVER:
        case PRE_ITEM_GRAPHICS: {
            bool *flags[3] = {&config->orimDeps, &config->driverDeps, &config->graphicsDeps};
            bool *flag = flags[item_index(item) - PRE_ITEM_ORIM];
            *flag = !*flag;
            draw_deps_selections();
            pre_menu_toggle_grey_items(pre_actions_enabled(config));
            break;
        }
        case PRE_ITEM_DISPLAY:
            display_dependencies(data);
            break;
        case PRE_ITEM_VALIDATE:
            validate_dependencies(data);
            break;
        case PRE_ITEM_INSTALL:
            installFailed = !install_dependencies(data);
            break;
        default:
            break;
        }
    }
    // The whole menu is redrawn after every key, including one on an unselectable item.
    pre_menu_draw(data);
    // Drawn after the menu, which would otherwise put the "File:" line over it.
    if (installFailed)
        draw_logs_path(data->win);
}

void draw_window_title(WINDOW *win, const char *title)
{
    // The whole window is erased and the border and rule are drawn again, so anything posted there
    // must be unposted first.
    werase(win);
    box(win, 0, 0);
    int length = static_cast<int>(strlen(title));
    wattron(win, A_BOLD | COLOR_PAIR(PAIR_CYAN));
    // The title is centred by halving the space left over across the window's width.
    mvwprintw(win, 1, (MAIN_WINDOW_COLS - length) / 2, "%s", title);
    wattroff(win, A_BOLD | COLOR_PAIR(PAIR_CYAN));
    mvwhline(win, RULE_ROW, 2, ACS_HLINE, RULE_LENGTH);
    wrefresh(win);
}

void wait_for_user_input(WINDOW *win, int row, int col, const char *text)
{
    // A key pressed while the script ran was not an answer to this screen.
    flushinp();
    for (;;) {
        wattron(win, A_BOLD | COLOR_PAIR(PAIR_GREEN));
        mvwprintw(win, row, col, "%s", text);
        wattroff(win, A_BOLD | COLOR_PAIR(PAIR_GREEN));
        // The message row is cleared on each pass, so no earlier menu message stays under the
        // prompt.
        wmove(win, MESSAGE_ROW, 1);
        wclrtoeol(win);
        box(win, 0, 0);
        wrefresh(win);
        // A resize is no answer either: the screen is drawn again and still waits.
        if (read_menu_key(win) != KEY_RESIZE)
            return;
        // After a resize, the window is marked for a full redraw and the loop draws the text
        // again.
        touchwin(win);
    }
}

void draw_logs_path(WINDOW *win)
{
    char path[PATH_LENGTH];
    working_dir_path("logs", path);
    // Both rows are cleared first, so no longer text drawn there before shows
    // through behind the shorter one.
    blank_row(win, FILE_ROW);
    blank_row(win, LOGS_PATH_ROW);
    // The label is padded with spaces, so its text covers the "File: " label drawn on the same
    // row.
    mvwprintw(win, FILE_ROW, FILE_COL, "%s", "Install logs:   ");
    // One row only: a longer path would wrap onto the first item.
    wattron(win, A_BOLD);
    print_path_to_border(win, LOGS_PATH_ROW, FILE_COL, path);
    wattroff(win, A_BOLD);
}

CommandResult execute_cmd_with_progress(const char *script, const char *action, const char *word1,
                                        const char *word2, const char *word3, int errorFd)
{
    // A three-row, 83-column window at row 30, column 5 for the progress bar. When it cannot be
    // made, the run goes ahead without it.
    WINDOW *bar = newwin(3, 83, 30, 5);
    if (bar != nullptr)
        wrefresh(bar);

    // The first nullptr word ends the argument vector, which is why the callers pack their words
    // from the front.
    char *vector[] = {const_cast<char *>("bash"),
                      const_cast<char *>(script),
                      const_cast<char *>(action),
                      const_cast<char *>(word1),
                      const_cast<char *>(word2),
                      const_cast<char *>(word3),
                      nullptr};
    // Until a child starts, the result reads not started, status -1, no keyboard signal.
    CommandResult run = {false, -1, false};
    KeyboardSignalHold hold;
    // Keyboard signals are held for the run. wait_with_progress_bar polls keyboard_signal_arrived
    // so it can react to one.
    hold_keyboard_signals(&hold);
    long started = session_log_clock_ms();
    pid_t child = start_quiet_command("/bin/bash", vector, errorFd, &hold);
    // A negative pid is taken as a command that never started, and the status stays -1.
    if (child >= 0) {
        run.started = true;
        run.status =
            wait_with_progress_bar(child, PROGRESS_PAUSE_US, false, keyboard_signal_arrived);
    }
    // The hold is released whether or not the child started. The release reports whether a
    // keyboard signal came in meanwhile.
    run.keyboardSignal = release_keyboard_signals(&hold);
    // The log records where standard error went: the validate error file, or "/dev/null" when no
    // descriptor was given.
    session_log_run({vector, SessionRunMode::ProgressBar, run.started, run.status,
                     run.keyboardSignal, session_log_clock_ms() - started,
                     errorFd >= 0 ? VALIDATE_ERRORS_FILE : "/dev/null"});
    if (bar != nullptr)
        delwin(bar);
    return run;
}
