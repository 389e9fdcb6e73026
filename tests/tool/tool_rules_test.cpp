// The tool's deciding rules without a process: how numbers and record lines
// are read, how input is shown back, how standard input is cut into lines,
// which register counts a record kind takes, and the power figure.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode_command.h"
#include "energy_command.h"
#include "line_reader.h"
#include "number_text.h"
#include "shown_text.h"

namespace
{

using namespace kavsmi_tool;

// One case for parse_hex: the text, the bit width the value must fit in, and the expected value,
// or nullopt when the text must be refused.
struct HexCase {
    const char *text;
    unsigned bits;
    std::optional<uint64_t> value;
};

TEST(ToolRules, HexNumbersTakeAnOptionalPrefixAndMustFit)
{
    // Width is checked on the value: "ffffffff" fits 32 bits, but "100000000" needs 33 and "10000"
    // needs 17 of 16. Sixteen digits after a 0x prefix are accepted, while 17 bare digits overflow
    // 64 bits and are refused.
    const HexCase cases[] = {
        {"0", 64, 0},
        {"0x1F", 64, 0x1F},
        {"0XaB", 64, 0xAB},
        {"ffffffffffffffff", 64, UINT64_MAX},
        {"0x0000000000000001", 64, 1},
        {"ffffffff", 32, 0xFFFFFFFF},
        {"100000000", 32, std::nullopt},
        {"10000", 16, std::nullopt},
        {"1ffffffffffffffff", 64, std::nullopt}, // 17 digits
        {"", 64, std::nullopt},
        {"0x", 64, std::nullopt},
        {"-1", 64, std::nullopt},
        {"+1", 64, std::nullopt},
        {"12g", 64, std::nullopt},
        {" 1", 64, std::nullopt},
    };
    for (const HexCase &c : cases) {
        // The 0xDEAD start value shows that a refused text leaves the output untouched, because a
        // nullopt case compares the result against 0xDEAD.
        uint64_t value = 0xDEAD;
        bool parsed = parse_hex(c.text, c.bits, value);
        EXPECT_EQ(parsed, c.value.has_value()) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value.value_or(0xDEAD)) << '"' << c.text << '"';
    }
}

// Wraps split_record_line with room for three texts. The returned count may exceed that room, and
// the surplus is appended as "+N", so "1,2,3,4,5" gives {"1","2","3","+2"}.
std::vector<std::string> split(std::string_view line)
{
    std::string_view texts[3];
    size_t count = split_record_line(line, texts, 3);
    // The min keeps the copy inside the three-slot array when the count is larger.
    std::vector<std::string> result(texts, texts + std::min<size_t>(count, 3));
    if (count > 3)
        result.push_back("+" + std::to_string(count - 3));
    return result;
}

TEST(ToolRules, RecordLinesSplitOnBlanksAndCommasUntilAComment)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(split("1 2\t3"), (Texts{"1", "2", "3"}));
    EXPECT_EQ(split(" ,1,, 2 ,"), (Texts{"1", "2"}));
    EXPECT_EQ(split("1 2 # 3 4"), (Texts{"1", "2"}));
    EXPECT_EQ(split("1#2"), (Texts{"1"}));
    EXPECT_EQ(split("# all comment"), Texts{});
    // A trailing carriage return, as in CRLF input, is dropped, not kept as a field, so "\r" alone
    // yields nothing.
    EXPECT_EQ(split("\r"), Texts{});
    EXPECT_EQ(split("1 2\r"), (Texts{"1", "2"}));
    // More than the caller keeps are still counted, so "got 5" can be said.
    EXPECT_EQ(split("1,2,3,4,5"), (Texts{"1", "2", "3", "+2"}));
}

// One case for parse_decimal, where largest is an inclusive upper bound on the accepted value.
struct DecimalCase {
    const char *text;
    uint64_t largest;
    std::optional<uint64_t> value;
};

TEST(ToolRules, DecimalNumbersAreDigitsAndNothingElse)
{
    // The bounds are inclusive: "7" passes with largest 7 and "8" fails. 2^64 is refused, not
    // wrapped, and any sign, blank, prefix, point or exponent fails.
    const DecimalCase cases[] = {
        {"0", 7, 0},
        {"7", 7, 7},
        {"007", 7, 7},
        {"8", 7, std::nullopt},
        {"4294967295", UINT32_MAX, UINT32_MAX},
        {"4294967296", UINT32_MAX, std::nullopt},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"18446744073709551616", UINT64_MAX, std::nullopt},
        {"", UINT32_MAX, std::nullopt},
        {" ", UINT32_MAX, std::nullopt},
        {" 1", UINT32_MAX, std::nullopt},
        {"1 ", UINT32_MAX, std::nullopt},
        {"+1", UINT32_MAX, std::nullopt},
        {"-1", UINT32_MAX, std::nullopt},
        {"1x", UINT32_MAX, std::nullopt},
        {"0x1", UINT32_MAX, std::nullopt},
        {"1.0", UINT32_MAX, std::nullopt},
        {"1e2", UINT32_MAX, std::nullopt},
    };
    for (const DecimalCase &c : cases) {
        uint64_t value = 0xDEAD;
        EXPECT_EQ(parse_decimal(c.text, c.largest, value), c.value.has_value()) << '"' << c.text;
        EXPECT_EQ(value, c.value.value_or(0xDEAD)) << '"' << c.text << '"';
    }
}

// One case for parse_seconds, with nullopt where the text must be refused.
struct SecondsCase {
    const char *text;
    std::optional<double> value;
};

TEST(ToolRules, SecondsAreDigitsWithAnOptionalFraction)
{
    // The digits must stand on both sides of a point, so ".5" and "5." fail. Signs, exponents, hex
    // and the words nan and inf are refused too.
    const SecondsCase cases[] = {
        {"2", 2.0},
        {"0.25", 0.25},
        {"86400", 86400.0},
        {"0.001", 0.001},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {".5", std::nullopt},
        {"5.", std::nullopt},
        {"1.2.3", std::nullopt},
        {" 1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const SecondsCase &c : cases) {
        // -7 cannot come from a successful parse because negative text is refused, so it marks an
        // untouched output.
        double value = -7;
        EXPECT_EQ(parse_seconds(c.text, value), c.value.has_value()) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(value, c.value.value_or(-7)) << '"' << c.text << '"';
    }
}

// Control bytes, DEL, bytes above 0x7F and the backslash itself are written as escapes, so the
// shown text stays one plain printable line.
TEST(ToolRules, InputIsShownEscapedAndCut)
{
    EXPECT_EQ(shown("0x3g"), "0x3g");
    EXPECT_EQ(shown("\x1b[31mred\x1b[0m"), "\\x1b[31mred\\x1b[0m");
    EXPECT_EQ(shown(std::string_view("a\0b", 3)), "a\\x00b");
    EXPECT_EQ(shown("back\\slash"), "back\\\\slash");
    EXPECT_EQ(shown("caf\xc3\xa9"), "caf\\xc3\\xa9");
    EXPECT_EQ(shown("\x7f"), "\\x7f");
    // The default cut is 40: 41 bytes become 40 followed by "...", while exactly 40 come out
    // unchanged.
    EXPECT_EQ(shown(std::string(41, 'x')), std::string(40, 'x') + "...");
    EXPECT_EQ(shown(std::string(40, 'x')), std::string(40, 'x'));
    // The limit counts input bytes, not escaped output: two ESC bytes give eight characters and
    // then "...".
    EXPECT_EQ(shown("\x1b\x1b\x1b", 2), "\\x1b\\x1b...");
}

// Every line the reader gives for `input`, then how it stopped.
struct ReadLines {
    std::vector<std::string> lines;
    // The LineResult that ended the loop.
    LineResult stop = LineResult::end;
    // The reader's line count once it stopped. After too_long it is the number of the line that
    // overflowed.
    unsigned long long line_number = 0;
};

// Pulls lines from a fresh LineReader on fd until next_line returns anything but line, copying
// each view into a string.
ReadLines read_lines(int fd)
{
    ReadLines result;
    auto reader = std::make_unique<LineReader>();
    start_reading(*reader, fd, nullptr);
    std::string_view line;
    while ((result.stop = next_line(*reader, line)) == LineResult::line)
        result.lines.emplace_back(line);
    result.line_number = reader->line_number;
    return result;
}

ReadLines read_text(const std::string &input)
{
    // A memfd gives the reader a real descriptor holding exactly `input`.
    int fd = memfd_create("line-reader-input", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The write leaves the offset at the end, so without this seek the reader would see an empty
    // file.
    EXPECT_EQ(lseek(fd, 0, SEEK_SET), 0);
    ReadLines result = read_lines(fd);
    close(fd);
    return result;
}

TEST(ToolRules, StandardInputIsReadALineAtATimeUpToTheLimit)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(read_text("a\nb\n").lines, (Lines{"a", "b"}));
    EXPECT_EQ(read_text("a\n\nlast").lines, (Lines{"a", "", "last"}));
    EXPECT_EQ(read_text("").lines, Lines{});

    // Lines that fill the buffer many times over come out whole, in order.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += std::to_string(i) + " " + std::string(static_cast<size_t>(i % 97), 'f') + "\n";
    ReadLines all = read_text(many);
    ASSERT_EQ(all.lines.size(), 20000u);
    EXPECT_EQ(all.lines[12345], "12345 " + std::string(12345 % 97, 'f'));
    EXPECT_EQ(all.stop, LineResult::end);

    std::string longest(kMaxLineBytes, '1');
    ReadLines fits = read_text("1\n" + longest + "\n2\n");
    EXPECT_EQ(fits.stop, LineResult::end);
    ASSERT_EQ(fits.lines.size(), 3u);
    EXPECT_EQ(fits.lines[1], longest);
    for (const std::string &input : {"1\n2\n" + longest + "1\n3\n", "1\n2\n" + longest + "1"}) {
        ReadLines too_long = read_text(input);
        EXPECT_EQ(too_long.stop, LineResult::too_long);
        EXPECT_EQ(too_long.line_number, 3u);
        EXPECT_EQ(too_long.lines, (Lines{"1", "2"}));
    }

    int zero = open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    ReadLines endless = read_lines(zero);
    close(zero);
    EXPECT_EQ(endless.stop, LineResult::too_long);
    EXPECT_EQ(endless.line_number, 1u);
}

// Kind 1 accepts only 4 or 16 registers, and kind 9 accepts 1 to 16. Counts 0 through 17 probe
// every bound from both sides, and an empty message means the count is accepted.
TEST(ToolRules, RegisterCountsFollowTheRecordKind)
{
    for (size_t count = 0; count <= 17; ++count) {
        bool bank_fine = count == 4 || count == 16;
        bool boot_fine = count >= 1 && count <= 16;
        EXPECT_EQ(check_register_count(1, count).empty(), bank_fine) << count;
        EXPECT_EQ(check_register_count(9, count).empty(), boot_fine) << count;
    }
}

// The counters are in microjoules. For example, (3000000 − 1000000) µJ = 2 J over 2 s gives 1 W,
// and 500000 µJ over 0.25 s gives 2 W.
TEST(ToolRules, PowerIsTheEnergyStepOverTheTime)
{
    EXPECT_DOUBLE_EQ(*average_watts(1000000, 3000000, 2.0), 1.0);
    EXPECT_DOUBLE_EQ(*average_watts(0, 500000, 0.25), 2.0);
    EXPECT_DOUBLE_EQ(*average_watts(7, 7, 1.0), 0.0);
    // A counter that went backwards, or a time that is zero, negative or NaN, gives no figure at
    // all rather than a number.
    EXPECT_FALSE(average_watts(3000000, 1000000, 1.0)); // counter went backwards
    EXPECT_FALSE(average_watts(0, 1000000, 0.0));
    EXPECT_FALSE(average_watts(0, 1000000, -1.0));
    EXPECT_FALSE(average_watts(0, 1000000, std::numeric_limits<double>::quiet_NaN()));
}

} // namespace
