#include "output.h"

#include <cinttypes>

#include "common/bounded_copy.h"

namespace kavsmi_tool
{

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

std::string json_decimal(uint64_t value)
{
    char text[32];
    orim::format_text(text, "\"%" PRIu64 "\"", value);
    return text;
}

std::string json_hex(uint64_t value)
{
    char text[32];
    orim::format_text(text, "\"0x%" PRIx64 "\"", value);
    return text;
}

} // namespace kavsmi_tool
