// Sysfs and MSR file helpers against real files in a temporary directory.
#include "child_process.h"
#include "kavsmi/cpu_sysio.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class SysioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reachable by the unprivileged child of the permission test.
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }

    std::string file(const char *name, const char *text = nullptr) const
    {
        return text != nullptr ? folder_.write(name, text) : folder_.at(name);
    }

    static std::string contents(const std::string &path)
    {
        std::string text;
        FILE *stream = fopen(path.c_str(), "r");
        if (stream == nullptr)
            return "<missing>";
        for (int c; (c = fgetc(stream)) != EOF;)
            text.push_back(static_cast<char>(c));
        fclose(stream);
        return text;
    }

    // A sparse file with `value` at offset `reg` and nothing before it.
    std::string msr_file(const char *name, uint64_t reg, uint64_t value) const
    {
        std::string path = file(name);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(pwrite(fd, &value, sizeof value, static_cast<off_t>(reg)), 8);
        close(fd);
        return path;
    }

    scratch::Folder folder_{"kavsmi-sysio-"};
    const std::string dir_ = folder_.path();
};

TEST_F(SysioTest, MissingPointersAreRefusedWithoutTouchingFiles)
{
    std::string path = file("present", "12\n");
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    char text[8];
    EXPECT_EQ(readsys_u32(nullptr, &u32), EFAULT);
    EXPECT_EQ(readsys_u32(path.c_str(), nullptr), EFAULT);
    EXPECT_EQ(readsys_u64(nullptr, &u64), EFAULT);
    EXPECT_EQ(readsys_u64(path.c_str(), nullptr), EFAULT);
    EXPECT_EQ(readsys_str(nullptr, text, sizeof text), EFAULT);
    EXPECT_EQ(readsys_str(path.c_str(), nullptr, 8), EFAULT);
    EXPECT_EQ(writesys_s32(nullptr, 1), EFAULT);
    EXPECT_EQ(writesys_u32(nullptr, 1), EFAULT);
    EXPECT_EQ(readmsr_u64(nullptr, &u64, 0), EFAULT);
    EXPECT_EQ(readmsr_u64(path.c_str(), nullptr, 0), EFAULT);
    EXPECT_EQ(writemsr_u64(nullptr, 1, 0), EFAULT);
    EXPECT_EQ(contents(path), "12\n");
}

TEST_F(SysioTest, MissingFileIsNotFoundForReadsAndCreatedByTextWrites)
{
    std::string missing = file("missing");
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    char text[8];
    EXPECT_EQ(readsys_u32(missing.c_str(), &u32), ENOENT);
    EXPECT_EQ(readsys_u64(missing.c_str(), &u64), ENOENT);
    EXPECT_EQ(readsys_str(missing.c_str(), text, sizeof text), ENOENT);
    EXPECT_EQ(readmsr_u64(missing.c_str(), &u64, 0), ENOENT);
    EXPECT_EQ(writemsr_u64(missing.c_str(), 1, 0), ENOENT);
    EXPECT_EQ(contents(missing), "<missing>"); // the MSR write made nothing

    EXPECT_EQ(writesys_u32(missing.c_str(), 42), 0);
    EXPECT_EQ(contents(missing), "42");
    std::string other = file("missing-too");
    EXPECT_EQ(writesys_s32(other.c_str(), -42), 0);
    EXPECT_EQ(contents(other), "-42");
    EXPECT_EQ(writesys_s32((dir_ + "/no-dir/file").c_str(), 1), ENOENT);
}

TEST_F(SysioTest, UnreadableFileGivesNoPermission)
{
    std::string locked = file("locked", "7\n");
    std::string msr = msr_file("locked-msr", 0x10, 7);
    ASSERT_EQ(chmod(locked.c_str(), 0200), 0);
    ASSERT_EQ(chmod(msr.c_str(), 0200), 0);

    // Root reads anything: the check runs in a child that gives up its rights
    // (an ordinary user has none to give up).
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        char text[8];
        int failures = 0;
        failures += readsys_u32(locked.c_str(), &u32) != EACCES;
        failures += readsys_u64(locked.c_str(), &u64) != EACCES;
        failures += readsys_str(locked.c_str(), text, sizeof text) != EACCES;
        failures += readmsr_u64(msr.c_str(), &u64, 0x10) != EACCES;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(child_process::wait_bounded(child, &status), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100)
        SKIP_UNLESS_CI() << "cannot drop privileges to another user here (run as root)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "reads that did not give EACCES";
}

TEST_F(SysioTest, NumberReads)
{
    struct Case {
        const char *text;
        int status32;
        uint32_t value32;
        bool check32;
        int status64;
        uint64_t value64;
    };
    const uint32_t before32 = 777;
    const uint64_t before64 = 888;
    const Case cases[] = {
        {"12\n", 0, 12, true, 0, 12},
        {"  4294967295", 0, 4294967295u, true, 0, 4294967295u},
        {"4294967296\n", 0, 0, false, 0, 4294967296u}, // u64 reads it whole
        {"18446744073709551615\n", 0, 0, false, 0, UINT64_MAX},
        {"abc", 0, before32, true, 0, before64},              // not a number: success, untouched
        {"", ENODATA, before32, true, ENODATA, before64},     // an empty file is no value
        {"\n\n", ENODATA, before32, true, ENODATA, before64}, // nor is white space alone
    };
    for (const Case &c : cases) {
        std::string path = file("number", c.text);
        uint32_t value32 = before32;
        uint64_t value64 = before64;
        errno = 0;
        EXPECT_EQ(readsys_u32(path.c_str(), &value32), c.status32) << '"' << c.text << '"';
        errno = EINTR; // a stale errno must not leak into the result
        EXPECT_EQ(readsys_u64(path.c_str(), &value64), c.status64) << '"' << c.text << '"';
        if (c.check32) { // what a 32-bit scan makes of a wider number is not ours to fix
            EXPECT_EQ(value32, c.value32) << '"' << c.text << '"';
        }
        EXPECT_EQ(value64, c.value64) << '"' << c.text << '"';
    }
}

TEST_F(SysioTest, ReadErrorsKeepTheirErrno)
{
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    char text[8] = "old";
    EXPECT_EQ(readsys_u32(dir_.c_str(), &u32), EISDIR);
    EXPECT_EQ(readsys_u64(dir_.c_str(), &u64), EISDIR);
    EXPECT_EQ(readsys_str(dir_.c_str(), text, sizeof text), EISDIR);
    EXPECT_STREQ(text, "");
}

TEST_F(SysioTest, LineReads)
{
    std::string forty = file("forty", "0123456789abcdefghijklmnopqrstuvwxyzABCD\n");
    char text[16];
    EXPECT_EQ(readsys_str(forty.c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "0123456789abcde");

    std::string short_line = file("short", "kav\nsecond\n");
    EXPECT_EQ(readsys_str(short_line.c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "kav\n");

    std::string empty = file("empty", "");
    memcpy(text, "stale", 6);
    EXPECT_EQ(readsys_str(empty.c_str(), text, sizeof text), ENODATA);
    EXPECT_STREQ(text, "");

    EXPECT_EQ(readsys_str(forty.c_str(), text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(readsys_str(forty.c_str(), text, 0), EINVAL);
    EXPECT_EQ(readsys_str(forty.c_str(), text, -3), EINVAL);
}

TEST_F(SysioTest, TextWritesReplaceTheFileWithTheBareNumber)
{
    std::string path = file("attr", "123456789\n");
    EXPECT_EQ(writesys_s32(path.c_str(), -5), 0);
    EXPECT_EQ(contents(path), "-5");
    EXPECT_EQ(writesys_u32(path.c_str(), 4294967295u), 0);
    EXPECT_EQ(contents(path), "4294967295");
    EXPECT_EQ(writesys_s32(path.c_str(), INT32_MIN), 0);
    EXPECT_EQ(contents(path), "-2147483648");
}

TEST_F(SysioTest, TextWriteReportsWhatTheKernelRefusesOnClose)
{
    // The write only reaches the device when the stream is flushed on close.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(writesys_u32("/dev/full", 1), ENOSPC);
    EXPECT_EQ(writesys_s32("/dev/full", -1), ENOSPC);
}

TEST_F(SysioTest, MsrFilesAtLargeOffsets)
{
    constexpr uint64_t power_unit = 0xC0010299;
    std::string path = msr_file("msr", power_unit, 0x0123456789ABCDEFull);
    uint64_t value = 1;
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, power_unit), 0);
    EXPECT_EQ(value, 0x0123456789ABCDEFull);
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, 0x10), 0); // a hole reads as zeros
    EXPECT_EQ(value, 0u);

    EXPECT_EQ(writemsr_u64(path.c_str(), 0xFEDCBA9876543210ull, 0xC001029A), 0);
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, 0xC001029A), 0);
    EXPECT_EQ(value, 0xFEDCBA9876543210ull);
    // The offsets are one byte apart: in a plain file the write covered the
    // upper seven bytes of the first value.
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, power_unit), 0);
    EXPECT_EQ(value, 0xDCBA9876543210EFull);
}

TEST_F(SysioTest, ShortMsrTransfersFail)
{
    std::string path = msr_file("msr", 0x100, 0x1122334455667788ull); // ends at 0x108
    uint64_t value = 9;
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, 0x104), EIO); // four bytes left
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, 0xC0010299), EIO); // past the end
    EXPECT_EQ(value, 9u);
    // A register the kernel refuses: its errno comes back.
    EXPECT_EQ(readmsr_u64(dir_.c_str(), &value, 0), EISDIR);
    EXPECT_EQ(value, 9u);
    // Far beyond what an offset can express.
    EXPECT_EQ(readmsr_u64(path.c_str(), &value, UINT64_MAX), EINVAL);
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(writemsr_u64("/dev/full", 1, 0), ENOSPC);
    }
}

TEST_F(SysioTest, ShortMsrWriteFails)
{
    // A file size limit four bytes into the register makes the kernel take
    // only half of it: the write must not count as done.
    std::string path = msr_file("msr", 0x100, 0);
    EXPECT_EQ(child_process::run([&path] {
                  signal(SIGXFSZ, SIG_IGN);
                  struct rlimit limit = {0x10C, 0x10C};
                  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
                  EXPECT_EQ(writemsr_u64(path.c_str(), 0x1122334455667788ull, 0x108), EIO);
                  EXPECT_EQ(writemsr_u64(path.c_str(), 0x1122334455667788ull, 0x100), 0);
              }),
              child_process::Outcome::passed)
        << "see the child's messages above";
}

} // namespace
