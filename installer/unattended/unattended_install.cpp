// The unattended install. Every decision is one the screens make, through the
// same functions; only the way the result reaches the user differs: a line on
// standard output (or standard error for what stops the install) instead of the
// message line.
#include "unattended/unattended_install.h"

#include "common/bounded_copy.h"
#include "host/install_command.h"
#include "host/orim_status.h"
#include "host/run_command.h"
#include "host/session_events.h"
#include "host/session_log.h"
#include "screens/driver_menu.h"
#include "screens/main_menu_install.h"
#include "screens/pre_menu.h"
#include "unattended/answers_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{

// Index into config->versionLines of the stack version that check_stack passes to the status check
// and the verdict.
enum : int { STACK_VERSION_LINE = 1 };

// Prints the reason and the closing line on standard error and returns UNATTENDED_REFUSED, so each
// check can end with return refuse_install(...).
int refuse_install(const char *text)
{
    fprintf(stderr, "ERROR: %s\n", text);
    fputs("Nothing was installed.\n", stderr);
    return UNATTENDED_REFUSED;
}

// Counts newline characters, so a last line without a final newline is not counted; a file that
// cannot be opened counts as 0.
int count_lines(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file == nullptr)
        return 0;
    int lines = 0;
    for (int c = fgetc(file); c != EOF; c = fgetc(file))
        lines += c == '\n' ? 1 : 0;
    fclose(file);
    return lines;
}

// Validate Dependencies as the pre-install menu runs it (the same argument
// vector, standard error kept in the same file), without the progress bar.
int validate_dependencies(const PreConfig *pre)
{
    const char *slots[PRE_WORD_SLOTS];
    pre_deps_word_slots(pre, slots);
    char *vector[] = {const_cast<char *>("bash"),
                      const_cast<char *>(INSTALLER_SCRIPT),
                      const_cast<char *>("deps=validate"),
                      const_cast<char *>(slots[0]),
                      const_cast<char *>(slots[1]),
                      const_cast<char *>(slots[2]),
                      nullptr};
    // A list left by an earlier run would be read below as missing dependencies, so it must go
    // first; only "no such file" counts as already gone.
    if (unlink(DEPS_LIST_FILE) != 0 && errno != ENOENT) {
        fprintf(stderr, "ERROR: Cannot remove the old %s.\n", DEPS_LIST_FILE);
        return UNATTENDED_REFUSED;
    }
    int errorFd = -1;
    // The errors file needs the logs folder; when the folder cannot be made or the file opened,
    // errorFd stays -1 and the log records /dev/null.
    if (mkdir(LOGS_FOLDER, 0755) == 0 || errno == EEXIST)
        errorFd = open(VALIDATE_ERRORS_FILE, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    // Keyboard signals are held while the child runs; releasing them reports whether one came in,
    // kept in run.keyboardSignal for command_outcome.
    KeyboardSignalHold hold;
    hold_keyboard_signals(&hold);
    long started = session_log_clock_ms();
    CommandResult run = {false, -1, false};
    pid_t child = start_quiet_command("/bin/bash", vector, errorFd, &hold);
    if (child >= 0) {
        run.started = true;
        int status = 0;
        pid_t ended;
        // The wait is retried when a signal interrupts it; any other failure leaves the status at
        // -1.
        while ((ended = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
        run.status = ended == child ? command_exit_status(status) : -1;
    }
    run.keyboardSignal = release_keyboard_signals(&hold);
    if (errorFd >= 0)
        close(errorFd);
    session_log_run({vector, SessionRunMode::Quiet, run.started, run.status, run.keyboardSignal,
                     session_log_clock_ms() - started,
                     errorFd >= 0 ? VALIDATE_ERRORS_FILE : "/dev/null"});

    char result[128];
    int verdict = UNATTENDED_DONE;
    switch (command_outcome(run)) {
    case CommandOutcome::Succeeded:
        // Even on exit status 0, the presence of DEPS_LIST_FILE refuses the install, and its line
        // count is reported as the number missing.
        if (access(DEPS_LIST_FILE, F_OK) == 0) {
            orim::format_text(result, "%d Dependencies missing. %s written.",
                              count_lines(DEPS_LIST_FILE), DEPS_LIST_FILE);
            verdict = UNATTENDED_REFUSED;
        } else {
            orim::copy_text(result, "All dependencies installed.");
        }
        break;
    case CommandOutcome::Interrupted:
        orim::copy_text(result, "Validate Dependencies interrupted; nothing was checked.");
        verdict = UNATTENDED_REFUSED;
        break;
    case CommandOutcome::NotStarted:
        orim::format_text(result, "Cannot start %s.", INSTALLER_SCRIPT);
        verdict = UNATTENDED_REFUSED;
        break;
    case CommandOutcome::Failed:
        orim::format_text(result, "Failed to validate dependencies. Exit status %d. Errors in %s.",
                          run.status, VALIDATE_ERRORS_FILE);
        verdict = UNATTENDED_REFUSED;
        break;
    }
    // Logged before either outcome is printed, so the log holds the result of a refused run too.
    session_log_dependencies("validate", pre, result);
    if (verdict != UNATTENDED_DONE)
        return refuse_install(result);
    printf("%s\n", result);
    return UNATTENDED_DONE;
}

// The status check of the stack options menu, with its verdict in its words.
int check_stack(OfflineConfig *config)
{
    OrimConfig *orim = &config->orimConfig;
    const char *version = config->versionLines[STACK_VERSION_LINE];
    OrimStatusNotes notes = {};
    notes.targetProblem = orim_target_problem(orim->targetPath);
    // targetPathValid comes from the path check alone and is read again below to choose the
    // refusal text.
    orim->targetPathValid = notes.targetProblem == OrimTargetProblem::None ? 1 : 0;
    long started = session_log_clock_ms();
    int errorFd = open_orim_search_errors();
    OrimStatusOutcome outcome = check_orim_install_status(
        orim, version, config->osFamily, wait_orim_search_quietly, &notes, errorFd);
    notes.errorsLogged = close_orim_search_errors(errorFd);
    session_log_orim_status(orim, version, &notes, session_log_clock_ms() - started);
    // A failed fork is a fault of the host rather than a refusal, so it returns
    // UNATTENDED_STARTUP.
    if (outcome == OrimStatusOutcome::ForkFailed) {
        perror("fork");
        return UNATTENDED_STARTUP;
    }
    OrimStatusVerdict verdict = orim_status_verdict(orim, version, &notes);
    if (outcome == OrimStatusOutcome::Interrupted) {
        // The user stopped the run: nothing is known about the target.
        fprintf(stderr, "%s\nNothing was installed.\n", verdict.text);
        // 128 + SIGINT is the status the usage text gives for a run ended by a signal.
        return 128 + SIGINT;
    }
    switch (verdict.kind) {
    case OrimVerdictKind::Error:
        // An invalid path is named in the text, with the allowed characters unless it is simply
        // not a folder; other errors are refused with the verdict's own text.
        if (!orim->targetPathValid) {
            char text[2 * ANSWERS_PATH_LENGTH];
            if (notes.targetProblem == OrimTargetProblem::NotAFolder)
                orim::format_text(text, "Orim Install Path Invalid: %s is not a folder.",
                                  orim->targetPath);
            else
                orim::format_text(text,
                                  "%s: %s (allowed: letters, digits, / - _ . and the blank; "
                                  "the folder must exist).",
                                  verdict.text, orim->targetPath);
            return refuse_install(text);
        }
        return refuse_install(verdict.text);
    case OrimVerdictKind::Warning:
        printf("WARNING: %s\n", verdict.text);
        break;
    case OrimVerdictKind::Normal:
        printf("%s\n", verdict.text);
        break;
    // Clear prints nothing and the install goes on.
    case OrimVerdictKind::Clear:
        break;
    }
    return UNATTENDED_DONE;
}

// The driver menu's check when "Install Driver" is switched on.
int check_driver(const OfflineConfig *config)
{
    DriverStatus status = check_driver_host(config->osFamily);
    bool isError = false;
    const char *message = driver_status_message(status.status, &isError);
    // Only status.blocked stops the install; any other status is printed as information.
    if (status.blocked)
        return refuse_install(message);
    printf("%s\n", message);
    return UNATTENDED_DONE;
}

// Why "< INSTALL >" would stay grey, in the summary's own terms.
const char *missing_choice(const OfflineConfig *config)
{
    const OrimConfig &orim = config->orimConfig;
    // The first two texts name the answer key to change; the last covers any other reason
    // install_state refused.
    if (!orim.installOrim && !config->driverConfig.installDriver)
        return "The answers install nothing: orim.install and driver.install are both no.";
    if (orim.gfxList[0] == '\0')
        return "Orim Install: no device selected (orim.devices).";
    if (orim.componentList[0] == '\0')
        return "Orim Install: no component selected (orim.components).";
    return "The configuration is not complete.";
}

int report_answers_fault(const char *path, const AnswersFault &fault)
{
    if (fault.line > 0)
        fprintf(stderr, "orim_ui: %s:%d: %s\n", path, fault.line, fault.text);
    else
        fprintf(stderr, "orim_ui: %s: %s\n", path, fault.text);
    session_log_end("answers file %s refused: line %d: %s", path, fault.line, fault.text);
    return UNATTENDED_BAD_INPUT;
}

// Runs each check only for what the answers switched on and only while the previous ones passed,
// then refuses when install_state still says the install is not ready; the first status other than
// UNATTENDED_DONE is returned.
int run_checks(OfflineConfig *config)
{
    int status = UNATTENDED_DONE;
    if (config->preConfig.depsValidated)
        status = validate_dependencies(&config->preConfig);
    if (status == UNATTENDED_DONE && config->orimConfig.installOrim)
        status = check_stack(config);
    if (status == UNATTENDED_DONE && config->driverConfig.installDriver)
        status = check_driver(config);
    if (status == UNATTENDED_DONE && !install_state(config))
        status = refuse_install(missing_choice(config));
    return status;
}

} // namespace

void print_install_summary(const OfflineConfig *config)
{
    InstallSummary summary{};
    install_summary_rows(config, &summary);
    // Each row is laid out as on screen from column 50, so a marker covers what
    // it covers there ("Driver Install: 1" reads "Driver Install: yes").
    char row[INSTALL_SUMMARY_TEXT_LENGTH + 64];
    int current = -1;
    // Trailing blanks left by padding are cut before the row is printed.
    auto flush_row = [&]() {
        size_t length = strlen(row);
        while (length > 0 && row[length - 1] == ' ')
            row[--length] = '\0';
        printf("%s\n", row);
    };
    for (int i = 0; i < summary.count; ++i) {
        const SummaryRow &entry = summary.rows[i];
        if (entry.row != current) {
            if (current >= 0) {
                flush_row();
                // Screen rows with nothing on them become blank lines, so the vertical layout
                // matches the summary screen.
                for (int blank = current + 1; blank < entry.row; ++blank)
                    putchar('\n');
            }
            current = entry.row;
            row[0] = '\0';
        }
        const char *text =
            entry.style == SUMMARY_MARKER ? (entry.marker ? "yes" : "no") : entry.text;
        // Columns are made relative to INSTALL_SUMMARY_COL: an entry at INSTALL_SUMMARY_COL + 18
        // starts after 18 characters, padded with blanks. An entry starting inside the text
        // already in the row cuts the row there, and one past the buffer is dropped.
        size_t at = static_cast<size_t>(entry.col - INSTALL_SUMMARY_COL);
        size_t used = strlen(row);
        if (at >= sizeof row - 1)
            continue;
        while (used < at)
            row[used++] = ' ';
        row[at] = '\0';
        orim::append_text(row, text);
    }
    if (current >= 0)
        flush_row();
}

// Nothing is printed before the answers are read, the kit's lists are read and the answers are
// applied, so a bad file yields only its fault and UNATTENDED_BAD_INPUT. Then come the checks, the
// summary, and either the dry-run line or the script.
int run_unattended(const UnattendedRequest &request, OfflineConfig *config)
{
    // Output often goes to a pipe (ssh, a playbook) beside standard error: a line
    // at a time keeps the two in the order they were written.
    (void)setvbuf(stdout, nullptr, _IOLBF, 0);
    Answers answers;
    AnswersFault fault;
    // The two item tables are held on the heap and freed before the status is looked at, so no
    // return leaves them behind.
    KitItems *items = new KitItems;
    bool good = read_answers(request.answersPath, &answers, &fault) &&
                read_kit_items(items, &fault) && apply_answers(&answers, items, config, &fault);
    delete items;
    if (!good)
        return report_answers_fault(request.answersPath, fault);
    // Set from the answers after they are applied, so run_checks validates dependencies only when
    // the file asked for it.
    config->preConfig.depsValidated = answers.preValidate;

    printf("orim_ui %s: %s from %s\n", version_tag(config).text,
           request.dryRun ? "dry run" : "unattended install", request.answersPath);
    int status = run_checks(config);
    if (status != UNATTENDED_DONE) {
        session_log_end("the checks refused the install (status %d)", status);
        return status;
    }
    // Set only once every check has passed, before the summary and the command line are built from
    // config.
    config->installEnabled = true;
    print_install_summary(config);

    char line[INSTALL_LINE_LENGTH];
    char command[INSTALL_COMMAND_LENGTH];
    build_install_line(config, line, sizeof line);
    orim::format_text(command, "%s %s", INSTALLER_SCRIPT, line);
    if (request.dryRun) {
        printf("Dry run: would run: %s\n", command);
        session_log_end("dry run; would run: %s", command);
        return UNATTENDED_DONE;
    }
    // Flushed so that the summary reaches the terminal or pipe before anything the script writes.
    fflush(stdout);
    status = run_install_script(config, INSTALLER_SCRIPT);
    session_log_install_end(command, status);
    return status;
}
