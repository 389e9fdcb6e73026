// Small output helpers shared by the commands.
#ifndef KAVSMI_TOOL_OUTPUT_H
#define KAVSMI_TOOL_OUTPUT_H

#include <cstdint>
#include <string>

namespace kavsmi_tool
{

// The "schema" member of every top-level JSON object the tool writes: the
// version of the shapes in the repository's schema/ folder. Raised when a
// member changes meaning or type, so a script can refuse what it does not know.
inline constexpr int kJsonSchemaVersion = 1;

// `text` as a JSON string literal, quotes included; control characters are escaped.
std::string json_quote(const std::string &text);

// A 64-bit quantity as a JSON string of decimal digits ("18446744073709551615"):
// JSON readers that hold numbers as doubles would round it.
std::string json_decimal(uint64_t value);

// A 64-bit identifier as a JSON string in the text output's form ("0x1f").
std::string json_hex(uint64_t value);

} // namespace kavsmi_tool

#endif
