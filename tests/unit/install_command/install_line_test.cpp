// The argument line of the install command.
#include "config_builder.h"
#include "host/install_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace config_builder;

// One append_token call: the starting line, the size passed in, the word, and the line expected
// afterwards.
struct TokenCase {
    const char *name;
    const char *line;
    size_t size;
    const char *word;
    const char *result;
};

TEST(AppendToken, AddsOneBlankThenAsMuchOfTheWordAsFits)
{
    // Worked: "ab" in 8 bytes leaves room for five more characters, so one blank plus "cdef" gives
    // "ab cdef". "abcd" in 6 bytes takes only the blank, and "abcde" is already full. An empty
    // line gets no blank before its first word, and empty or null words add nothing, not even the
    // blank.
    const TokenCase cases[] = {
        {"first word", "", 32, "orim", "orim"},
        {"second word", "orim", 32, "target=/opt", "orim target=/opt"},
        {"word with its own leading blank", "", 32, " vazire", " vazire"},
        {"empty word", "orim", 32, "", "orim"},
        {"null word", "orim", 32, nullptr, "orim"},
        {"word cut at size - 1", "ab", 8, "cdefghij", "ab cdef"},
        {"only the blank fits", "abcd", 6, "xyz", "abcd "},
        {"full line", "abcde", 6, "x", "abcde"},
    };
    for (const TokenCase &c : cases) {
        SCOPED_TRACE(c.name);
        char line[64];
        // The '#' fill beyond the copied start text lets the check after the call catch any write
        // at or past the given size.
        memset(line, '#', sizeof line);
        snprintf(line, sizeof line, "%s", c.line);
        append_token(line, c.size, c.word);
        EXPECT_STREQ(line, c.result);
        EXPECT_EQ(line[c.size], '#'); // nothing written past the given size
    }
}

// A configuration and the exact line build_install_line must produce from it.
struct LineCase {
    const char *name;
    OfflineConfig config;
    std::string line;
};

TEST(BuildInstallLine, WordsInTableOrderSeparatedBySingleBlanks)
{
    std::string long_path = "/" + std::string(249, 'p');
    // The expected lines fix the word order: orim, vazire, vazire-start, target, gfx, compo,
    // nopostorim, gpu-access. Empty lists drop their word. nopostorim appears only with the stack
    // on and its post step off. gpu-access=user wins when both access flags are set. A driver-only
    // line begins with a blank.
    const LineCase cases[] = {
        {"nothing chosen", fresh(), ""},
        {"stack only", stack("/opt", "gfx1100", "core,libs"),
         "orim target=/opt gfx=gfx1100 compo=core,libs nopostorim"},
        {"stack with its post-install step", with_post_setup(stack("/opt", "gfx1100", "core")),
         "orim target=/opt gfx=gfx1100 compo=core"},
        {"stack without devices or components", stack("/opt", "", ""),
         "orim target=/opt nopostorim"},
        {"driver only with start and group access",
         with_access(with_driver(fresh(), true), true, false),
         " vazire vazire-start gpu-access=user"},
        {"driver only", with_driver(fresh(), false), " vazire"},
        {"stack and driver",
         with_post_setup(with_driver(stack("/opt", "gfx942,gfx90a", "core"), false)),
         "orim vazire target=/opt gfx=gfx942,gfx90a compo=core"},
        {"stack and started driver", with_driver(stack("/opt", "gfx942", "core"), true),
         "orim vazire vazire-start target=/opt gfx=gfx942 compo=core nopostorim"},
        {"both access flags: only the group", with_access(with_driver(fresh(), false), true, true),
         " vazire gpu-access=user"},
        {"access for all", with_access(with_driver(fresh(), false), false, true),
         " vazire gpu-access=all"},
        {"access alone, nothing to install", with_access(fresh(), true, false), "gpu-access=user"},
        {"start on install needs the driver",
         [] {
             // startOnInstall without installDriver must give an empty line.
             OfflineConfig config = fresh();
             config.driverConfig.startOnInstall = true;
             return config;
         }(),
         ""},
        {"stack values ignored while the stack is off",
         [] {
             // The stack fields stay filled, but with installOrim 0 only the driver word remains.
             OfflineConfig config = with_driver(stack("/opt", "gfx942", "core"), false);
             config.orimConfig.installOrim = 0;
             return config;
         }(),
         " vazire"},
        {"a long path keeps every later word", stack(long_path.c_str(), "gfx942", "core"),
         "orim target=" + long_path + " gfx=gfx942 compo=core nopostorim"},
        // Quoting: each value the shell would split or read reaches the script whole.
        {"path with a blank", stack("/home/user/my stack", "gfx942", "core"),
         "orim target='/home/user/my stack' gfx=gfx942 compo=core nopostorim"},
        {"component with a leading blank", stack("/opt", "gfx942", " core, libs"),
         "orim target=/opt gfx=gfx942 compo=' core, libs' nopostorim"},
        {"quote inside a value", stack("/opt", "gfx'942", "core"),
         "orim target=/opt gfx='gfx'\\''942' compo=core nopostorim"},
        {"shell marks inside a value", stack("/opt", "gfx942", "a;b$(c)"),
         "orim target=/opt gfx=gfx942 compo='a;b$(c)' nopostorim"},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        char line[INSTALL_LINE_LENGTH];
        // Filled with '#' so that a result left unwritten or unterminated cannot match.
        memset(line, '#', sizeof line);
        build_install_line(&c.config, line, sizeof line);
        EXPECT_EQ(std::string(line), c.line);
    }
}

// Every word of the line, split the way the shell splits it: blanks outside
// single quotes separate, '\'' inside a quoted value is one quote.
std::vector<std::string> shell_words(const std::string &line)
{
    // Inside quotes every character but the quote is kept. Outside, a backslash keeps the next
    // character, a blank ends the word, and a quote opens a run that joins the current word.
    // Worked: gfx='gfx'\''942' gives the single word gfx=gfx'942.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Tracked apart from word being empty, so that '' still yields an empty word while runs of
    // blanks yield none.
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            quoted = true;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

struct LargestCase {
    const char *name;
    std::string target;
    std::string gfx;
    std::string components;
};

TEST(BuildInstallLine, EveryWordAtItsLargestArrivesWholeAndNothingIsDropped)
{
    // The device and component lists at their longest: every entry of a full item file.
    const size_t LIST_FULL = sizeof OrimConfig::gfxList - 1;
    const std::string archs = "gfx1210,gfx1212,gfx1130,gfx1131,gfx1140,gfx1150"; // six
    const std::string allComponents = "core,libs,tools,samples,debugger,profiler,docs";
    // A quote inside a value is written as four characters ('\''), so the all-quote case gives
    // each value its longest possible quoted form.
    const LargestCase cases[] = {
        {"long target, six architectures, all components", "/" + std::string(254, 't'), archs,
         allComponents},
        {"every value fills its field", "/" + std::string(254, 't'), std::string(LIST_FULL, 'g'),
         std::string(LIST_FULL, 'c')},
        {"every value fills its field with blanks",
         "/" + std::string(126, 'a') + " " + std::string(127, 'b'), std::string(LIST_FULL, ' '),
         std::string(LIST_FULL, ' ')},
        {"every character quoted the longest way", std::string(255, '\''),
         std::string(LIST_FULL, '\''), std::string(LIST_FULL, '\'')},
    };
    for (const LargestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Driver, start and group access are all on, so all eight words must appear.
        OfflineConfig config = with_access(
            with_driver(stack(c.target.c_str(), c.gfx.c_str(), c.components.c_str()), true), true,
            false);
        // Confirms the whole target was stored, so any loss found later comes from the line
        // builder.
        ASSERT_EQ(std::string(config.orimConfig.targetPath), c.target); // the field is full
        char line[INSTALL_LINE_LENGTH];
        memset(line, '#', sizeof line);
        // A true return means nothing was cut. Split back into words, each value must come back
        // exactly as set.
        EXPECT_TRUE(build_install_line(&config, line, sizeof line));
        ASSERT_LT(strlen(line), sizeof line);
        const std::vector<std::string> expected = {"orim",         "vazire",
                                                   "vazire-start", "target=" + c.target,
                                                   "gfx=" + c.gfx, "compo=" + c.components,
                                                   "nopostorim",   "gpu-access=user"};
        EXPECT_EQ(shell_words(line), expected);
    }
}

TEST(BuildInstallLine, ALineTooSmallForEveryWordIsReportedAsCut)
{
    OfflineConfig config = stack("/opt", "gfx942", "core");
    const std::string whole = "orim target=/opt gfx=gfx942 compo=core nopostorim";
    char line[64];
    // "whole" is 49 characters, so 50 bytes fit it with the terminator and the call reports true.
    EXPECT_TRUE(build_install_line(&config, line, whole.size() + 1));
    EXPECT_EQ(std::string(line), whole);
    // One byte short of room for the terminator, the line is reported as cut.
    EXPECT_FALSE(build_install_line(&config, line, whole.size()));
    // Cut inside a value word, too.
    EXPECT_FALSE(build_install_line(&config, line, sizeof "orim target=/op"));
}

TEST(ConfigInstall, ReadsTheInstallersRecord)
{
    OfflineConfig config = with_access(stack("/opt", "gfx942", "core"), false, true);
    // config_install reads the global g_pConfig. It is pointed at the local record and restored
    // before the check.
    OfflineConfig *saved = g_pConfig;
    g_pConfig = &config;
    // Stale content shows the line is overwritten, not appended to.
    char line[INSTALL_LINE_LENGTH] = "stale text";
    config_install(line);
    g_pConfig = saved;
    EXPECT_STREQ(line, "orim target=/opt gfx=gfx942 compo=core nopostorim gpu-access=all");
}

} // namespace
