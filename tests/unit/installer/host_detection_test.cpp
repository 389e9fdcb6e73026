// Host detection against small fixture files: os-release keys and package family,
// VERSION lines, the detection script's output and the dependency-list flag.
#include "host/host_detection.h"
#include "scratch.h"

#include "common/bounded_copy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Runs a block inside another working directory and comes back.
class WorkingDirectory
{
public:
    // Saves the current directory and then changes into path. Both steps abort on failure, because
    // a constructor cannot use ASSERT.
    explicit WorkingDirectory(const std::string &path)
    {
        if (getcwd(saved_, sizeof saved_) == nullptr || chdir(path.c_str()) != 0)
            std::abort();
    }
    ~WorkingDirectory()
    {
        // Going back keeps later tests from running inside a deleted scratch folder.
        if (chdir(saved_) != 0)
            std::abort();
    }

private:
    char saved_[4096];
};

struct OsReleaseCase {
    const char *name;
    std::string content;
    const char *key;
    // The destination size handed to read_os_release_value; the result is expected cut to size − 1
    // characters.
    size_t size;
    std::string expected;
};

// Test names carry the case name; this keeps the runner's listing to it too.
void PrintTo(const OsReleaseCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class OsReleaseValue : public ::testing::TestWithParam<OsReleaseCase>
{
};

TEST_P(OsReleaseValue, TakesTheExactKeysValue)
{
    const OsReleaseCase &c = GetParam();
    scratch::Folder dir;
    std::string path = dir.write("os-release", c.content);
    // The buffer is 128 bytes while c.size may be smaller, e.g. 8, so the cut is checked against
    // the size passed and not the buffer. Prefilling "untouched" makes a skipped write visible.
    char value[128];
    orim::copy_text(value, "untouched");
    read_os_release_value(path.c_str(), c.key, value, c.size);
    EXPECT_EQ(value, c.expected);
}

// 100 characters, longer than both sizes used below, 64 and 8.
const std::string longName(100, 'n');

// The key must match a whole key at the line start: ID_LIKE, IMAGE_ID and VERSION come before the
// asked-for key and are skipped, and "ID=" inside a quoted value is ignored. Double and single
// quotes and a trailing carriage return are dropped, and a last line without a line end still
// counts. Size 64 keeps 63 characters and size 8 keeps 7. The lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, OsReleaseValue,
    ::testing::Values(
        OsReleaseCase{"QuotedPrettyName", "NAME=\"Tern\"\nPRETTY_NAME=\"Tern Linux 4 (Gull)\"\n",
                      "PRETTY_NAME", 64, "Tern Linux 4 (Gull)"},
        OsReleaseCase{"UnquotedId", "ID=ubuntu\nVERSION_ID=\"24.04\"\n", "ID", 64, "ubuntu"},
        OsReleaseCase{"IdLikeBeforeId", "ID_LIKE=\"rhel fedora\"\nID=rocky\n", "ID", 64, "rocky"},
        OsReleaseCase{"ImageIdBeforeId", "IMAGE_ID=tern-cloud\nID=sles\n", "ID", 64, "sles"},
        OsReleaseCase{"VersionBeforeVersionId",
                      "VERSION=\"9.4 (Blue Heron)\"\nVERSION_ID=\"9.4\"\n", "VERSION_ID", 64,
                      "9.4"},
        OsReleaseCase{"QuotedLastLineWithoutLineEnd", "ID=ol\nVERSION_ID=\"8.10\"", "VERSION_ID",
                      64, "8.10"},
        OsReleaseCase{"UnquotedLastLineWithoutLineEnd", "VERSION_ID=15\nID=sles", "ID", 64, "sles"},
        OsReleaseCase{"UnquotedKeepsEveryCharacter", "ID=tern-os_2\n", "ID", 64, "tern-os_2"},
        OsReleaseCase{"SingleQuoted", "ID='ol'\n", "ID", 64, "ol"},
        OsReleaseCase{"EmptyValue", "ID=\n", "ID", 64, ""},
        OsReleaseCase{"CarriageReturnLineEnd", "ID=debian\r\n", "ID", 64, "debian"},
        OsReleaseCase{"KeyMissingLeavesDestination", "NAME=Tern\nID_LIKE=debian\n", "ID", 64,
                      "untouched"},
        OsReleaseCase{"KeyInsideAnotherLineIgnored", "NAME=\"ID=fake\"\n", "ID", 64, "untouched"},
        OsReleaseCase{"LongValueIsCut", "PRETTY_NAME=\"" + longName + "\"\n", "PRETTY_NAME", 64,
                      std::string(63, 'n')},
        OsReleaseCase{"LongUnquotedValueIsCut", "ID=" + longName + "\n", "ID", 8, "nnnnnnn"}),
    [](const ::testing::TestParamInfo<OsReleaseCase> &param) { return param.param.name; });

TEST(OsReleaseValue, MissingFileLeavesDestination)
{
    char value[16] = "untouched";
    // An unreadable file leaves the destination as it was, just like a missing key.
    read_os_release_value("/nonexistent/os-release", "ID", value, sizeof value);
    EXPECT_STREQ(value, "untouched");
}

TEST(OsFamily, FollowsTheNameListsWithTheLastMatchWinning)
{
    const struct {
        const char *id;
        int family;
    } cases[] = {
        {"ubuntu", 0},        {"debian", 0},    {"rhel", 1}, {"ol", 1},   {"rocky", 1},
        {"centos", 1},        {"almalinux", 1}, {"amzn", 1}, {"sles", 2}, {"sles_sap", 2},
        {"opensuse-leap", 0}, {"", 0},          {"tern", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(os_family_from_id(c.id), c.family) << c.id;
    EXPECT_EQ(os_family_from_id(nullptr), 0);
}

TEST(OsFamily, QuotedSlesInTheFileGivesSuse)
{
    scratch::Folder dir;
    std::string path = dir.write("os-release", "NAME=\"SLES\"\nID=\"sles\"\n");
    char id[64] = "";
    // The quotes around sles in the file are stripped before the family lookup, so the result is
    // 2.
    read_os_release_value(path.c_str(), "ID", id, sizeof id);
    EXPECT_EQ(os_family_from_id(id), 2);
}

struct VersionCase {
    const char *name;
    std::string content;
    std::array<std::string, VERSION_LINE_COUNT> expected;
};

void PrintTo(const VersionCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class VersionLines : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(VersionLines, StoresTheFirstSixLines)
{
    const VersionCase &c = GetParam();
    // The const_cast is only to fit fmemopen's signature; the stream is opened read-only.
    FILE *file = fmemopen(const_cast<char *>(c.content.data()), c.content.size(), "r");
    ASSERT_NE(file, nullptr);
    // Zero-filled so lines the file does not reach compare equal to "". Each line holds 64 bytes,
    // so LongFirstLine expects 63 characters.
    char lines[VERSION_LINE_COUNT][64] = {};
    read_version_lines(file, lines);
    fclose(file);
    for (int i = 0; i < VERSION_LINE_COUNT; ++i)
        EXPECT_EQ(lines[i], c.expected[i]) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VersionLines,
    ::testing::Values(
        VersionCase{
            "SixLines", "1.3\n7.0.1\nb\nc\nd\n6.12.4\n", {"1.3", "7.0.1", "b", "c", "d", "6.12.4"}},
        VersionCase{"FewerLines", "1.3\n7.0.1\n", {"1.3", "7.0.1", "", "", "", ""}},
        VersionCase{"MoreLines", "1\n2\n3\n4\n5\n6\n7\n8\n", {"1", "2", "3", "4", "5", "6"}},
        VersionCase{"LastLineWithoutLineEnd", "1.3\n7.0.1", {"1.3", "7.0.1", "", "", "", ""}},
        VersionCase{"Empty", "", {"", "", "", "", "", ""}},
        VersionCase{"LongFirstLine",
                    std::string(100, 'v') + "\n7.0.1\n",
                    {std::string(63, 'v'), "7.0.1", "", "", "", ""}}),
    [](const ::testing::TestParamInfo<VersionCase> &param) { return param.param.name; });

TEST(VersionFile, MissingFileIsReportedAndFails)
{
    scratch::Folder dir;
    // The scratch folder is empty, so read_version_file finds no VERSION file in the working
    // directory. The stderr text is compared exactly.
    WorkingDirectory inside(dir.path());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_version_file(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: Could not open VERSION file\n");
}

TEST(VersionFile, ReadsFromTheWorkingDirectory)
{
    // The config is static so that g_pConfig, a global, still points at live memory after this
    // test returns.
    static OfflineConfig config;
    g_pConfig = &config;
    scratch::Folder dir;
    dir.write("VERSION", "1.3\n7.0.1\n");
    WorkingDirectory inside(dir.path());
    EXPECT_EQ(read_version_file(), 0);
    EXPECT_STREQ(config.versionLines[1], "7.0.1");
}

// The same stream wrapper as in the GPU-line tests, but detectionRan keeps its default.
GpuList read_output(const std::string &output)
{
    GpuList list{};
    FILE *file = fmemopen(const_cast<char *>(output.data()), output.size(), "r");
    if (file == nullptr)
        std::abort();
    read_detection_output(file, &list);
    fclose(file);
    return list;
}

// One stored GPU: name, device id, short code, architecture.
using GpuColumns = std::array<std::string, 4>;

struct DetectionCase {
    const char *name;
    std::string output; // what the detection script printed
    std::vector<GpuColumns> stored;
    int total; // lines counted, stored or not
};

void PrintTo(const DetectionCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

class DetectionOutput : public ::testing::TestWithParam<DetectionCase>
{
};

TEST_P(DetectionOutput, StoresEachLinesColumns)
{
    const DetectionCase &c = GetParam();
    GpuList list = read_output(c.output);
    // This is an ASSERT, so a count mismatch stops the test before the loop compares entries that
    // were never filled.
    ASSERT_EQ(list.count, static_cast<int>(c.stored.size()));
    EXPECT_EQ(list.totalCount, c.total);
    for (size_t i = 0; i < c.stored.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "GPU " << i);
        const GpuInfo &gpu = list.gpus[i];
        EXPECT_EQ(gpu.marketingName, c.stored[i][0]);
        EXPECT_EQ(gpu.deviceId, c.stored[i][1]);
        EXPECT_EQ(gpu.auxCode, c.stored[i][2]);
        EXPECT_EQ(gpu.gfxArch, c.stored[i][3]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScriptOutput, DetectionOutput,
    ::testing::Values(DetectionCase{"FillsTheFourColumns",
                                    "Vela X300\t7410\tvx3\tgfx1210\n",
                                    {{"Vela X300", "7410", "vx3", "gfx1210"}},
                                    1},
                      DetectionCase{"ConsecutiveTabsAreOneSeparator",
                                    "Vela X300\t\t7410\t\t\tvx3\tgfx1210\n",
                                    {{"Vela X300", "7410", "vx3", "gfx1210"}},
                                    1},
                      // The last line has no line end.
                      DetectionCase{"BlankLinesAreSkippedAndNotCounted",
                                    "\n\t\t\nA\t1\ta\tgfx1\n\n\nB\t2\tb\tgfx2",
                                    {{"A", "1", "a", "gfx1"}, {"B", "2", "b", "gfx2"}},
                                    2},
                      // The fifth is counted, not stored.
                      DetectionCase{"FiveGpusKeepFour",
                                    "A\t1\ta\tgfx1\nB\t2\tb\tgfx2\nC\t3\tc\tgfx3\nD\t4\td\tgfx4\n"
                                    "E\t5\te\tgfx5\n",
                                    {{"A", "1", "a", "gfx1"},
                                     {"B", "2", "b", "gfx2"},
                                     {"C", "3", "c", "gfx3"},
                                     {"D", "4", "d", "gfx4"}},
                                    5},
                      DetectionCase{"TwoColumnsFillNameAndDeviceOnly",
                                    "Lumen 880\t7640\n",
                                    {{"Lumen 880", "7640", "", ""}},
                                    1},
                      DetectionCase{"LongColumnsAreCutToTheirFields",
                                    std::string(200, 'n') + "\t" + std::string(30, '7') +
                                        "\tcode12345\t" + std::string(20, 'g') + "\n",
                                    {{std::string(127, 'n'), std::string(15, '7'), "code123",
                                      std::string(15, 'g')}},
                                    1},
                      // 600 characters: a chunk of 511, then the rest counts as its own line.
                      DetectionCase{"OverlongLineIsReadInChunks",
                                    std::string(600, 'x') + "\nA\t1\ta\tgfx1\n",
                                    {{std::string(127, 'x'), "", "", ""},
                                     {std::string(89, 'x'), "", "", ""},
                                     {"A", "1", "a", "gfx1"}},
                                    3}),
    [](const ::testing::TestParamInfo<DetectionCase> &param) { return param.param.name; });

TEST(DetectGpus, RecordsTheScriptsStatusAndLines)
{
    GpuList list{};
    // The script's exit status, 3 here, is both returned and stored in detectStatus.
    int status = detect_gpus_with_command(&list, "printf 'A\\t1\\ta\\tgfx1\\n'; exit 3");
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(list.detectionRan);
    EXPECT_EQ(list.detectStatus, 3);
    EXPECT_EQ(list.count, 1);
}

TEST(DetectGpus, AStartedRunIsReadWholeWhenFinishedAndOnlyOnce)
{
    GpuList list{};
    GpuDetectionRun run{};
    // The script writes after the start returns: nothing may be lost by reading later.
    start_gpu_detection(&list, &run,
                        "sleep 0.2; printf 'A\\t1\\ta\\tgfx1\\nB\\t2\\tb\\tgfx2\\n'; exit 4");
    // Right after the start, detectionRan is already true but no GPU has been read; the lines only
    // arrive in finish_gpu_detection, which returns the exit status 4.
    EXPECT_TRUE(list.detectionRan);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(finish_gpu_detection(&list, &run), 4);
    EXPECT_EQ(list.count, 2);
    EXPECT_STREQ(list.gpus[1].gfxArch, "gfx2");
    // Finishing clears run.output, which is what makes the second call return −1 without touching
    // the list.
    EXPECT_EQ(run.output, nullptr);
    // A second finish has nothing to read and leaves the result alone.
    EXPECT_EQ(finish_gpu_detection(&list, &run), -1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.detectStatus, 4);
}

TEST(DetectGpus, MissingScriptRunsButFindsNothing)
{
    scratch::Folder dir;
    WorkingDirectory inside(dir.path());
    GpuList list{};
    // The empty working directory has no detection script, so the run reports a nonzero status and
    // zero GPUs.
    list.count = 3; // stale values are reset
    detect_gpus(&list);
    EXPECT_TRUE(list.detectionRan);
    EXPECT_EQ(list.count, 0);
    EXPECT_NE(list.detectStatus, 0);
}

TEST(OemKernelArch, OnlyTheFirstGpusArchitectureDecides)
{
    scratch::Folder dir;
    // Only gfx1210 has a dependency list under component-orim/deps, so only a first GPU with that
    // architecture gives true.
    dir.write("component-orim/deps/gfx1210/required_deps_gfx1210.txt", "pkg\n");
    WorkingDirectory inside(dir.path());
    // Fills only gfxArch and raises count for each entry; list_of({}) leaves count at 0.
    auto list_of = [](std::initializer_list<const char *> archs) {
        GpuList list{};
        list.detectionRan = true;
        for (const char *arch : archs)
            orim::copy_text(list.gpus[list.count++].gfxArch, arch);
        return list;
    };
    const struct {
        GpuList list;
        bool expected;
    } cases[] = {
        {list_of({"gfx1210"}), true},
        {list_of({"gfx1210", "gfx1130"}), true},
        {list_of({"gfx1130", "gfx1210"}), false},
        {list_of({}), false},
        {list_of({""}), false},
    };
    // c is taken by value because cases is const and each case's list is changed here.
    for (auto c : cases) {
        c.list.oemKernelArch = !c.expected; // stale value is replaced
        detect_oem_kernel_arch(&c.list);
        EXPECT_EQ(c.list.oemKernelArch, c.expected)
            << c.list.count << " " << c.list.gpus[0].gfxArch;
    }
    GpuList notRun = list_of({"gfx1210"});
    // Even with a matching first GPU and its file present, a list whose detection never ran gives
    // false.
    notRun.detectionRan = false;
    detect_oem_kernel_arch(&notRun);
    EXPECT_FALSE(notRun.oemKernelArch);
}

} // namespace
