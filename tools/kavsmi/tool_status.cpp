#include "tool_status.h"

#include <cstdarg>
#include <cstdio>

#include "common/bounded_copy.h"

namespace kavsmi_tool
{

int fail(int status, const char *command, const char *format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    // A cut line still names the cause; the end is what gets lost.
    orim::vformat_text(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "kavsmi %s: %s\n", command, line);
    return status;
}

} // namespace kavsmi_tool
