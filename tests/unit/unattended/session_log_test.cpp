// The session log on real files: it appends and never truncates, moves a log
// over 1 MiB aside once, falls back to $TMPDIR when the kit's folder cannot be
// written (and says so), and keeps every event on one line.
#include "host/session_log.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// getline drops each "\n", and a file that cannot be opened gives no lines.
std::vector<std::string> lines_of(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Keeps $TMPDIR pointing at a scratch folder for the test's lifetime.
class TmpDir
{
public:
    explicit TmpDir(const std::string &path)
    {
        const char *old = getenv("TMPDIR");
        // Whether TMPDIR was set at all is kept apart from its value, so an unset variable is
        // unset again rather than left empty.
        had_ = old != nullptr;
        if (had_)
            saved_ = old;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~TmpDir()
    {
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool had_ = false;
    std::string saved_;
};

class SessionLog : public ::testing::Test
{
protected:
    // The log functions keep one open log between calls. TearDown closes it even when an assertion
    // ended the test early, so the next test starts with no log open.
    void TearDown() override { session_log_close(); }
    scratch::Folder kit_;
};

TEST_F(SessionLog, AppendsToAnOlderSessionWithoutTruncatingIt)
{
    kit_.write("logs/orim_ui.log", "2026-01-01T00:00:00Z start: an older session\n");
    ASSERT_TRUE(session_log_open(kit_.at("logs").c_str()));
    EXPECT_EQ(std::string(session_log_path()), kit_.at("logs/orim_ui.log"));
    // A log written in the kit's own folder leaves no notice.
    EXPECT_STREQ(session_log_notice(), "");
    session_log_event("verdict (driver): %s", "two\nlines");
    session_log_close();
    std::vector<std::string> lines = lines_of(kit_.at("logs/orim_ui.log"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2026-01-01T00:00:00Z start: an older session");
    // A control byte in outside text cannot start a line of its own.
    EXPECT_EQ(lines[1].substr(20), " verdict (driver): two?lines");
    // Each line starts with a 20-character UTC stamp whose eleventh character is T and twentieth
    // is Z, followed by a space and the event.
    EXPECT_EQ(lines[1][10], 'T');
    EXPECT_EQ(lines[1][19], 'Z');
}

TEST_F(SessionLog, MakesTheLogsFolderWhenMissing)
{
    // kit_ starts with no logs folder, so opening must create it before the first line is written.
    ASSERT_TRUE(session_log_open(kit_.at("logs").c_str()));
    session_log_event("start: here");
    EXPECT_EQ(lines_of(kit_.at("logs/orim_ui.log")).size(), 1u);
}

// Only a log over the limit is moved, and an older moved log is replaced.
TEST_F(SessionLog, ALogOverOneMebibyteIsRotatedOnce)
{
    // Each case writes a log of exactly `size` bytes (size - 1 x's and a newline) beside an older
    // rotated log.
    struct Case {
        long size;
        bool rotated;
    };
    // At exactly SESSION_LOG_ROTATE_BYTES the log stays in place and grows. One byte more and it
    // becomes orim_ui.log.1, replacing the older copy, and the new log holds only the new line.
    for (Case c :
         {Case{SESSION_LOG_ROTATE_BYTES, false}, Case{SESSION_LOG_ROTATE_BYTES + 1, true}}) {
        SCOPED_TRACE(c.size);
        // A fresh folder per case, so the second case never sees the first case's files.
        scratch::Folder kit;
        kit.write("logs/orim_ui.log.1", "the oldest\n");
        kit.write("logs/orim_ui.log", std::string(static_cast<size_t>(c.size - 1), 'x') + "\n");
        ASSERT_TRUE(session_log_open(kit.at("logs").c_str()));
        session_log_event("start: new");
        session_log_close();
        struct stat current {
        }, older{};
        ASSERT_EQ(stat(kit.at("logs/orim_ui.log").c_str(), &current), 0);
        ASSERT_EQ(stat(kit.at("logs/orim_ui.log.1").c_str(), &older), 0);
        if (c.rotated) {
            EXPECT_EQ(older.st_size, c.size);
            EXPECT_EQ(lines_of(kit.at("logs/orim_ui.log")).size(), 1u);
        } else {
            EXPECT_EQ(scratch::read_file(kit.at("logs/orim_ui.log.1")), "the oldest\n");
            EXPECT_GT(current.st_size, c.size);
        }
    }
}

// A file named "logs" stops even root, whom no mode bits stop.
TEST_F(SessionLog, AnUnwritableLogsFolderFallsBackToTmpdirAndSaysSo)
{
    scratch::Folder tmp;
    TmpDir pointed(tmp.path());
    // A plain file named "logs" blocks the folder, so the log must go to the folder TMPDIR names.
    kit_.write("logs", "not a folder\n");
    ASSERT_TRUE(session_log_open(kit_.at("logs").c_str()));
    EXPECT_EQ(std::string(session_log_path()), tmp.at("orim_ui.log"));
    EXPECT_EQ(std::string(session_log_notice()),
              "Cannot write " + kit_.at("logs") + "/; log in " + tmp.at("orim_ui.log"));
    session_log_event("start: elsewhere");
    std::vector<std::string> lines = lines_of(tmp.at("orim_ui.log"));
    // The fallback log first gets a note on why the kit's folder failed, then the event, giving
    // two lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(20),
              " note: cannot write " + kit_.at("logs") + "/orim_ui.log (Not a directory)");
}

TEST(SessionLogText, StampsAreUtcCalendarTime)
{
    struct Case {
        time_t seconds;
        const char *text;
    };
    // The stamp renders a count of seconds in UTC. The first case is zero seconds, and the last
    // exceeds 2147483647, the largest signed 32-bit count.
    for (Case c :
         {Case{0, "1970-01-01T00:00:00Z"}, Case{951782400, "2000-02-29T00:00:00Z"},
          Case{1796170896, "2026-12-02T00:21:36Z"}, Case{4107542399, "2100-02-28T23:59:59Z"}}) {
        char stamp[SESSION_LOG_STAMP_LENGTH];
        session_log_stamp(c.seconds, stamp);
        EXPECT_STREQ(stamp, c.text) << c.seconds;
    }
}

TEST(SessionLogText, WordsAreQuotedAsOnTheInstallLine)
{
    // Words are quoted as a POSIX shell reads them. Plain words, including ones with "/", ".", "-"
    // or "=", stay bare. A word with a blank, and the empty word, go in single quotes, and a
    // single quote inside becomes '\''.
    const char *argv[] = {
        "./orim-installer.sh", "target=/srv/my stack", "it's", "", "gfx=all", nullptr};
    char out[256];
    EXPECT_TRUE(session_log_quote_words(argv, out, sizeof out));
    EXPECT_STREQ(out, "./orim-installer.sh 'target=/srv/my stack' 'it'\\''s' '' gfx=all");
    // 16 bytes cannot hold the quoted line, so the call reports false.
    char small[16];
    EXPECT_FALSE(session_log_quote_words(argv, small, sizeof small));
}

TEST(SessionLogText, TheEndOfARunSaysHowItEnded)
{
    struct Case {
        bool started;
        int status;
        bool interrupted;
        const char *text;
    };
    // A status of -1 means none was collected. 137 is reported as signal 9, that is 137 - 128. 130
    // with the interrupted flag names the user, while an interrupted run that exited 0 still
    // reports its exit.
    for (Case c : {Case{false, -1, false, "not started"}, Case{true, -1, false, "not waited for"},
                   Case{true, 0, true, "exit 0"}, Case{true, 3, false, "exit 3"},
                   Case{true, 137, false, "signal 9"},
                   Case{true, 130, true, "interrupted by the user (status 130)"}}) {
        char text[64];
        session_log_run_end(c.started, c.status, c.interrupted, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace
