// orim_ui: the Orim runfile installer's terminal front end. Start-up reads like
// the order it must happen in; every step is a named function.
#include "common/bounded_copy.h"
#include "host/host_detection.h"
#include "host/install_command.h"
#include "host/session_events.h"
#include "host/session_log.h"
#include "offline_config.h"
#include "screens/driver_menu.h"
#include "screens/main_menu.h"
#include "screens/orim_menu.h"
#include "screens/post_menu.h"
#include "screens/pre_menu.h"
#include "toolkit/terminal_setup.h"
#include "unattended/command_line.h"
#include "unattended/saved_session.h"
#include "unattended/unattended_install.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Without a terminal on both ends curses would wait for keys that never come.
static bool has_terminal()
{
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
        return true;
    fprintf(stderr, "ERROR: orim_ui needs a terminal on standard input and output (for an "
                    "unattended install: orim_ui --answers FILE). Exiting.\n");
    return false;
}

static void main_loop(MenuData *mainMenu, bool *installChosen)
{
    bool quit = false;
    while (!quit) {
        int key = read_menu_key(mainMenu->win);
        if (key == ERR) {
            session_log_end("the terminal is gone; nothing installed");
            return; // leave as with F1
        }
        main_menu_handle_key(mainMenu, key, &quit, installChosen);
    }
    if (!*installChosen)
        session_log_end("F1; nothing installed");
}

// The host facts that need no terminal. The detection script is only started,
// first of all: it runs while the rest is read and the terminal is prepared, and
// is read before the first frame, so the user does not wait for it on its own.
static int read_host_facts(OfflineConfig *config, GpuDetectionRun *detection)
{
    start_gpu_detection(&config->gpuList, detection, gpu_detection_command());
    if (read_version_file() != 0) {
        fprintf(stderr, "Failed to read VERSION file. Exiting.\n");
        return -1;
    }
    if (get_os_info() != 0) {
        fprintf(stderr, "ERROR: Failed to detect OS information. Exiting.\n");
        return -1;
    }
    return 0;
}

static void finish_host_facts(OfflineConfig *config, GpuDetectionRun *detection)
{
    finish_gpu_detection(&config->gpuList, detection);
    detect_oem_kernel_arch(&config->gpuList);
}

// Without cursor movement every screen would be drawn as a stream of text that
// only Ctrl+C leaves.
static bool terminal_is_usable()
{
    if (!has_terminal())
        return false;
    apply_terminal_database_fallback();
    TerminalSupport support = terminal_support();
    if (support == TerminalSupport::Usable)
        return true;
    char refusal[256];
    format_terminal_refusal(refusal, sizeof refusal, support, getenv("TERM"));
    fprintf(stderr, "%s\n", refusal);
    return false;
}

// Every menu record is built once, in this order, and lives until the main loop ends.
static void create_menus(MenuData *mainMenu, WINDOW *mainWindow, OfflineConfig *config)
{
    if (create_main_menu(mainMenu, mainWindow, config) != 0)
        exit_error("ERROR: Failed to create the main menu. Exiting.");
    create_pre_menu_window(mainWindow);
    create_orim_menu_window(mainWindow);
    create_driver_menu_window(mainWindow);
    create_post_menu_window(mainWindow);
}

static void destroy_menus(MenuData *mainMenu)
{
    destroy_menu(mainMenu);
    destroy_pre_menu_window();
    destroy_orim_menu_window();
    destroy_driver_menu_window();
    destroy_post_menu_window();
}

static void show_main_menu(MenuData *mainMenu)
{
    main_menu_draw(mainMenu);
    post_menu(mainMenu->menu);
    print_menu_item_selection(mainMenu, DESCRIPTION_ROW, DESCRIPTION_COL);
    // Said once: a log somewhere else must not go unnoticed.
    if (session_log_notice()[0] != '\0')
        print_menu_warning_msg(mainMenu, "%s", session_log_notice());
    wrefresh(mainMenu->win);
}

// The kit's logs folder keeps the session log beside the script's own.
static void start_session_log(const OfflineConfig *config, const char *how)
{
    (void)session_log_open("logs");
    session_log_note_screen(strcmp(how, "interactive") == 0);
    session_log_start(config, how);
    session_log_watch_exit_signals();
    session_log_end_at_exit();
    char note[PATH_MAX + 32];
    if (session_log_path()[0] != '\0' &&
        orim::format_text(note, "Session log: %s\n", session_log_path()))
        set_exit_signal_note(note);
}

// --help, --version and --answers; -1 when the screens are to run.
static int run_command_line(const CommandLine &line, OfflineConfig *config,
                            GpuDetectionRun *detection)
{
    if (line.help) {
        print_usage(stdout);
        return 0;
    }
    if (line.version) {
        // The kit's version when run from one, as the screens' tag shows it.
        if (read_version_file() == 0)
            printf("orim_ui %s\n", version_tag(config).text);
        else
            printf("orim_ui (no kit VERSION file in this folder)\n");
        return 0;
    }
    if (line.answersPath == nullptr)
        return -1;
    if (read_host_facts(config, detection) != 0) {
        finish_host_facts(config, detection);
        return UNATTENDED_STARTUP;
    }
    finish_host_facts(config, detection);
    start_session_log(config, line.dryRun ? "dry run from answers" : "unattended");
    if (session_log_notice()[0] != '\0')
        fprintf(stderr, "WARNING: %s\n", session_log_notice());
    session_log_event("answers: reading %s", line.answersPath);
    int status = run_unattended({line.answersPath, line.dryRun}, config);
    fflush(stdout);
    session_log_print_path();
    return status;
}

int main(int argc, char **argv)
{
    static OfflineConfig offlineConfig;
    MenuData mainMenu{};
    GpuDetectionRun detection{};
    bool installChosen = false;

    g_pConfig = &offlineConfig;
    g_pPreConfig = &offlineConfig.preConfig;
    g_pOrimConfig = &offlineConfig.orimConfig;
    g_pDriverConfig = &offlineConfig.driverConfig;
    g_pPostConfig = &offlineConfig.postConfig;

    CommandLine line;
    if (!parse_command_line(argc, argv, &line)) {
        fprintf(stderr, "orim_ui: %s (see orim_ui --help)\n", line.fault);
        return UNATTENDED_BAD_INPUT;
    }
    int status = run_command_line(line, &offlineConfig, &detection);
    if (status >= 0)
        return status;

    if (read_host_facts(&offlineConfig, &detection) != 0) {
        finish_host_facts(&offlineConfig, &detection);
        return 1;
    }
    if (!terminal_is_usable()) {
        finish_host_facts(&offlineConfig, &detection);
        return 1;
    }
    install_exit_signal_handlers();
    start_curses();
    note_terminal_restore_sequences();
    // A terminal too small for the window would make it impossible to create.
    if (!wait_for_terminal_size()) {
        endwin();
        finish_host_facts(&offlineConfig, &detection);
        return 0;
    }
    WINDOW *mainWindow = create_main_window();
    if (mainWindow == nullptr)
        exit_error("ERROR: Failed to create the main window. Exiting.");
    create_menus(&mainMenu, mainWindow, &offlineConfig);
    finish_host_facts(&offlineConfig, &detection);
    start_session_log(&offlineConfig, "interactive");
    show_main_menu(&mainMenu);

    main_loop(&mainMenu, &installChosen);

    destroy_menus(&mainMenu);
    delwin(mainWindow);
    endwin();
    // The choices as they stood at the Enter on "< INSTALL >"; named on the plain
    // terminal, just before the "Running:" line.
    if (installChosen)
        save_session_answers(&offlineConfig);
    status = installChosen ? run_logged_install(&offlineConfig) : 0;
    session_log_print_path();
    return status;
}
