// Every command fed what an administrator's scripts feed it by mistake:
// empty and malformed numbers, "nan", escape sequences, a FIFO, a directory,
// an unreadable file, /dev/zero and a 100 MB line on standard input under a
// memory limit. Each ends with its own status and one clear line on standard
// error, nothing on standard output, and never a raw escape byte.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch.h"
#include "tool_process.h"

namespace
{

#if defined(__SANITIZE_ADDRESS__)
// Set when the build uses AddressSanitizer, as GCC reports it through __SANITIZE_ADDRESS__;
// limit_memory then skips the address-space limit.
#define KAVSMI_TOOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer only through __has_feature, so this second test gives it the same
// macro as GCC.
#define KAVSMI_TOOL_SANITIZED 1
#endif
#endif

// Used as both the user and the group id when a case drops root to run as an ordinary user.
constexpr uid_t kNobody = 65534;
// Holds raw ESC and BEL bytes; Check looks for exactly these two bytes in standard error, so the
// tool must print them as the escaped text "\x1b" and "\x07".
const std::string kEscape = "\x1b[2J\x1b]0;pwned\x07";
// 100u << 20 is 104857600 bytes of '1' with no line end. That is far past the 65536-byte line
// limit decode expects, yet under the 256 MiB that telemetry accepts.
const std::string kHundredMegabytes(100u << 20, '1');

// One row of a table-driven case. The positional fields are filled in order; out and as_ordinary
// keep their defaults unless a case gives them.
struct BadInput {
    // Printed with each failed expectation, so a failing row can be found in the table.
    const char *name;
    std::vector<std::string> arguments; // "{dir}" stands for the case's scratch folder
    std::string input;                  // standard input, when no file is named
    const char *input_file;             // a file on standard input instead
    size_t memory_limit_mib;            // address-space limit of the tool; 0 none
    // The exit status the tool must end with. The tables use 2 for a refused word or input, 3 for
    // data that holds nothing or does not parse, and 5 for missing rights.
    int status;
    // Matched as a substring of standard error, so a case may name only the part it cares about.
    std::string message;      // part of the one line
    std::string out = "";     // what was answered before the fault
    bool as_ordinary = false; // run as an ordinary user (root reads every file)
};

// The sanitizer runtime reserves terabytes of address space up front, so an
// address-space limit would stop it before the tool starts; there the cases run
// without the limit (the plain build keeps it).
bool limit_memory(size_t mib)
{
#ifdef KAVSMI_TOOL_SANITIZED
    (void)mib;
    return true;
#else
    // The limit is in bytes, so mib << 20 converts it; for example 128 becomes 134217728. The soft
    // and hard limits are set alike, so the tool cannot raise its own limit again.
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(mib) << 20;
    // When mib is 0, the || stops before setrlimit is called, so "no limit" succeeds without
    // touching the process limits.
    return mib == 0 || setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

// Each TEST_F runs SetUp once and then feeds a whole table through Check, so all rows of one test
// share one scratch folder.
class BadInputTool : public ::testing::Test
{
protected:
    // Every step is an ASSERT because later rows depend on these exact names: {dir}/folder,
    // {dir}/fifo and {dir}/secret.bin.
    void SetUp() override
    {
        // Open to the user the cases run as, so only the unreadable file is.
        ASSERT_EQ(chmod(dir().c_str(), 0755), 0);
        // A real directory, for the "is a directory" row.
        ASSERT_EQ(mkdir((dir() + "/folder").c_str(), 0755), 0);
        // The FIFO is never opened for writing by the test, so the tool finds it without a writer.
        ASSERT_EQ(mkfifo((dir() + "/fifo").c_str(), 0644), 0);
        // Mode 0 leaves the 64-byte file readable by root only. That is why its row sets
        // as_ordinary: root would read it anyway.
        ASSERT_EQ(chmod(scratch_.write("secret.bin", std::string(64, 'x')).c_str(), 0), 0);
    }

    std::string dir() const { return scratch_.path(); }

    void Check(const BadInput &c)
    {
        std::vector<std::string> arguments;
        // Each argument is copied by value, so replacing the placeholder does not change the
        // shared case table.
        for (std::string argument : c.arguments) {
            // Only the first "{dir}" in an argument is replaced; 5 is the length of "{dir}".
            size_t at = argument.find("{dir}");
            if (at != std::string::npos)
                argument.replace(at, 5, dir());
            arguments.push_back(argument);
        }
        tool_test::ToolProcess tool;
        // Without an input file, c.input (possibly empty) is handed to start as standard input.
        if (c.input_file != nullptr)
            tool.set_input_file(c.input_file);
        // Root gives up its rights first where a case needs it; the memory
        // limit comes last.
        ASSERT_TRUE(tool.start(arguments, c.input, {}, [&c] {
            if (c.as_ordinary && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                return false;
            return limit_memory(c.memory_limit_mib);
        })) << c.name;
        tool_test::Result result = tool.finish();
        // Status 127 is taken to mean the tool never ran. An ASSERT ends only this Check call, so
        // the test goes on to the next row.
        ASSERT_NE(result.status, 127) << c.name << ": the tool could not be started"
                                      << (c.as_ordinary ? " by an ordinary user" : "");
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
        // Exactly one line: a message followed by a usage dump or a second error would fail here.
        EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << c.name << ": " << result.err;
        // The tool must escape control bytes from arguments and input; the row's expected message
        // then holds the escaped text.
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << c.name << ": raw escape";
        EXPECT_EQ(result.err.find('\x07'), std::string::npos) << c.name << ": raw bell";
        // Arguments of 100000 characters must not come back whole. The long-value rows expect 40
        // characters followed by "...", which keeps the line well under 600.
        EXPECT_LT(result.err.size(), 600u) << c.name << ": the line is not cut";
        // Usually empty. It differs only where earlier input was already answered before the
        // fault, as in "bad line in the input".
        EXPECT_EQ(result.out, c.out) << c.name;
    }

    // The string is the prefix of the scratch folder's name; SetUp fills the folder and dir()
    // returns its path.
    scratch::Folder scratch_{"kavsmi-bad-input."};
};

TEST_F(BadInputTool, NoSuchCommandOrOptionListsTheCommands)
{
    // Unknown words and options are usage errors with status 2. The message lists the available
    // commands, so the reader need not ask for help.
    const BadInput cases[] = {
        {"a command",
         {"bogus"},
         "",
         nullptr,
         0,
         2,
         "there is no command 'bogus'; the commands are decode, telemetry, carveout, energy"},
        {"an option",
         {"--bogus"},
         "",
         nullptr,
         0,
         2,
         "there is no option '--bogus'; the commands are decode, telemetry, carveout, energy"},
        {"an escape sequence",
         {kEscape},
         "",
         nullptr,
         0,
         2,
         "there is no command '\\x1b[2J\\x1b]0;pwned\\x07'"},
        {"an empty word", {""}, "", nullptr, 0, 2, "there is no command ''"},
        {"an option of a command", {"decode", "--bogus", "1"}, "", nullptr, 0, 2, "--bogus"},
        {"an escape among a command's arguments",
         {"carveout", "set", "1", kEscape},
         "",
         nullptr,
         0,
         2,
         "\\x1b[2J"},
    };
    for (const BadInput &c : cases)
        Check(c);
}

TEST_F(BadInputTool, Decode)
{
    // Registers are counted from 0 in the messages. "0x3g" is the third value, so it is "register
    // 2"; the empty string in the second slot is "register 1".
    const BadInput cases[] = {
        {"three values", {"decode", "1", "2", "3"}, "", nullptr, 0, 2, "takes 16 register values"},
        {"seventeen values",
         {"decode", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f", "10",
          "11"},
         "",
         nullptr,
         0,
         2,
         "got 17"},
        {"not hexadecimal",
         {"decode", "1", "2", "0x3g", "4"},
         "",
         nullptr,
         0,
         2,
         "register 2, '0x3g', is not"},
        {"empty value", {"decode", "1", "", "3", "4"}, "", nullptr, 0, 2, "register 1, '', is not"},
        {"seventeen digits",
         {"decode", "1", "2", "3", "12345678901234567"},
         "",
         nullptr,
         0,
         2,
         "register 3"},
        {"negative", {"decode", "1", "-2", "3", "4"}, "", nullptr, 0, 2, "register 1"},
        {"nan", {"decode", "nan", "2", "3", "4"}, "", nullptr, 0, 2, "register 0, 'nan'"},
        {"escape sequence",
         {"decode", "1", kEscape, "3", "4"},
         "",
         nullptr,
         0,
         2,
         "register 1, '\\x1b[2J\\x1b]0;pwned\\x07', is not"},
        {"long value, cut",
         {"decode", "1", std::string(100000, 'z'), "3", "4"},
         "",
         nullptr,
         0,
         2,
         "register 1, '" + std::string(40, 'z') + "...', is not"},
        {"flags too wide",
         {"decode", "--flags", "100000000", "1", "2", "3", "4"},
         "",
         nullptr,
         0,
         2,
         "--flags '100000000'"},
        {"empty flags",
         {"decode", "--flags", "", "1", "2", "3", "4"},
         "",
         nullptr,
         0,
         2,
         "--flags ''"},
        {"unknown kind", {"decode", "--kind", "2", "1", "2", "3", "4"}, "", nullptr, 0, 2, "use 1"},
        {"kind nan",
         {"decode", "--kind", "nan", "1", "2", "3", "4"},
         "",
         nullptr,
         0,
         2,
         "--kind 'nan'"},
        {"boot record of 17 words",
         {"decode", "--kind", "9", "1", "2", "3", "4", "5", "6",  "7",
          "8",      "9",      "a", "b", "c", "d", "e", "f", "10", "11"},
         "",
         nullptr,
         0,
         2,
         "1 to 16 words"},
        // The good line before the bad one was already answered.
        {"bad line in the input",
         {"decode", "--id"},
         "1 2 3 4\n1 2 3\n",
         nullptr,
         0,
         2,
         "line 2: a register bank takes 16",
         "29\n"},
        {"escape sequence in the input",
         {"decode"},
         "1 2 3 " + kEscape + "\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '\\x1b[2J"},
        // Each line goes through the quick reading first; what it turns down
        // must still be named exactly.
        {"prefix alone in the input",
         {"decode", "--id"},
         "1 2 3 0x\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '0x', is not"},
        {"prefix twice in the input",
         {"decode", "--id"},
         "1 2 3 0x0x1\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '0x0x1', is not"},
        {"seventeen digits in the input",
         {"decode", "--id"},
         "1 2 3 12345678901234567\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '12345678901234567', is not"},
        {"sign in the input",
         {"decode", "--id"},
         "# c\n1 -2 3 4\n",
         nullptr,
         0,
         2,
         "line 2: register 1, '-2', is not"},
        {"other separator in the input",
         {"decode", "--id"},
         "1 2 3 4;\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '4;', is not"},
        {"seventeen values in the input",
         {"decode", "--id"},
         "1 2 3 4 5 6 7 8 9 a b c d e f 10 11\n",
         nullptr,
         0,
         2,
         "line 1: a register bank takes 16 register values (or STATUS, ADDR, IPID "
         "and SYND alone), got 17"},
        {"non-ASCII byte in the input",
         {"decode", "--id"},
         "1 2 3 4\xc2\xa0\n",
         nullptr,
         0,
         2,
         "line 1: register 3, '4\\xc2\\xa0', is not"},
        {"nothing to decode",
         {"decode"},
         "\n# only a comment\n",
         nullptr,
         0,
         2,
         "no register values"},
        {"--id with --json",
         {"decode", "--id", "--json", "1", "2", "3", "4"},
         "",
         nullptr,
         0,
         2,
         "excludes"},
        {"/dev/zero on standard input",
         {"decode"},
         "",
         "/dev/zero",
         128,
         2,
         "line 1 is longer than 65536 bytes"},
        {"a 100 MB line",
         {"decode", "--id"},
         "# first\n" + kHundredMegabytes,
         nullptr,
         128,
         2,
         "line 2 is longer than 65536 bytes"},
        {"a directory on standard input",
         {"decode"},
         "",
         "/",
         0,
         2,
         "standard input is a directory"},
    };
    // Includes the two memory-limited rows. With a 128 MiB limit, the tool must stop reading at
    // the line-length limit instead of holding all of /dev/zero or the 100 MB line.
    for (const BadInput &c : cases)
        Check(c);
}

TEST_F(BadInputTool, Telemetry)
{
    // Here status 3 marks input that holds nothing or does not parse, and status 5 marks the
    // unreadable file, unlike the usage errors with status 2.
    const BadInput cases[] = {
        {"no such file",
         {"telemetry", "{dir}/none.bin"},
         "",
         nullptr,
         0,
         2,
         "No such file or directory; check the file name"},
        {"escape sequence in the file name",
         {"telemetry", "{dir}/" + kEscape},
         "",
         nullptr,
         0,
         2,
         "\\x1b[2J\\x1b]0;pwned\\x07: No such file"},
        {"a directory", {"telemetry", "{dir}/folder"}, "", nullptr, 0, 2, "is a directory"},
        {"a FIFO without a writer",
         {"telemetry", "{dir}/fifo"},
         "",
         nullptr,
         0,
         3,
         "fifo holds no data"},
        {"an unreadable file",
         {"telemetry", "{dir}/secret.bin"},
         "",
         nullptr,
         0,
         5,
         "Permission denied; run as root or make the file readable",
         "",
         true},
        {"/dev/zero as the file",
         {"telemetry", "/dev/zero"},
         "",
         nullptr,
         1024,
         2,
         "/dev/zero holds more than 256 MiB"},
        {"/dev/zero on standard input",
         {"telemetry", "-"},
         "",
         "/dev/zero",
         1024,
         2,
         "standard input holds more than 256 MiB"},
        {"a 100 MB line on standard input",
         {"telemetry", "-"},
         kHundredMegabytes,
         nullptr,
         1024,
         3,
         "standard input is not a valid telemetry snapshot: telemetry_parse: "},
        {"nothing on standard input",
         {"telemetry", "-"},
         "",
         nullptr,
         0,
         3,
         "standard input holds no data"},
        {"empty category",
         {"telemetry", "-", "--category", ""},
         "",
         nullptr,
         0,
         2,
         "--category '' is not a category: use 0 to 7"},
        {"category 8", {"telemetry", "-", "--category", "8"}, "", nullptr, 0, 2, "--category '8'"},
        {"category nan",
         {"telemetry", "-", "--category", "nan"},
         "",
         nullptr,
         0,
         2,
         "--category 'nan'"},
        {"category with a blank",
         {"telemetry", "-", "--category", " 1"},
         "",
         nullptr,
         0,
         2,
         "--category ' 1'"},
        {"category in hexadecimal",
         {"telemetry", "-", "--category", "0x1"},
         "",
         nullptr,
         0,
         2,
         "--category '0x1'"},
        {"category -1", {"telemetry", "-", "--category=-1"}, "", nullptr, 0, 2, "--category '-1'"},
        {"escape sequence as a category",
         {"telemetry", "-", "--category", kEscape},
         "",
         nullptr,
         0,
         2,
         "--category '\\x1b[2J"},
    };
    // The 100 MB row is read in full under a 1024 MiB limit and then refused by the parser (status
    // 3). The /dev/zero rows must stop at 256 MiB with status 2.
    for (const BadInput &c : cases)
        Check(c);
}

// All refused before the bus is reached, so no bus is needed to see them.
TEST_F(BadInputTool, CarveoutSet)
{
    // The shared tail of every message; each row puts the quoted, escaped word in front of it.
    const std::string what = "is not an option index: give the option's number (decimal digits)";
    // The "--" in the "negative" row keeps "-1" from being read as an option, so it reaches the
    // index check.
    const BadInput cases[] = {
        {"empty index", {"carveout", "set", ""}, "", nullptr, 0, 2, "'' " + what},
        {"blank", {"carveout", "set", " "}, "", nullptr, 0, 2, "' ' " + what},
        {"leading blank", {"carveout", "set", " 1"}, "", nullptr, 0, 2, "' 1' " + what},
        {"sign", {"carveout", "set", "+1"}, "", nullptr, 0, 2, "'+1' " + what},
        {"negative", {"carveout", "set", "--", "-1"}, "", nullptr, 0, 2, "'-1' " + what},
        {"suffix", {"carveout", "set", "1x"}, "", nullptr, 0, 2, "'1x' " + what},
        {"hexadecimal", {"carveout", "set", "0x1"}, "", nullptr, 0, 2, "'0x1' " + what},
        {"nan", {"carveout", "set", "nan"}, "", nullptr, 0, 2, "'nan' " + what},
        {"beyond 32 bits",
         {"carveout", "set", "4294967296"},
         "",
         nullptr,
         0,
         2,
         "'4294967296' " + what},
        {"dry run too", {"carveout", "set", "", "--dry-run"}, "", nullptr, 0, 2, "'' " + what},
        {"JSON too", {"carveout", "--json", "set", "1.0"}, "", nullptr, 0, 2, "'1.0' " + what},
        {"escape sequence",
         {"carveout", "set", kEscape},
         "",
         nullptr,
         0,
         2,
         "'\\x1b[2J\\x1b]0;pwned\\x07' " + what},
        {"long index, cut",
         {"carveout", "set", std::string(100000, '1')},
         "",
         nullptr,
         0,
         2,
         "'" + std::string(40, '1') + "...' " + what},
        {"no index", {"carveout", "set"}, "", nullptr, 0, 2, "index is required"},
    };
    // Each row is refused before any request; the index must be plain decimal digits that fit in
    // 32 bits, so 4294967296 (2^32) is refused.
    for (const BadInput &c : cases)
        Check(c);
}

// All refused before any MSR device is looked at.
TEST_F(BadInputTool, Energy)
{
    // CPU numbers take plain decimal digits within 32 bits. The interval rows reject nan, inf, 0,
    // negatives, exponents, trailing blanks and 86401, one second past a day.
    const BadInput cases[] = {
        {"empty CPU", {"energy", "--cpu", ""}, "", nullptr, 0, 2, "--cpu '' is not a CPU number"},
        {"CPU nan", {"energy", "--cpu", "nan"}, "", nullptr, 0, 2, "--cpu 'nan'"},
        {"CPU with a suffix", {"energy", "--cpu", "1x"}, "", nullptr, 0, 2, "--cpu '1x'"},
        {"CPU in hexadecimal", {"energy", "--cpu", "0x1"}, "", nullptr, 0, 2, "--cpu '0x1'"},
        {"CPU with a sign", {"energy", "--cpu", "+1"}, "", nullptr, 0, 2, "--cpu '+1'"},
        {"CPU beyond 32 bits",
         {"energy", "--cpu", "4294967296"},
         "",
         nullptr,
         0,
         2,
         "--cpu '4294967296'"},
        {"escape sequence as a CPU",
         {"energy", "--cpu", kEscape},
         "",
         nullptr,
         0,
         2,
         "--cpu '\\x1b[2J"},
        {"interval nan",
         {"energy", "--interval", "nan"},
         "",
         nullptr,
         0,
         2,
         "--interval 'nan' is not a time in seconds"},
        {"interval inf", {"energy", "--interval", "inf"}, "", nullptr, 0, 2, "--interval 'inf'"},
        {"empty interval", {"energy", "--interval", ""}, "", nullptr, 0, 2, "--interval ''"},
        {"interval 0", {"energy", "--interval", "0"}, "", nullptr, 0, 2, "--interval '0'"},
        {"negative interval", {"energy", "--interval=-1"}, "", nullptr, 0, 2, "--interval '-1'"},
        {"interval with an exponent",
         {"energy", "--interval", "1e3"},
         "",
         nullptr,
         0,
         2,
         "--interval '1e3'"},
        {"interval over a day",
         {"energy", "--interval", "86401"},
         "",
         nullptr,
         0,
         2,
         "--interval '86401'"},
        {"interval with a blank",
         {"energy", "--interval", "1 "},
         "",
         nullptr,
         0,
         2,
         "--interval '1 '"},
    };
    // No row depends on MSR devices being present.
    for (const BadInput &c : cases)
        Check(c);
}

} // namespace
