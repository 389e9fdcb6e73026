// Small output helpers shared by the commands.
#ifndef KAVSMI_TOOL_OUTPUT_H
#define KAVSMI_TOOL_OUTPUT_H

#include <string>

namespace kavsmi_tool
{

// `text` as a JSON string literal, quotes included; control characters are escaped.
std::string json_quote(const std::string &text);

} // namespace kavsmi_tool

#endif
