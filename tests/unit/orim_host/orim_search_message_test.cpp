// The search child's message and the parent's side of the search: whole messages
// through a real pipe with short reads, broken messages, a killed child, and the
// search run in a child on a real folder tree.
#include "child_process.h"
#include "orim_tree.h"
#include "scratch.h"

#include "host/orim_status.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Paths = std::vector<std::string>;

// Fifty distinct entries, the last one as long as an entry allows.
std::unique_ptr<orim_tree::Table> fifty_entries()
{
    // The table goes on the heap: it holds FOUND_PATH_MAX rows of FOUND_PATH_LENGTH bytes each,
    // which is tens of kilobytes.
    auto table = std::make_unique<orim_tree::Table>();
    // Rows 0 to 48 get numbered names. "%02d" keeps each name distinct and in index order, so the
    // rows can be compared one for one after the trip through the pipe.
    for (int i = 0; i < FOUND_PATH_MAX - 1; ++i)
        orim::format_text(table->rows[i], "/home/u/stack %02d/orim/core-7.%d.0", i, i);
    // One slash and FOUND_PATH_LENGTH - 2 letters make FOUND_PATH_LENGTH - 1 characters, so only
    // the terminator's byte of the row is left. The longest entry therefore checks that nothing is
    // cut.
    std::string longest = "/" + std::string(FOUND_PATH_LENGTH - 2, 'p');
    orim::copy_text(table->rows[FOUND_PATH_MAX - 1], longest.c_str());
    return table;
}

// Writes `bytes` in pieces of `piece` bytes, each only once the reader has taken
// everything before it, so every read the reader makes comes back short.
void write_in_pieces(int writeEnd, int readEnd, const std::vector<unsigned char> &bytes,
                     size_t piece)
{
    for (size_t offset = 0; offset < bytes.size(); offset += piece) {
        // Before each piece the writer waits until FIONREAD reports an empty pipe, so the reader
        // has drained everything already sent. If ioctl itself fails, the loop stops waiting and
        // writes anyway.
        int waiting = 1;
        while (ioctl(readEnd, FIONREAD, &waiting) == 0 && waiting > 0)
            sched_yield();
        // The last piece may be shorter. With piece 1000, a 51208-byte message ends with a
        // 208-byte piece.
        size_t length = std::min(piece, bytes.size() - offset);
        // A short or failed write ends the forked child at once with status 3. _exit skips the
        // stdio buffers and exit handlers the child shares with the test process.
        if (write(writeEnd, bytes.data() + offset, length) != static_cast<ssize_t>(length))
            _exit(3);
    }
}

// A child that writes `bytes` into a new pipe the way `write_in_pieces` does and
// then ends; the parent's read end and the child's pid.
struct Writer {
    // Process id of the forked writer; stop() must be given it so the writer is killed and reaped.
    pid_t pid;
    // The parent's end of the pipe; the caller closes it.
    int readEnd;
};

Writer start_writer(const std::vector<unsigned char> &bytes, size_t piece)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    // The child keeps the pipe's read end open because write_in_pieces polls it with FIONREAD to
    // learn when the reader has caught up.
    if (pid == 0) {
        write_in_pieces(fds[1], fds[0], bytes, piece);
        _exit(0);
    }
    // The parent drops its write end so that the reader sees end of file once the child has
    // written everything. Otherwise a read for bytes that never come would block forever.
    close(fds[1]);
    return {pid, fds[0]};
}

// Ends and reaps a writer: one whose reader gave up early would otherwise wait
// forever for its last piece to be taken.
void stop(pid_t pid)
{
    // SIGKILL is sent even to a writer that has already ended. That is harmless for an unreaped
    // child, and it frees a writer still waiting for the pipe to drain.
    kill(pid, SIGKILL);
    // The status is thrown away; the test only needs the child reaped, and wait_bounded returns
    // its pid when that happens.
    EXPECT_EQ(child_process::wait_bounded(pid, nullptr), pid);
}

// A negative found means "as many found as listed". Only the fifty-entry test sends a found count
// larger than the listed count.
std::vector<unsigned char> encoded(const orim_tree::Table &table, int count, int found = -1)
{
    std::vector<unsigned char> message(ORIM_SEARCH_MESSAGE_MAX);
    // encode_found_paths returns the number of bytes it wrote, or 0 when it refuses, so the resize
    // also trims the buffer down to the message.
    size_t length = encode_found_paths(table.rows, {count, found < 0 ? count : found},
                                       message.data(), message.size());
    message.resize(length);
    return message;
}

TEST(SearchMessage, FiftyEntriesArriveWholeThroughShortReads)
{
    auto sent = fifty_entries();
    std::vector<unsigned char> message = encoded(*sent, FOUND_PATH_MAX, 60);
    // An 8-byte header of two counts plus fifty entries of FOUND_PATH_LENGTH bytes: 8 + 50 × 1024
    // = 51208. The refusal test pins the entry size: 2056 bytes for two entries.
    ASSERT_EQ(message.size(), 51208U);
    // Piece 3 splits the header and every entry; 1000 stops just short of one entry; 4096 spans
    // several entries. Each size forces short reads at different boundaries.
    for (size_t piece : {size_t{3}, size_t{1000}, size_t{4096}}) {
        SCOPED_TRACE(piece);
        Writer writer = start_writer(message, piece);
        auto received = std::make_unique<orim_tree::Table>();
        // Both counts start at -7 so the test can tell that the reader wrote them.
        OrimCopyCount count = {-7, -7};
        EXPECT_EQ(read_found_paths(writer.readEnd, received->rows, &count), 0);
        close(writer.readEnd);
        stop(writer.pid);
        // This is an ASSERT so that a wrong count stops the case before the row comparison reads
        // rows that were never filled.
        ASSERT_EQ(count.listed, FOUND_PATH_MAX);
        EXPECT_EQ(count.found, 60);
        EXPECT_EQ(orim_tree::entries(received->rows, count.listed),
                  orim_tree::entries(sent->rows, FOUND_PATH_MAX));
    }
}

TEST(SearchMessage, AnEntryWithoutTerminatorIsCutToTheEntry)
{
    // The message is a header plus one full entry of 'x' with no terminator byte. The memcpy below
    // puts the counts into the header.
    std::vector<unsigned char> message(size_t{ORIM_SEARCH_MESSAGE_HEADER} + FOUND_PATH_LENGTH, 'x');
    // The counts are written as two int32_t values in host byte order: one listed, one found.
    int32_t one[2] = {1, 1};
    memcpy(message.data(), one, sizeof(one));
    // A piece as long as the message sends it in a single write.
    Writer writer = start_writer(message, message.size());
    auto received = std::make_unique<orim_tree::Table>();
    memset(received->rows[1], 'y', 8);
    OrimCopyCount count{};
    EXPECT_EQ(read_found_paths(writer.readEnd, received->rows, &count), 0);
    close(writer.readEnd);
    stop(writer.pid);
    EXPECT_EQ(count.listed, 1);
    // The reader keeps FOUND_PATH_LENGTH - 1 of the entry's bytes and puts the terminator in the
    // last byte of the row.
    EXPECT_EQ(std::string(received->rows[0]), std::string(FOUND_PATH_LENGTH - 1, 'x'));
}

TEST(SearchMessage, ABrokenMessageGivesNoEntries)
{
    auto sent = fifty_entries();
    // Three entries make 8 + 3 × 1024 = 3080 bytes.
    std::vector<unsigned char> whole = encoded(*sent, 3);
    // The cut keeps the header, the first entry and 10 bytes of the second, so the stream ends in
    // the middle of an entry.
    std::vector<unsigned char> cut(whole.begin(), whole.begin() + ORIM_SEARCH_MESSAGE_HEADER +
                                                      FOUND_PATH_LENGTH + 10);
    // Three buffers are eight bytes long, a bare header with no entries. shortHeader is four
    // bytes: one count and not the other.
    std::vector<unsigned char> tooMany(8), negative(8), fewerFound(8), shortHeader = {1, 0, 0, 0};
    // 51 is one more than the table holds; -1 is a negative listed count; 2 listed with 1 found
    // has fewer found than listed.
    int32_t fiftyOne[2] = {FOUND_PATH_MAX + 1, FOUND_PATH_MAX + 1}, minusOne[2] = {-1, 0},
            lessFoundThanListed[2] = {2, 1};
    memcpy(tooMany.data(), fiftyOne, 8);
    memcpy(negative.data(), minusOne, 8);
    memcpy(fewerFound.data(), lessFoundThanListed, 8);
    const struct {
        const char *name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"nothing at all", {}},
        {"half a header", shortHeader},
        {"fewer copies found than listed", fewerFound},
        {"the stream ends inside the second entry", cut},
        {"more entries than the table holds", tooMany},
        {"a negative count", negative},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A piece of 7 bytes makes the reader put each header and entry together from several
        // short reads.
        Writer writer = start_writer(c.bytes, 7);
        auto received = std::make_unique<orim_tree::Table>();
        OrimCopyCount count = {-7, -7};
        // Every broken message must return -1 and reset both counts to 0, so no partly filled
        // table is ever reported as a result.
        EXPECT_EQ(read_found_paths(writer.readEnd, received->rows, &count), -1);
        EXPECT_EQ(count.listed, 0);
        EXPECT_EQ(count.found, 0);
        close(writer.readEnd);
        stop(writer.pid);
    }
}

TEST(SearchMessage, EncodingRefusesCountsAndBuffersThatDoNotFit)
{
    auto table = fifty_entries();
    std::vector<unsigned char> message(ORIM_SEARCH_MESSAGE_MAX);
    // Zero entries still make an 8-byte header.
    EXPECT_EQ(encode_found_paths(table->rows, {0, 0}, message.data(), message.size()), 8U);
    // Two entries make 8 + 2 × 1024 = 2056 bytes. A found count above the listed count is
    // accepted.
    EXPECT_EQ(encode_found_paths(table->rows, {2, 9}, message.data(), message.size()), 2056U);
    // A negative count, more entries than FOUND_PATH_MAX, or fewer found than listed all give 0
    // bytes.
    EXPECT_EQ(encode_found_paths(table->rows, {-1, 0}, message.data(), message.size()), 0U);
    EXPECT_EQ(encode_found_paths(table->rows, {FOUND_PATH_MAX + 1, FOUND_PATH_MAX + 1},
                                 message.data(), message.size()),
              0U);
    EXPECT_EQ(encode_found_paths(table->rows, {2, 1}, message.data(), message.size()), 0U);
    // A buffer of 2055 bytes is one byte short of the 2056 needed, so encoding refuses and returns
    // 0.
    EXPECT_EQ(encode_found_paths(table->rows, {2, 2}, message.data(), 2055), 0U);
}

// A search child made by hand: writes `bytes`, then ends as `ending` says.
OrimSearchChild fake_search_child(const std::vector<unsigned char> &bytes, int signal, int status)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child only writes, so it closes the read end it was given by fork.
        close(fds[0]);
        if (!bytes.empty() && write(fds[1], bytes.data(), bytes.size()) < 0)
            _exit(3);
        // Raising the signal after the message is out makes the child die by that signal even
        // though its bytes are already in the pipe. With SIGKILL, the _exit below is never
        // reached.
        if (signal != 0)
            raise(signal);
        _exit(status);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

std::unique_ptr<OrimConfig> stale_record()
{
    auto config = std::make_unique<OrimConfig>();
    // A stale row and count let each test show that a failed finish clears what was there before.
    orim::copy_text(config->foundPaths[0], "/stale/orim/core-1.0");
    config->foundPathCount = 1;
    return config;
}

TEST(FinishOrimSearch, AChildKilledAfterAWholeMessageIsAFailedSearch)
{
    auto sent = fifty_entries();
    OrimSearchChild child = fake_search_child(encoded(*sent, 2), SIGKILL, 0);
    auto config = stale_record();
    // A child killed by a signal is reported as 128 plus the signal number, here 137 for SIGKILL.
    // The table is emptied.
    EXPECT_EQ(finish_orim_search(child, nullptr, config.get()), 128 + SIGKILL);
    EXPECT_EQ(config->foundPathCount, 0);
    EXPECT_STREQ(config->foundPaths[0], "");
}

TEST(FinishOrimSearch, AChildEndingWellWithAShortMessageIsAFailedSearch)
{
    auto sent = fifty_entries();
    std::vector<unsigned char> message = encoded(*sent, 3);
    // Dropping the last byte cuts the third entry short while the child still exits with 0.
    message.resize(message.size() - 1);
    OrimSearchChild child = fake_search_child(message, 0, 0);
    auto config = stale_record();
    EXPECT_EQ(finish_orim_search(child, nullptr, config.get()), ORIM_SEARCH_BAD_MESSAGE);
    EXPECT_EQ(config->foundPathCount, 0);
    EXPECT_STREQ(config->foundPaths[0], "");
}

TEST(FinishOrimSearch, AFailedChildLeavesTheTableEmpty)
{
    auto sent = fifty_entries();
    OrimSearchChild child = fake_search_child(encoded(*sent, 2), 0, 255);
    auto config = stale_record();
    // The child's own exit status comes back unchanged. A whole message does not save the table
    // when the child reports failure.
    EXPECT_EQ(finish_orim_search(child, nullptr, config.get()), 255);
    EXPECT_EQ(config->foundPathCount, 0);
    EXPECT_STREQ(config->foundPaths[1], "");
}

// Set by wait_and_remember to the pid it was handed; reset to -1 before use so a wait function
// that was never called shows.
pid_t g_waitedFor = -1;

int wait_and_remember(pid_t child)
{
    g_waitedFor = child;
    int status = 0;
    if (child_process::wait_bounded(child, &status) != child)
        return -1;
    // The exit status, or 128 plus the signal number, matches what finish_orim_search returned for
    // the killed child without a wait function.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int lose_the_child(pid_t child)
{
    (void)child_process::wait_bounded(child, nullptr);
    return -1;
}

TEST(FinishOrimSearch, WaitsThroughTheCallersWaitFunction)
{
    auto sent = fifty_entries();
    OrimSearchChild child = fake_search_child(encoded(*sent, 2), 0, 0);
    auto config = stale_record();
    g_waitedFor = -1;
    EXPECT_EQ(finish_orim_search(child, wait_and_remember, config.get()), 0);
    EXPECT_EQ(g_waitedFor, child.pid);
    EXPECT_EQ(orim_tree::entries(config->foundPaths, config->foundPathCount),
              orim_tree::entries(sent->rows, 2));

    // The record still holds the two entries from the first finish. A failed wait must clear them
    // and return ORIM_SEARCH_WAIT_FAILED.
    child = fake_search_child(encoded(*sent, 2), 0, 0);
    EXPECT_EQ(finish_orim_search(child, lose_the_child, config.get()), ORIM_SEARCH_WAIT_FAILED);
    EXPECT_EQ(config->foundPathCount, 0);
}

// A search with no version to keep, no progress bar and its errors discarded.
const OrimSearchSetup QUIET = {nullptr, nullptr, -1};

std::unique_ptr<OrimConfig> record_for(const std::string &target)
{
    auto config = std::make_unique<OrimConfig>();
    orim::copy_text(config->targetPath, target.c_str());
    config->targetPathValid = 1;
    return config;
}

TEST(FindOrimWithProgress, FillsTheRecordFromASearchInAChild)
{
    scratch::Folder root;
    // The folders are made in the order b then a. The expected list has a first, so the found
    // paths come back sorted.
    orim_tree::make_folders(root.path(), {"b/orim/core-7.0.0", "a/orim/core-6.4.0"});
    auto config = record_for(root.path());
    // Every row is filled with 'z' so the test shows that rows past the two results are cleared.
    for (int i = 0; i < FOUND_PATH_MAX; ++i)
        memset(config->foundPaths[i], 'z', FOUND_PATH_LENGTH - 1);
    EXPECT_EQ(find_orim_with_progress(config.get(), config->targetPath, QUIET), 0);
    EXPECT_EQ(orim_tree::entries(config->foundPaths, config->foundPathCount),
              (Paths{root.at("a/orim/core-6.4.0"), root.at("b/orim/core-7.0.0")}));
    // Stale rows beyond the count are cleared, not left behind.
    EXPECT_STREQ(config->foundPaths[2], "");
    EXPECT_STREQ(config->foundPaths[FOUND_PATH_MAX - 1], "");
}

TEST(FindOrimWithProgress, AnEmptyTargetIsAFailedSearch)
{
    scratch::Folder root;
    auto config = record_for(root.path());
    // An empty target folder makes the search child fail, and 255 is returned with nothing found.
    EXPECT_EQ(find_orim_with_progress(config.get(), config->targetPath, QUIET), 255);
    EXPECT_EQ(config->foundPathCount, 0);
}

TEST(FindOrimWithProgress, DoesNotSearchAnInvalidTarget)
{
    scratch::Folder root;
    orim_tree::make_folders(root.path(), {"orim/core-7.0.0"});
    auto config = record_for(root.path());
    config->targetPathValid = 0;
    orim::copy_text(config->foundPaths[0], "/kept/orim/core-1.0");
    config->foundPathCount = 1;
    // With targetPathValid cleared no child runs. The earlier count and row stay exactly as they
    // were.
    EXPECT_EQ(find_orim_with_progress(config.get(), config->targetPath, QUIET),
              ORIM_SEARCH_NOT_RUN);
    EXPECT_EQ(config->foundPathCount, 1);
    EXPECT_STREQ(config->foundPaths[0], "/kept/orim/core-1.0");
}

TEST(FindOrimWithProgress, NothingTheChildWritesReachesTheInstallersStandardError)
{
    scratch::Folder root;
    scratch::Folder logs;
    // n runs from 0 to FOUND_PATH_MAX, making 51 copies, one more than the table holds, so the
    // child's warning about the limit is triggered.
    for (int n = 0; n <= FOUND_PATH_MAX; ++n)
        orim_tree::make_folders(root.path(),
                                {"c" + std::to_string(n) + "/orim/core-2." + std::to_string(n)});
    scratch::Folder tools;
    // find's own complaints go the same way as the child's warning.
    tools.write("find", "#!/bin/sh\necho 'find: cannot read x' >&2\nexec /usr/bin/find \"$@\"\n",
                true);
    scratch::PathFront front(tools.path());
    auto config = record_for(root.path());
    // The search's third setup field gets this file. Everything the child and find write to
    // standard error should end up here.
    int errorFd = open(logs.at("errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(errorFd, 0);
    int result;
    int found = -7;
    {
        // For this block the installer's own standard error goes to the "stderr" file. The block's
        // scope ends the capture before the files are read.
        scratch::CapturedOutput captured(logs.at("stderr"), STDERR_FILENO);
        result = find_orim_with_progress(config.get(), config->targetPath,
                                         {nullptr, nullptr, errorFd}, &found);
    }
    close(errorFd);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(config->foundPathCount, FOUND_PATH_MAX);
    // The list stops at FOUND_PATH_MAX while found counts every copy the search saw: 51.
    EXPECT_EQ(found, FOUND_PATH_MAX + 1);
    EXPECT_EQ(scratch::read_file(logs.at("stderr")), "");
    EXPECT_EQ(scratch::read_file(logs.at("errors")),
              "find: cannot read x\n"
              "Warning: Maximum number of paths reached. Some paths may not be stored.\n");
}

} // namespace
