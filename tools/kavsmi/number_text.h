// How the tool reads every number it is given. A script that passes an empty
// variable, a sign, blanks or a stray suffix gets an error, never a value the
// user did not write: "" is not option 0 and "1x" is not 1.
#ifndef KAVSMI_TOOL_NUMBER_TEXT_H
#define KAVSMI_TOOL_NUMBER_TEXT_H

#include <cstdint>
#include <string_view>

namespace kavsmi_tool
{

// One or more decimal digits and nothing else, at most `largest`.
bool parse_decimal(std::string_view text, uint64_t largest, uint64_t &value);

// Seconds as decimal digits with an optional fraction ("2", "0.25"): no sign,
// no exponent, no "nan" or "inf". The value itself is not range-checked.
bool parse_seconds(std::string_view text, double &value);

// Hexadecimal digits, "0x" or "0X" optional, 1 to 16 of them, fitting in `bits` bits.
bool parse_hex(std::string_view text, unsigned bits, uint64_t &value);

} // namespace kavsmi_tool

#endif
