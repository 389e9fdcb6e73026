// orim_ui's command line: nothing for the screens, or an answers file for an
// unattended install. Read by hand: a parser library would cost every start of
// the screens its loading time for four options.
#ifndef ORIM_UNATTENDED_COMMAND_LINE_H
#define ORIM_UNATTENDED_COMMAND_LINE_H

#include <cstdio>

enum : int { COMMAND_LINE_FAULT_LENGTH = 256 };

struct CommandLine {
    bool help;
    bool version;
    bool dryRun;
    const char *answersPath; // null: the interactive screens
    char fault[COMMAND_LINE_FAULT_LENGTH];
};

// False with `fault` set when the words are not understood.
bool parse_command_line(int argc, const char *const *argv, CommandLine *line);
void print_usage(FILE *out);

#endif
