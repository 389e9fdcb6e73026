// Quoting a value for a shell line, so a typed path or name stays one word.
#ifndef ORIM_HOST_SHELL_QUOTE_H
#define ORIM_HOST_SHELL_QUOTE_H

#include <cstddef>

// True when the shell would not read `text` as one plain word: it holds a blank
// or any character other than ASCII letters, digits and / . _ - , + = : @ %.
bool needs_shell_quoting(const char *text);
// Writes `text` wrapped in single quotes, each single quote inside written as
// '\'' so nothing in it can end the quoting. False (and an empty destination)
// when the quoted text does not fit.
bool quote_for_shell(const char *text, char *destination, size_t size);

#endif
