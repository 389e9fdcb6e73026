/*
 * Turns orim_ui's arguments into a CommandLine record and prints the usage text.
 * parse_command_line clears the record and reads the words from left to right. It stops at the
 * first word it cannot accept, with a one-line reason in the record's fault. After the loop it
 * checks the combinations that only the whole line shows.
 */
#include "unattended/command_line.h"

#include "common/bounded_copy.h"

#include <cstring>

bool parse_command_line(int argc, const char *const *argv, CommandLine *line)
{
    *line = CommandLine{};
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
            line->help = true;
        } else if (strcmp(word, "--version") == 0) {
            line->version = true;
        } else if (strcmp(word, "--dry-run") == 0) {
            line->dryRun = true;
        } else if (strcmp(word, "--answers") == 0) {
            // The separate form takes the next word as its file whatever it is, so "--answers
            // --dry-run" makes "--dry-run" the file name.
            if (i + 1 >= argc) {
                orim::copy_text(line->fault, "--answers needs a file");
                return false;
            }
            if (line->answersPath != nullptr) {
                orim::copy_text(line->fault, "--answers is given twice");
                return false;
            }
            line->answersPath = argv[++i];
        } else if (strncmp(word, "--answers=", 10) == 0) {
            if (line->answersPath != nullptr) {
                orim::copy_text(line->fault, "--answers is given twice");
                return false;
            }
            line->answersPath = word + 10;
        } else {
            orim::format_text(line->fault, "unknown argument '%s'", word);
            return false;
        }
    }
    if (line->answersPath != nullptr && line->answersPath[0] == '\0') {
        orim::copy_text(line->fault, "--answers needs a file");
        return false;
    }
    // --dry-run alone is refused, but it passes beside --help or --version.
    if (line->dryRun && line->answersPath == nullptr && !line->help && !line->version) {
        orim::copy_text(line->fault, "--dry-run goes with --answers FILE");
        return false;
    }
    return true;
}

void print_usage(FILE *out)
{
    fputs("Usage: orim_ui                         the installer's screens (needs a terminal)\n"
          "       orim_ui --answers FILE [--dry-run]\n"
          "                                      install from saved answers, without screens\n"
          "       orim_ui --help | --version\n"
          "\n"
          "Run from the unpacked kit folder. An interactive install saves its choices in\n"
          "logs/orim_ui.answers; --answers FILE replays such a file with the screens' checks\n"
          "and runs ./orim-installer.sh with the same arguments. --dry-run does every check\n"
          "and prints the command without running anything. Every session is logged in\n"
          "logs/orim_ui.log.\n"
          "\n"
          "Exit status: 0 done (or a dry run that would install); 1 the kit or the host\n"
          "could not be read; 2 a wrong command line or answers file; 3 a check refused the\n"
          "install (nothing was run); otherwise the status of ./orim-installer.sh (128 +\n"
          "signal when a signal ended it).\n",
          out);
}
