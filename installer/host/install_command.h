// The argument line of the kit's installer script and the run that ends the
// installer once "< INSTALL >" has been taken.
#ifndef ORIM_INSTALL_COMMAND_H
#define ORIM_INSTALL_COMMAND_H

#include "offline_config.h"

#include <cstddef>

enum : int {
    INSTALL_LINE_LENGTH = 256,        // the argument line: 255 characters and the terminator
    INSTALL_COMMAND_LENGTH = 1024,    // "./orim-installer.sh " and the line
    INSTALL_GROUP_LENGTH = 32,        // component group, "nopostorim", "gpu-access=..."
    INSTALL_VALUE_WORD_LENGTH = 1024, // "target=...", "gfx=...", "compo=..."
};

// Appends `word` to the terminated `line` of `size` bytes, after one blank when
// the line is not empty and has room; the word is cut where the line is full. A
// null or empty word changes nothing.
void append_token(char *line, size_t size, const char *word);

// Builds the install words of `config` into `line`: the component group ("orim",
// " vazire", " vazire-start"; a driver-only group starts with its blank),
// "target=", "gfx=", "compo=", "nopostorim", "gpu-access=user" or
// "gpu-access=all". A value the shell would split or interpret is single-quoted
// so it reaches the script as one argument.
void build_install_line(const OfflineConfig *config, char *line, size_t size);

// build_install_line for the installer's configuration record.
void config_install(char line[INSTALL_LINE_LENGTH]);

// The exit path after "< INSTALL >", once curses has ended: checks the install
// path once more, prints "Running: <command>" and runs `script` with the line
// through the shell. Returns main's exit status: 0 whatever the script returns,
// 1 when the path is rejected (the script is not run).
int run_install_script(const OfflineConfig *config, const char *script);

// run_install_script with the installer's record and "./orim-installer.sh".
int run_install_command();

#endif
