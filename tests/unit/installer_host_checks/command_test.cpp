// Running outside programs: the words a program receives and the result codes.
#include "child_process.h"
#include "headless_screen.h"
#include "scratch.h"
#include "host/run_command.h"

#include <csignal>
#include <string>
#include <vector>

namespace
{

// A stand-in that writes each argument it got as "[word]" on its own line, and
// chatters on both output streams.
std::string write_recorder(const scratch::Folder &folder)
{
    // Each run's record must replace the previous one, because every case compares the whole file
    // with that run's words alone.
    std::string record = folder.at("argv.txt");
    return folder.write("recorder",
                        scratch::argument_recorder(record) + "echo 'stand-in output'\n"
                                                             "echo 'stand-in error' >&2\n",
                        true);
}

// Builds the expected record text; an empty list gives "", which matches a run that received no
// arguments.
std::string bracketed(const std::vector<std::string> &words)
{
    std::string text;
    for (const std::string &word : words)
        text += "[" + word + "]\n";
    return text;
}

// The separator goes only between words: count 3 with "  " gives "w1  w2  w3".
std::string numbered_words(int count, const char *separator)
{
    std::string line;
    for (int i = 1; i <= count; ++i)
        line += (i > 1 ? separator : "") + std::string("w") + std::to_string(i);
    return line;
}

std::vector<std::string> numbered_list(int count)
{
    std::vector<std::string> words;
    for (int i = 1; i <= count; ++i)
        words.push_back("w" + std::to_string(i));
    return words;
}

struct SplitCase {
    const char *name;
    std::string line;
    std::vector<std::string> words;
};

// Traced through the cases: words split only at spaces, runs of spaces collapse, tabs and quotes
// stay inside words, words past the 62nd are dropped, and the line is cut to 1023 characters
// before it is split.
TEST(ExecuteCmd, SplitsTheLineAtBlanksIntoAtMost62Words)
{
    scratch::Folder folder;
    std::string recorder = write_recorder(folder);
    std::string long_word(1000, 'x');
    const SplitCase cases[] = {
        {"two words", "alpha beta", {"alpha", "beta"}},
        {"two blanks between", "alpha  beta", {"alpha", "beta"}},
        {"leading and trailing blanks", "  alpha beta  ", {"alpha", "beta"}},
        {"empty line", "", {}},
        {"only blanks", "    ", {}},
        {"quotes are not special", "target='/a b' x\"y", {"target='/a", "b'", "x\"y"}},
        {"tab is not a separator", "a\tb c", {"a\tb", "c"}},
        {"62 words", numbered_words(62, " "), numbered_list(62)},
        {"63 words keep the first 62", numbered_words(63, " "), numbered_list(62)},
        {"70 words with double blanks", numbered_words(70, "  "), numbered_list(62)},
        // 1023 characters survive: 1000, the blank, then 22 of the second word.
        {"line cut at 1023 characters",
         long_word + " " + std::string(100, 'y'),
         {long_word, std::string(22, 'y')}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(execute_cmd(recorder.c_str(), c.line.c_str(), nullptr), 0);
        EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), bracketed(c.words));
    }
}

TEST(ExecuteCmd, NullArgumentLineRunsTheProgramAlone)
{
    scratch::Folder folder;
    std::string recorder = write_recorder(folder);
    EXPECT_EQ(execute_cmd(recorder.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "");
}

// The expected value is execute_cmd's return value, 0 or 1; it is not the script's exit code.
struct StatusCase {
    const char *name;
    const char *script; // null: no file at the program path
    bool executable;
    int expected;
};

// Every failure, exit 3 and death by signal included, collapses to 1; only a normal exit with 0
// gives 0.
TEST(ExecuteCmd, ReportsSuccessOnlyForANormalExitWithCodeZero)
{
    scratch::Folder folder;
    const StatusCase cases[] = {
        {"exit 0", "#!/bin/sh\nexit 0\n", true, 0},
        {"exit 3", "#!/bin/sh\nexit 3\n", true, 1},
        {"exit 1", "#!/bin/sh\nexit 1\n", true, 1},
        {"killed by a signal", "#!/bin/sh\nkill -TERM $$\nsleep 5\n", true, 1},
        {"missing program", nullptr, false, 1},
        {"not executable", "#!/bin/sh\nexit 0\n", false, 1},
        {"no interpreter", "#!/nonexistent/shell\nexit 0\n", true, 1},
    };
    int index = 0;
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own name. The substr removes the folder path and its slash before the
        // name goes to folder.write, so "<folder>/program2" becomes "program2". In the missing
        // case nothing is written, but the index still advances.
        std::string program = folder.at("program" + std::to_string(index++));
        if (c.script != nullptr)
            folder.write(program.substr(folder.path().size() + 1), c.script, c.executable);
        EXPECT_EQ(execute_cmd(program.c_str(), "some words", nullptr), c.expected);
    }
    EXPECT_EQ(execute_cmd(nullptr, "x", nullptr), 1);
}

// Ctrl+C in the terminal reaches the whole foreground group: the running command
// must be the one that stops, not the installer with the user's choices in it.
TEST(ExecuteCmd, KeyboardSignalsStopTheCommandButNotTheInstaller)
{
    scratch::Folder folder;
    // The script sends INT and QUIT to its parent, which is the installer side, and then INT to
    // itself. The sleep runs only if that last kill did not end it.
    folder.write("interrupts",
                 "#!/bin/sh\nkill -INT $PPID\nkill -QUIT $PPID\nkill -INT $$\nsleep 5\n", true);
    child_process::Outcome outcome = child_process::run([&] {
        // A return of 1 shows the command ended abnormally, and the lambda going on shows the
        // installer side survived both of its own keys.
        EXPECT_EQ(execute_cmd(folder.at("interrupts").c_str(), "", nullptr), 1);
        // The installer's own handling is back once the command has ended.
        struct sigaction action = {};
        ASSERT_EQ(sigaction(SIGINT, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    });
    EXPECT_EQ(outcome, child_process::Outcome::passed);
}

TEST(ExecuteCmd, UsesTheProgramPathWithoutSearchingPath)
{
    scratch::Folder folder;
    folder.write("tool", "#!/bin/sh\nexit 0\n", true);
    scratch::PathFront front(folder.path());
    // The bare name fails even though the same tool is first on PATH, so the path is used as given
    // and PATH is never searched.
    EXPECT_EQ(execute_cmd("tool", "", nullptr), 1);
    EXPECT_EQ(execute_cmd(folder.at("tool").c_str(), "", nullptr), 0);
}

TEST(ExecuteCmd, DiscardsTheProgramsOutputWithoutAWindow)
{
    scratch::Folder folder;
    std::string recorder = write_recorder(folder);
    {
        scratch::CapturedOutput capture(folder.at("streams.txt"));
        EXPECT_EQ(execute_cmd(recorder.c_str(), "ran", nullptr), 0);
    }
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "[ran]\n");
    EXPECT_EQ(scratch::read_file(folder.at("streams.txt")), "");
}

TEST_F(HeadlessScreen, ExecuteCmdWithAWindowShowsTheOutputAndRestoresCurses)
{
    scratch::Folder folder;
    std::string recorder = write_recorder(folder);
    mvwaddstr(win_, 1, 1, "before");
    wrefresh(win_);
    int result;
    {
        scratch::CapturedOutput capture(folder.at("streams.txt"));
        result = execute_cmd(recorder.c_str(), "shown", win_);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "[shown]\n");
    // With a window both streams reach the terminal, and curses is back afterwards with the
    // earlier text still on the screen.
    EXPECT_EQ(scratch::read_file(folder.at("streams.txt")), "stand-in output\nstand-in error\n");
    EXPECT_FALSE(isendwin());
    EXPECT_EQ(text(1, 1, 6), "before");

    std::string failing = folder.write("failing", "#!/bin/sh\nexit 4\n", true);
    // A failing visible run still returns 1 and leaves curses active.
    EXPECT_EQ(execute_cmd(failing.c_str(), "", win_), 1);
    EXPECT_FALSE(isendwin());
}

TEST(ExecuteCmdWords, PassesEachWordWholeBlanksAndQuotesIncluded)
{
    scratch::Folder folder;
    std::string recorder = write_recorder(folder);
    // Each entry reaches the program unchanged as one argument, with no splitting at its blanks
    // and no quote handling.
    const char *words[] = {"target=/home/user/my stack",
                           "gfx=all",
                           " leading",
                           "it's \"x\"",
                           "uninstall-orim",
                           nullptr};
    EXPECT_EQ(execute_cmd_words(recorder.c_str(), words, nullptr), 0);
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")),
              bracketed({"target=/home/user/my stack", "gfx=all", " leading", "it's \"x\"",
                         "uninstall-orim"}));

    std::vector<std::string> many = numbered_list(63);
    std::vector<const char *> vector;
    for (const std::string &word : many)
        vector.push_back(word.c_str());
    vector.push_back(nullptr);
    // The 62-word cap applies to word lists too: 63 words go in and 62 arrive.
    EXPECT_EQ(execute_cmd_words(recorder.c_str(), vector.data(), nullptr), 0);
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), bracketed(numbered_list(62)));

    // A null word list runs the program with no arguments.
    EXPECT_EQ(execute_cmd_words(recorder.c_str(), nullptr, nullptr), 0);
    EXPECT_EQ(scratch::read_file(folder.at("argv.txt")), "");
}

TEST(ExecuteCmdWords, ReportsFailureLikeExecuteCmd)
{
    scratch::Folder folder;
    std::string failing = folder.write("failing", "#!/bin/sh\nexit 2\n", true);
    const char *words[] = {"a b", nullptr};
    EXPECT_EQ(execute_cmd_words(failing.c_str(), words, nullptr), 1);
    EXPECT_EQ(execute_cmd_words(folder.at("absent").c_str(), words, nullptr), 1);
}

} // namespace
