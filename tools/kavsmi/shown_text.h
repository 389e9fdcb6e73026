// Input echoed in a message goes through here: a token read from a file or a
// script may hold escape sequences that would act on the user's terminal, or
// run for megabytes.
#ifndef KAVSMI_TOOL_SHOWN_TEXT_H
#define KAVSMI_TOOL_SHOWN_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace kavsmi_tool
{

// `text` with every byte outside printable ASCII written as \xNN and the
// backslash as \\, cut after `limit` input bytes with "..." marking the cut.
std::string shown(std::string_view text, size_t limit = 40);

} // namespace kavsmi_tool

#endif
