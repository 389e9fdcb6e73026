// The argument line of the kit's installer script and the run that ends the
// installer once "< INSTALL >" has been taken.
#ifndef ORIM_INSTALL_COMMAND_H
#define ORIM_INSTALL_COMMAND_H

#include "offline_config.h"

#include <cstddef>

// Longest text of each word, so the line is sized for every word at its largest
// and no word is ever cut or dropped.
constexpr size_t INSTALL_GROUP_LENGTH = 32; // component group, "nopostorim", "gpu-access=..."
// A value from a field of `fieldSize` bytes, single-quoted with every character
// a quote (written as four: '\'') and the two outer quotes.
constexpr size_t install_quoted_length(size_t fieldSize)
{
    return 4 * (fieldSize - 1) + 2;
}
// "name=" and the quoted value of a field, and the terminator.
constexpr size_t install_value_word_length(size_t nameLength, size_t fieldSize)
{
    return nameLength + 1 + install_quoted_length(fieldSize) + 1;
}
constexpr size_t INSTALL_TARGET_WORD_LENGTH =
    install_value_word_length(sizeof "target" - 1, sizeof OrimConfig::targetPath);
constexpr size_t INSTALL_GFX_WORD_LENGTH =
    install_value_word_length(sizeof "gfx" - 1, sizeof OrimConfig::gfxList);
constexpr size_t INSTALL_COMPO_WORD_LENGTH =
    install_value_word_length(sizeof "compo" - 1, sizeof OrimConfig::componentList);
// Six words at their largest, five blanks between them, and the terminator.
constexpr size_t INSTALL_LINE_LENGTH =
    (INSTALL_GROUP_LENGTH - 1) + (INSTALL_TARGET_WORD_LENGTH - 1) + (INSTALL_GFX_WORD_LENGTH - 1) +
    (INSTALL_COMPO_WORD_LENGTH - 1) + 2 * (INSTALL_GROUP_LENGTH - 1) + 5 + 1;
// The script path and a blank before the line; a longer path is refused.
constexpr size_t INSTALL_SCRIPT_PATH_LENGTH = 1024;
constexpr size_t INSTALL_COMMAND_LENGTH = INSTALL_SCRIPT_PATH_LENGTH + 1 + INSTALL_LINE_LENGTH;

// Appends `word` to the terminated `line` of `size` bytes, after one blank when
// the line is not empty and has room; the word is cut where the line is full. A
// null or empty word changes nothing.
void append_token(char *line, size_t size, const char *word);

// Builds the install words of `config` into `line`: the component group ("orim",
// " vazire", " vazire-start"; a driver-only group starts with its blank),
// "target=", "gfx=", "compo=", "nopostorim", "gpu-access=user" or
// "gpu-access=all". A value the shell would split or interpret is single-quoted
// so it reaches the script as one argument. False when `size` was too small and
// a word was cut or dropped: such a line must not be run.
bool build_install_line(const OfflineConfig *config, char *line, size_t size);

// build_install_line for the installer's configuration record.
void config_install(char line[INSTALL_LINE_LENGTH]);

// The exit path after "< INSTALL >", once curses has ended: checks the install
// path once more, prints "Running: <command>" and runs `script` with the line
// through the shell. Returns main's exit status: the script's own (0 when it
// succeeded; 128 + the signal when one ended it, as the shell reports it), with
// one line on standard error when it failed, so whoever started the installer
// never reads a failed install as done; 1 when the path is rejected or the
// command does not fit whole (the script is not run; a cut command is never run),
// or when no shell could be started.
int run_install_script(const OfflineConfig *config, const char *script);

// run_install_script with the installer's record and "./orim-installer.sh".
int run_install_command();

#endif
