/*
 * Makes text fit to echo. It cuts the input to `limit` bytes and escapes each byte as the header
 * says; with limit 3, "ab\ncd" gives "ab\x0a...". The output can be up to four times `limit`, plus
 * three bytes.
 */
#include "shown_text.h"

#include "common/bounded_copy.h"

namespace kavsmi_tool
{

std::string shown(std::string_view text, size_t limit)
{
    std::string result;
    bool cut = text.size() > limit;
    if (cut)
        text = text.substr(0, limit);
    for (unsigned char c : text) {
        if (c == '\\') {
            result += "\\\\";
        } else if (c < 0x20 || c >= 0x7F) {
            char escape[8];
            orim::format_text(escape, "\\x%02x", c);
            result += escape;
        } else {
            result += static_cast<char>(c);
        }
    }
    if (cut)
        result += "...";
    return result;
}

} // namespace kavsmi_tool
