// The stack options menu. It owns the device, component and uninstall menus'
// lifetimes and the status check's screen side: the search runs in a child
// process while the progress bar sweeps, and only its verdict is drawn here.
#include "screens/orim_menu.h"

#include "common/bounded_copy.h"
#include "host/install_path.h"
#include "host/orim_status.h"
#include "host/run_command.h"
#include "host/session_events.h"
#include "host/session_log.h"
#include "host/text_helpers.h"
#include "screens/orim_component_menu.h"
#include "screens/orim_device_menu.h"
#include "screens/orim_uninstall_menu.h"
#include "toolkit/help_menu.h"
#include "toolkit/menu_draw.h"
#include "toolkit/menu_form.h"
#include "toolkit/progress_bar.h"
#include "toolkit/terminal_setup.h"
#include "toolkit/text_fit.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Read by the install toggle: while true, switching the stack on or off skips the search and keeps
// the last verdict. orim_menu_check_status sets it unless the search failed or was stopped, and
// switching the stack off clears it.
bool gOrimStatusCheck = false;

namespace
{

// Each label's position is its item index, which the ORIM_ITEM_ constants name (install 0, device
// 1, components 2, path 3, uninstall 5, blank 6), so moving a label means changing those constants
// too. The null entry ends the list.
const char *orimMenuMainOp[] = {
    "Install Orim",
    "   Orim Device",
    "   Orim Components",
    "   Orim Install Path",
    " ",
    "Uninstall Orim",
    " ",
    "<HELP>",
    "<DONE>",
    nullptr,
};

const char *orimMenuMainDesc[] = {
    "Enable/Disable Orim install.  Enabling will search for Orim.",
    "Select the Orim device for installation.",
    "Select the Orim components for installation.",
    "Set Orim Install Target Directory.",
    " ",
    "Uninstall runfile Orim.",
    " ",
    "A help menu with more verbose descriptions for each field.",
    "Exit to Main Menu",
    nullptr,
};

const MenuProperties orimMenuMainProps = {"Orim Options", "<DONE> to exit", 9, 80, 5, 1, 10};

MenuItems orimMenuMainItems = {10, "Settings:", orimMenuMainOp, orimMenuMainDesc};

MenuData menuOrim;

enum : int {
    INSTALL_ROW = 5,
    DEVICE_ROW = 6,
    COMPO_ROW = 7,
    PATH_ROW = 8,
    VALUE_COL = 29,
    PATH_WIDTH = 50,
    OS_WARNING_ROW = 24,
    NOTE_COL = 3,
    NOTE_WIDTH = 80,
    DEVICE_ROW_WIDTH = 51,
    COMPO_ROW_WIDTH = MAIN_WINDOW_COLS - 1 - VALUE_COL, // up to the border
    DEVICE_NAME_ROOM = 48,                              // 51 columns less " : "
    STACK_VERSION_LINE = 1,
};

// What the message line says beside the record: kept for every redraw until the
// next check or path edit.
OrimStatusNotes gStatusNotes = {};

// Ctrl+C or Ctrl+\ (held by the check) ends the search's process group.
int search_wait(pid_t child)
{
    // Passed to check_orim_install_status as its wait callback; the child's result is whatever
    // wait_with_progress_bar returns while it polls every ORIM_SEARCH_POLL_MICROSECONDS and
    // watches keyboard_signal_arrived.
    return wait_with_progress_bar(child, ORIM_SEARCH_POLL_MICROSECONDS, false,
                                  keyboard_signal_arrived);
}

void clear_to_end_of_row(WINDOW *win, int row, int col)
{
    wmove(win, row, col);
    wclrtoeol(win);
    // wclrtoeol erases up to the window's right edge, border column included, so the border is
    // boxed again.
    box(win, 0, 0);
}

const char *stack_version()
{
    // The second version line is the stack version given to the status check, its log entry and
    // the verdict.
    return g_pConfig->versionLines[STACK_VERSION_LINE];
}

// Item 1 or 2 when the kit lists nothing for it: say so instead of opening nothing.
bool report_empty_list(int index)
{
    // True means a note was printed; process_orim_menu keeps that answer to print the note again
    // after its full redraw, which would otherwise leave the verdict in its place.
    const char *message =
        orim_empty_list_message(index, orim_device_menu_exists(), orim_compo_menu_exists());
    if (message == nullptr)
        return false;
    print_menu_msg(&menuOrim, COLOR_PAIR(PAIR_YELLOW), "%s", message);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

void orim_device_row_text(const char *gfxList, const char *gpuName,
                          char (&out)[ORIM_ROW_TEXT_LENGTH])
{
    if (gfxList == nullptr)
        gfxList = "";
    // codes counts the list's entries as commas plus one: an empty list or a single code gives 1,
    // "a,b,c" gives 3.
    int codes = 1;
    for (const char *c = gfxList; *c != '\0'; ++c)
        codes += *c == ',' ? 1 : 0;
    // room is what is left for the name after the code and " : ": a 6-cell code leaves 48 - 6 = 42
    // cells, so code, separator and name fit in 51; a 46-cell code leaves 2, too few, and the code
    // stands alone.
    int room = DEVICE_NAME_ROOM - text_cells(gfxList);
    // A name needs one character before its "..." to say anything.
    if (codes == 1 && gpuName != nullptr && gpuName[0] != '\0' && room > 3) {
        // The code is copied unmarked, then " : " is appended at its end; used tracks the cells
        // taken so far, and each append writes after the current terminator within what remains of
        // out.
        int used = fit_text_to_cells(gfxList, DEVICE_ROW_WIDTH, out, sizeof out);
        size_t length = strlen(out);
        used +=
            fit_text_to_cells(" : ", DEVICE_ROW_WIDTH - used, out + length, sizeof out - length);
        length = strlen(out);
        fit_text_marked_to_cells(gpuName, room, out + length, sizeof out - length);
        return;
    }
    // Several codes, no name or no room: the whole list, marked when cut, takes the 51 cells.
    fit_text_marked_to_cells(gfxList, DEVICE_ROW_WIDTH, out, sizeof out);
}

void orim_component_row_text(const char *componentList, int cells,
                             char (&out)[ORIM_ROW_TEXT_LENGTH])
{
    fit_text_marked_to_cells(componentList != nullptr ? componentList : "", cells, out, sizeof out);
}

bool orim_os_warning_text(bool oemKernelArch, bool installOrim, const char *osId,
                          const char *osVersionId, const char *gfxArch,
                          char (&out)[ORIM_ROW_TEXT_LENGTH])
{
    out[0] = '\0';
    if (!oemKernelArch || !installOrim)
        return false;
    // Both identifiers must be present and match exactly; a missing one counts as another system,
    // so the warning shows.
    bool ubuntu2404 = osId != nullptr && osVersionId != nullptr && strcmp(osId, "ubuntu") == 0 &&
                      strcmp(osVersionId, "24.04") == 0;
    if (ubuntu2404)
        return false;
    orim::format_text(out, "WARNING: %s requires Ubuntu 24.04. Orim will not be installed.",
                      gfxArch != nullptr ? gfxArch : "");
    return true;
}

bool orim_item_needs_stack(int index)
{
    return index == ORIM_ITEM_DEVICE || index == ORIM_ITEM_COMPO || index == ORIM_ITEM_PATH;
}

const char *orim_empty_list_message(int index, bool deviceMenuExists, bool compoMenuExists)
{
    if (index == ORIM_ITEM_DEVICE && !deviceMenuExists)
        return ORIM_NO_DEVICES_MESSAGE;
    if (index == ORIM_ITEM_COMPO && !compoMenuExists)
        return ORIM_NO_COMPONENTS_MESSAGE;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The menu
// ---------------------------------------------------------------------------

void create_orim_menu_window(WINDOW *win)
{
    // A menu that cannot be built, by a nonzero return or a null curses menu, ends the installer.
    if (create_menu(&menuOrim, win, &orimMenuMainProps, &orimMenuMainItems,
                    version_tag(g_pConfig).text) != 0 ||
        menuOrim.menu == nullptr)
        exit_error("ERROR: Failed to create the Orim options menu. Exiting.");
    create_help_menu_window(&menuOrim, "Orim Options Help", "./UI/orim_menus/orim_help");
    create_orim_menu_device_window(win);
    create_orim_menu_compo_window(win);
    menuOrim.draw = orim_menu_draw;
    set_menu_hook(menuOrim.menu, process_orim_menu);

    // Defaults before any choice: target /opt, stack off, target valid, and -1 for both install
    // indexes, a value that matches no row of the uninstall list.
    OrimConfig *config = g_pOrimConfig;
    orim::copy_text(config->targetPath, "/opt");
    config->installOrim = 0;
    config->targetPathValid = 1;
    config->pkgInstallIndex = -1;
    config->runfileInstallIndex = -1;

    // Item 6 is never selectable; items 0 to 3 and 5 start grey until
    // orim_menu_toggle_grey_items(true) or orim_menu_set_uninstall_selectable turns them on.
    set_menu_grey(menuOrim.menu, COLOR_PAIR(PAIR_BLUE));
    menu_set_item_select(&menuOrim, ORIM_ITEM_SPACER, false);
    orim_menu_toggle_grey_items(false);

    // A form that fails to build is not fatal: the path item opens it only while menuOrim.form is
    // non-null.
    if (create_form(&menuOrim, win, 1, PATH_WIDTH, 1, PATH_ROW, VALUE_COL) == 0) {
        orim::copy_text(menuOrim.formControlMsg, "<ENTER> to exit : Ctrl+D to delete field.");
        orim::format_text(menuOrim.formFullMsg,
                          "An install path can hold at most %d characters: shorten it.",
                          FORM_FIELD_MAX_LENGTH);
        set_field_buffer(menuOrim.fields[0], 0, "/opt");
    }
}

void destroy_orim_menu_window()
{
    // The uninstall menu is torn down here although create_orim_menu_window does not build it:
    // each status check builds it through update_orim_uinstall_menu.
    destroy_orim_menu_device_window();
    destroy_orim_menu_compo_window();
    destroy_help_menu(&menuOrim);
    destroy_orim_uninstall_menu_window();
    destroy_form(&menuOrim);
    destroy_menu(&menuOrim);
}

void do_orim_menu()
{
    if (menuOrim.menu == nullptr)
        return;
    wclear(menuOrim.win);
    orim_menu_draw(&menuOrim);
    menu_loop(&menuOrim);
    unpost_menu(menuOrim.menu);
}

void orim_menu_draw(MenuData *data)
{
    (void)data;
    // data is ignored: this always draws the stack options menu, whichever record the toolkit
    // passes.
    WINDOW *win = menuOrim.win;
    const OrimConfig *config = g_pOrimConfig;
    char text[ORIM_ROW_TEXT_LENGTH];
    char fitted[ORIM_ROW_TEXT_LENGTH];

    // Every value shown here may come from outside (the kit's item files, the
    // detection script, the user): each is fitted in cells, a control byte shown
    // as "?", so no row runs into the next label or the border.
    menu_info_draw_bool(&menuOrim, INSTALL_ROW, VALUE_COL, config->installOrim != 0);
    fit_text_marked_to_cells(config->targetPath, PATH_WIDTH, fitted, sizeof fitted);
    // Each value row is cleared from VALUE_COL first, so a shorter value leaves nothing of a
    // longer one behind.
    clear_to_end_of_row(win, PATH_ROW, VALUE_COL);
    mvwaddstr(win, PATH_ROW, VALUE_COL, fitted);
    clear_to_end_of_row(win, DEVICE_ROW, VALUE_COL);
    clear_to_end_of_row(win, COMPO_ROW, VALUE_COL);
    if (config->installOrim) {
        orim_device_row_text(config->gfxList, config->gpuName, text);
        mvwaddstr(win, DEVICE_ROW, VALUE_COL, text);
        // A long list stops before the border instead of running into it.
        orim_component_row_text(config->componentList, COMPO_ROW_WIDTH, text);
        mvwaddstr(win, COMPO_ROW, VALUE_COL, text);
    }
    orim_status_draw();

    const GpuList &gpus = g_pConfig->gpuList;
    // Row 24 is blanked across 80 cells on every draw, so the warning vanishes as soon as its
    // condition no longer holds.
    mvwprintw(win, OS_WARNING_ROW, NOTE_COL, "%*s", NOTE_WIDTH, "");
    if (orim_os_warning_text(gpus.oemKernelArch, config->installOrim != 0, g_pConfig->osId,
                             g_pConfig->osVersionId, gpus.gpus[0].gfxArch, text)) {
        // The formatted text holds an architecture from outside, so it is fitted again to the 80
        // cells of the row.
        fit_text_marked_to_cells(text, NOTE_WIDTH, fitted, sizeof fitted);
        wattron(win, COLOR_PAIR(PAIR_YELLOW));
        mvwaddstr(win, OS_WARNING_ROW, NOTE_COL, fitted);
        wattroff(win, COLOR_PAIR(PAIR_YELLOW));
    }
    menu_draw(&menuOrim);
}

void orim_menu_submenu_draw(MenuData *data)
{
    wclear(data->win);
    menu_draw(data);
}

void orim_menu_toggle_grey_items(bool on)
{
    // on=true enables items 0 to 3 but leaves "Uninstall Orim" as it is, since the status check
    // decides that one; on=false greys item 5 too.
    const int switched[] = {ORIM_ITEM_INSTALL, ORIM_ITEM_DEVICE, ORIM_ITEM_COMPO, ORIM_ITEM_PATH};
    for (int index : switched)
        menu_set_item_select(&menuOrim, index, on);
    if (!on)
        menu_set_item_select(&menuOrim, ORIM_ITEM_UNINSTALL, false);
}

void orim_menu_set_uninstall_selectable(bool selectable)
{
    menu_set_item_select(&menuOrim, ORIM_ITEM_UNINSTALL, selectable);
}

MenuData *orim_menu_record()
{
    return &menuOrim;
}

void process_orim_menu(MenuData *data)
{
    (void)data;
    OrimConfig *config = g_pOrimConfig;
    ITEM *item = current_item(menuOrim.menu);
    // No current item gives -1, which falls to the default case and only redraws.
    int index = item != nullptr ? item_index(item) : -1;
    bool messageShown = false;

    if (orim_item_needs_stack(index) && !config->installOrim)
        index = -1; // nothing to choose while the stack is off

    switch (index) {
    // The search runs only when no check stands. A false return means the search was stopped;
    // orim_menu_check_status has then already switched the stack off, so it is not toggled here.
    case ORIM_ITEM_INSTALL:
        // A search the user stopped leaves the stack as it was: off.
        if (!gOrimStatusCheck && !orim_menu_check_status())
            break;
        config->installOrim = config->installOrim ? 0 : 1;
        orim_menu_toggle_grey_items(config->installOrim != 0);
        menu_info_draw_bool(&menuOrim, INSTALL_ROW, VALUE_COL, config->installOrim != 0);
        if (!config->installOrim) {
            gOrimStatusCheck = false;
            // The message line is cleared here only while no installation status is recorded.
            if (config->installStatus == 0)
                clear_menu_msg(&menuOrim);
            // auto_select_detected_gpu fills the device only while gfxList and gpuName are both
            // empty.
            reset_orim_device_name();
            reset_orim_components_name();
        } else if (g_pConfig->gpuList.count > 0) {
            auto_select_detected_gpu();
        }
        break;
    case ORIM_ITEM_DEVICE:
        // messageShown keeps whether the empty-list note was printed, so it can be printed again
        // after the redraw at the end.
        if (!(messageShown = report_empty_list(index))) {
            unpost_menu(menuOrim.menu);
            do_orim_menu_device();
        }
        break;
    case ORIM_ITEM_COMPO:
        if (!(messageShown = report_empty_list(index))) {
            unpost_menu(menuOrim.menu);
            do_orim_menu_compo();
        }
        break;
    case ORIM_ITEM_PATH:
        if (menuOrim.form != nullptr) {
            unpost_menu(menuOrim.menu);
            process_orim_menu_form(&menuOrim);
            // A changed target is searched at once; its result is not needed here, since a stopped
            // search switches the stack off by itself.
            orim_menu_check_status();
        }
        break;
    case ORIM_ITEM_UNINSTALL:
        // The uninstall menu opens only when orim_uninstall_selectable allows it, but the check
        // after it runs either way and rebuilds the uninstall list.
        if (orim_uninstall_selectable(config)) {
            clear_menu_msg(&menuOrim);
            unpost_menu(menuOrim.menu);
            do_orim_uninstall_menu();
        }
        orim_menu_check_status();
        break;
    default:
        break;
    }
    // Coming back from a submenu: its rows must go, and only an unposted menu
    // draws its items again.
    if (index == ORIM_ITEM_DEVICE || index == ORIM_ITEM_COMPO || index == ORIM_ITEM_UNINSTALL) {
        unpost_menu(menuOrim.menu);
        wclear(menuOrim.win);
    }
    orim_menu_draw(&menuOrim);
    // The verdict is drawn with the menu; a note about an empty list goes over it.
    if (messageShown)
        report_empty_list(index);
}

void process_orim_menu_form(MenuData *data)
{
    OrimConfig *config = g_pOrimConfig;
    post_form(data->form);
    post_menu(data->menu);
    orim_menu_draw(data);
    print_form_control_msg(data);
    form_loop(data, false);
    unpost_form(data->form);
    unpost_menu(data->menu);

    // curses pads a field buffer with blanks to the field's width: typing "/data" into the 50-cell
    // field gives "/data" and 45 blanks, and remove_end_spaces cuts it back to "/data" before the
    // problem check.
    const char *typed = field_buffer(data->fields[0], 0);
    orim::copy_text(config->targetPath, typed != nullptr ? typed : "");
    remove_end_spaces(config->targetPath, ORIM_TARGET_PATH_MAX);
    gStatusNotes.targetProblem = orim_target_problem(config->targetPath);
    // targetPathValid is 1 only when orim_target_problem finds no problem; the problem itself
    // stays in the notes for the verdict.
    config->targetPathValid = gStatusNotes.targetProblem == OrimTargetProblem::None ? 1 : 0;
}

void auto_select_detected_gpu()
{
    OrimConfig *config = g_pOrimConfig;
    const GpuList &gpus = g_pConfig->gpuList;
    // Nothing is picked when the user already holds a device or name, when detection did not run,
    // or when it found no GPU.
    if (config->gfxList[0] != '\0' || config->gpuName[0] != '\0' || !gpus.detectionRan ||
        gpus.count <= 0)
        return;
    orim::copy_text(config->gfxList, gpus.gpus[0].gfxArch);
    orim::copy_text(config->gpuName, gpus.gpus[0].marketingName);
    orim_device_select_code(config->gfxList);
}

bool orim_menu_check_status()
{
    OrimConfig *config = g_pOrimConfig;
    // The elapsed milliseconds, from here until the check and the closing of its error file are
    // done, go into the session log.
    long started = session_log_clock_ms();
    // The search's error descriptor is opened around the check only; closing it reports whether
    // anything was written, kept as errorsLogged.
    int errorFd = open_orim_search_errors();
    OrimStatusOutcome outcome = check_orim_install_status(
        config, stack_version(), g_pConfig->osFamily, search_wait, &gStatusNotes, errorFd);
    gStatusNotes.errorsLogged = close_orim_search_errors(errorFd);
    session_log_orim_status(config, stack_version(), &gStatusNotes,
                            session_log_clock_ms() - started);
    switch (outcome) {
    // NotChecked returns at once: the uninstall list is not rebuilt, gOrimStatusCheck is untouched
    // and no verdict is drawn.
    case OrimStatusOutcome::NotChecked:
        return true;
    case OrimStatusOutcome::ForkFailed:
        // curses gives the terminal back before perror so the fork error is readable; the
        // installer then exits with status 1.
        endwin();
        perror("fork");
        exit(1);
    case OrimStatusOutcome::Searched:
    case OrimStatusOutcome::NoCopies:
    case OrimStatusOutcome::SearchFailed:
    case OrimStatusOutcome::Interrupted:
        // Also after a failed search: the table was emptied, and a list whose
        // entries point into it must not outlive it.
        update_orim_uinstall_menu();
        break;
    }
    bool interrupted = outcome == OrimStatusOutcome::Interrupted;
    if (interrupted) {
        // Nothing is known about the target: the stack goes off (the message
        // says so), the choices stay, and switching it on searches anew.
        config->installOrim = 0;
        orim_menu_toggle_grey_items(false);
    }
    // A failed search checked nothing: switching the stack on again searches anew.
    gOrimStatusCheck = outcome != OrimStatusOutcome::SearchFailed && !interrupted;
    // The bar stood over the description and message rows of this window.
    touchwin(menuOrim.win);
    // After a stopped search orim_menu_toggle_grey_items(false) has already greyed "Uninstall
    // Orim".
    if (!interrupted)
        orim_menu_set_uninstall_selectable(orim_uninstall_selectable(config));
    orim_status_draw();
    return !interrupted;
}

void orim_status_draw()
{
    // The verdict is derived anew from the config and the kept notes on each call, so redraws show
    // the last check until a new check or a path edit changes the notes.
    OrimStatusVerdict verdict = orim_status_verdict(g_pOrimConfig, stack_version(), &gStatusNotes);
    switch (verdict.kind) {
    case OrimVerdictKind::Clear:
        clear_menu_msg(&menuOrim);
        break;
    case OrimVerdictKind::Normal:
        print_menu_msg(&menuOrim, COLOR_PAIR(verdict.colourPair), "%s", verdict.text);
        break;
    case OrimVerdictKind::Warning:
        print_menu_warning_msg(&menuOrim, "%s", verdict.text);
        break;
    case OrimVerdictKind::Error:
        print_menu_err_msg(&menuOrim, "%s", verdict.text);
        break;
    }
}
