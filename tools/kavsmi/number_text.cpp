/*
 * Parses the decimal, seconds and hexadecimal text the tool is given, allowing only digits and the
 * few marks the header names. Decimal and seconds text is checked with is_digit; hexadecimal goes
 * through a 256-entry table built at compile time. Each function writes `value` only when it
 * returns true, so on failure the caller's variable is untouched.
 */
#include "number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kavsmi_tool
{
namespace
{

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// 0 to 15 for a hexadecimal digit, 16 for anything else. A table, because
// decode parses every register of every input line through it.
struct HexDigits {
    unsigned char value[256];
    // constexpr, so the table is built at compile time; value() zero-fills the array first, as a
    // constexpr constructor requires every element to be set.
    constexpr HexDigits() : value()
    {
        for (unsigned i = 0; i < 256; ++i)
            value[i] = 16;
        for (unsigned i = 0; i < 10; ++i)
            value['0' + i] = static_cast<unsigned char>(i);
        for (unsigned i = 0; i < 6; ++i) {
            value['a' + i] = static_cast<unsigned char>(10 + i);
            value['A' + i] = static_cast<unsigned char>(10 + i);
        }
    }
};
constexpr HexDigits kHexDigits;

} // namespace

bool parse_decimal(std::string_view text, uint64_t largest, uint64_t &value)
{
    if (text.empty())
        return false;
    uint64_t result = 0;
    for (char c : text) {
        if (!is_digit(c))
            return false;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Checked before multiplying: if result exceeds largest/10, result*10 would exceed largest
        // or wrap. With largest 7, "12" fails here after the '1', since 1 > 7/10 = 0.
        if (result > largest / 10)
            return false;
        result *= 10;
        // Written as a subtraction so result + digit cannot wrap. With largest 7, "8" fails here
        // because 8 > 7 - 0.
        if (digit > largest - result)
            return false;
        result += digit;
    }
    value = result;
    return true;
}

bool parse_seconds(std::string_view text, double &value)
{
    // Without a point, `whole` is the whole text. Empty text and ".5" fail for an empty whole
    // part, "2." for an empty fraction, and "1.2.3" because its fraction "2.3" holds a non-digit.
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() || (point != std::string_view::npos && fraction.empty()))
        return false;
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (!is_digit(c))
                return false;
    // Only digits and one point are left, which strtod reads the same in every locale
    // that writes a point; the copy gives it its terminator.
    std::string copy(text);
    char *end = nullptr;
    double result = std::strtod(copy.c_str(), &end);
    // isfinite rejects a digit string so long that strtod overflows to infinity; the end check
    // requires every character to have been read.
    if (end != copy.c_str() + copy.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool parse_hex(std::string_view text, unsigned bits, uint64_t &value)
{
    // Size above 2, so "0x" alone is not stripped; it then fails at 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // 16 digits fill 64 bits, so the shift below never loses a bit. Leading zeros count towards
    // the 16, so a 17-digit "00000000000000001" is rejected.
    if (text.empty() || text.size() > 16)
        return false;
    uint64_t result = 0;
    for (char c : text) {
        unsigned digit = kHexDigits.value[static_cast<unsigned char>(c)];
        if (digit > 15)
            return false;
        result = (result << 4) | digit;
    }
    // Skipped for 64 bits, where a shift by 64 would be undefined. With bits 32, "100000000" gives
    // 0x100000000, whose shift by 32 leaves 1, so it is rejected.
    if (bits < 64 && (result >> bits) != 0)
        return false;
    value = result;
    return true;
}

} // namespace kavsmi_tool
