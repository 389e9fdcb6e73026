#include "output.h"

#include <cstdarg>
#include <cstdio>

#include "common/bounded_copy.h"
#include "tool_status.h"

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

std::string json_quote(const std::string &text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            orim::format_text(escape, "\\u%04x", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace kavsmi_tool
