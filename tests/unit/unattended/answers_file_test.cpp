// Saved answers: what a session writes reads back to the same install line;
// a file that is not understood whole is refused on the line at fault; the file
// is replaced whole or not at all.
#include "host/install_command.h"
#include "scratch.h"
#include "unattended/answers_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

// Item files as the sample kit lists them, read from the kit folder as the
// program reads them (paths relative to the kit).
class KitFolder : public ::testing::Test
{
protected:
    // The kit's item files are read by relative path, so the test moves into the kit folder and
    // TearDown moves back. A fault from read_kit_items is printed with the failed assertion.
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(saved_, sizeof saved_) != nullptr);
        ASSERT_EQ(chdir(ORIM_KIT_SOURCE_DIR), 0);
        AnswersFault fault{};
        ASSERT_TRUE(read_kit_items(items_.get(), &fault)) << fault.text;
        // The cases below name devices and several components, so the kit must list at least one
        // device and more than four components.
        ASSERT_GT(items_->deviceCount, 0);
        ASSERT_GT(items_->componentCount, 4);
    }
    void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

    const KitItems *items() const { return items_.get(); }

private:
    // The working folder at SetUp, restored in TearDown.
    char saved_[4096] = {};
    std::unique_ptr<KitItems> items_ = std::make_unique<KitItems>();
};

// Reads `text` as an answers file; the fault when it is refused.
bool read_text(const std::string &text, Answers *answers, AnswersFault *fault)
{
    // fmemopen takes a non-const buffer; the stream is opened for reading only, so the text is not
    // changed.
    FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    // A failed open is recorded as a test failure and returned as a refused file.
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return false;
    bool good = read_answers_stream(file, answers, fault);
    fclose(file);
    return good;
}

std::string written_text(const Answers &answers)
{
    // open_memstream grows its own buffer. Buffer and size hold the whole text once the stream is
    // closed, and the buffer is then the caller's to free.
    char *buffer = nullptr;
    size_t size = 0;
    FILE *file = open_memstream(&buffer, &size);
    EXPECT_TRUE(write_answers(file, &answers, "v1.3-7.0.1"));
    fclose(file);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

std::string install_line(const OfflineConfig &config)
{
    // The line is built into a fixed buffer and returned as a string, so two configurations can be
    // compared directly.
    char line[INSTALL_LINE_LENGTH];
    build_install_line(&config, line, sizeof line);
    return line;
}

// One saved session: its case name, the choices it makes, the target path, and the switches for
// driver, start, group, udev rule and post-install setup.
struct RoundTrip {
    const char *name;
    bool orim;
    const char *gfx;
    const char *components;
    const char *path;
    bool driver;
    bool start;
    bool group;
    bool udev;
    bool postSetup;
};

class AnswersRoundTrip : public KitFolder, public ::testing::WithParamInterface<RoundTrip>
{
};

// What a session wrote and the unattended run reads must give the same line;
// the path must exist for the check the path form makes.
TEST_P(AnswersRoundTrip, WrittenAnswersReadBackToTheSameInstallLine)
{
    const RoundTrip &trip = GetParam();
    auto session = std::make_unique<OfflineConfig>();
    OrimConfig &orim = session->orimConfig;
    orim.installOrim = trip.orim ? 1 : 0;
    snprintf(orim.gfxList, sizeof orim.gfxList, "%s", trip.gfx);
    snprintf(orim.componentList, sizeof orim.componentList, "%s", trip.components);
    snprintf(orim.targetPath, sizeof orim.targetPath, "%s", trip.path);
    orim.targetPathValid = 1;
    session->driverConfig.installDriver = trip.driver;
    session->driverConfig.startOnInstall = trip.start;
    session->postConfig.addVideoRenderGroup = trip.group;
    session->postConfig.addUdevRule = trip.udev;
    session->postConfig.postOrimSetup = trip.postSetup;

    // Round trip: the session becomes answers, the answers become text, and the text is read back
    // and applied to a fresh configuration. Both configurations must then build the same install
    // line.
    Answers saved;
    answers_from_config(session.get(), &saved);
    std::string text = written_text(saved);
    Answers read;
    AnswersFault fault{};
    ASSERT_TRUE(read_text(text, &read, &fault))
        << "line " << fault.line << ": " << fault.text << "\n"
        << text;
    auto replay = std::make_unique<OfflineConfig>();
    // apply_answers checks the answers against the kit's items, so it can refuse what the reader
    // accepted; its fault is printed when it does.
    ASSERT_TRUE(apply_answers(&read, items(), replay.get(), &fault)) << fault.text;
    // On a mismatch, the written text is printed alongside the two lines.
    EXPECT_EQ(install_line(*replay), install_line(*session)) << text;
}

// Each case's name becomes the test's name suffix, so names must be unique and hold only letters,
// digits and underscores. The path " /srv/my stack" begins with a blank and contains one. The last
// two cases install no stack and leave the device and component lists empty.
INSTANTIATE_TEST_SUITE_P(
    Sessions, AnswersRoundTrip,
    ::testing::Values(RoundTrip{"stack", true, "gfx1210", "orim-runtime", "/tmp", false, false,
                                false, false, true},
                      RoundTrip{"devices_components_blank_path", true, "gfx1210,gfx1130,gfx1142",
                                "orim-runtime,orim-math-libs,orim-samples", " /srv/my stack", false,
                                false, false, false, false},
                      RoundTrip{"all_devices_whole_stack", true, "all",
                                "orim-full,orim-dev-headers", "/", true, true, false, true, true},
                      RoundTrip{"driver_only_start_left_on", false, "", "", "/opt", false, true,
                                true, false, true},
                      RoundTrip{"driver_started", false, "", "", "/opt", true, true, false, false,
                                true}),
    [](const ::testing::TestParamInfo<RoundTrip> &param) { return std::string(param.param.name); });

// One refused file: its case name, its text, the line the fault must name, and the fault's exact
// text.
struct BadFile {
    const char *name;
    const char *text;
    int line;
    const char *fault;
};

class AnswersRefused : public KitFolder, public ::testing::WithParamInterface<BadFile>
{
};

// Each fault names its line; nothing of a refused file reaches the record.
TEST_P(AnswersRefused, NamesTheLineAndTheFault)
{
    // A fault may come from reading the text or from applying it to the kit's items, so applying
    // runs only when reading accepted the file.
    const BadFile &bad = GetParam();
    Answers answers;
    AnswersFault fault{};
    bool good = read_text(bad.text, &answers, &fault);
    auto config = std::make_unique<OfflineConfig>();
    if (good)
        good = apply_answers(&answers, items(), config.get(), &fault);
    // If the file was accepted after all, the line and text checks are not reached.
    ASSERT_FALSE(good);
    EXPECT_EQ(fault.line, bad.line);
    EXPECT_STREQ(fault.text, bad.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AnswersRefused,
    ::testing::Values(
        BadFile{"unknown_key", "# x\norim.install = yes\norim.target = /opt\n", 3,
                "unknown key 'orim.target'"},
        BadFile{"repeated_key", "orim.install = yes\n\norim.install = no\n", 3,
                "orim.install is given twice (first on line 1)"},
        BadFile{"bad_switch", "driver.install = true\n", 1,
                "driver.install: 'true' is not yes or no"},
        BadFile{"bad_access", "post.gpu_access = group\n", 1,
                "post.gpu_access: 'group' is not none, user or all"},
        BadFile{"no_equals", "orim.install yes\n", 1, "not a 'key = value' line"},
        BadFile{"long_path",
                "orim.path = /x123456789012345678901234567890123456789012345678901234"
                "5678901234567890123456789012345678901234567890\n",
                1, "orim.path: a path holds at most 100 characters"},
        BadFile{"unknown_device", "orim.install = yes\norim.devices = gfx1210, gfx9999\n", 2,
                "orim.devices: 'gfx9999' is not a device code this kit lists"},
        BadFile{"device_name_not_code", "orim.devices = Vela X300\n", 1,
                "orim.devices: 'Vela X300' is not a device code this kit lists"},
        BadFile{"all_with_another", "orim.devices = all,gfx1130\n", 1,
                "orim.devices: 'all' stands for every device and is chosen alone"},
        BadFile{"empty_device_entry", "orim.devices = gfx1210,,gfx1130\n", 1,
                "orim.devices: an empty entry in the list"},
        BadFile{"unknown_component", "orim.components = orim-runtime,orim-tools\n", 1,
                "orim.components: 'orim-tools' is not a component this kit lists"},
        BadFile{"part_beside_whole", "orim.components = orim-compiler,orim-full\n", 1,
                "orim.components: 'orim-compiler' is part of 'orim-full', chosen too"},
        BadFile{"validate_without_category", "pre.validate = yes\npre.orim_deps = no\n", 1,
                "pre.validate: yes needs at least one of pre.orim_deps, pre.driver_deps and "
                "pre.graphics_deps"}),
    [](const ::testing::TestParamInfo<BadFile> &param) { return std::string(param.param.name); });

TEST(AnswersFile, AFileThatIsMissingOrAFolderIsRefusedAsAWhole)
{
    scratch::Folder folder;
    Answers answers;
    AnswersFault fault{};
    EXPECT_FALSE(read_answers(folder.at("none").c_str(), &answers, &fault));
    EXPECT_EQ(fault.line, 0);
    EXPECT_STREQ(fault.text, "cannot be read: No such file or directory");
    EXPECT_FALSE(read_answers(folder.path().c_str(), &answers, &fault));
    EXPECT_EQ(fault.line, 0);
    EXPECT_STREQ(fault.text, "cannot be read: it is a directory");
}

TEST(AnswersFile, MissingKeysKeepAFreshSessionsChoices)
{
    Answers answers;
    AnswersFault fault{};
    // A comment, an empty line and a line of blanks set nothing. Every field keeps the
    // fresh-session value: no stack install, path /opt, setup on, and no GPU access.
    ASSERT_TRUE(read_text("# only a comment\n\n   \n", &answers, &fault)) << fault.text;
    EXPECT_FALSE(answers.orimInstall);
    EXPECT_STREQ(answers.path, "/opt");
    EXPECT_TRUE(answers.orimSetup);
    EXPECT_EQ(answers.gpuAccess, GPU_ACCESS_NONE);
}

TEST(AnswersFile, SavedWholeWithMode0644AndNoTemporaryLeft)
{
    scratch::Folder folder;
    auto config = std::make_unique<OfflineConfig>();
    snprintf(config->orimConfig.targetPath, sizeof config->orimConfig.targetPath, "/opt");
    config->postConfig.postOrimSetup = true;
    const std::string logs = folder.at("logs");
    // An older file is replaced, never appended to.
    std::filesystem::create_directories(logs);
    folder.write("logs/orim_ui.answers", "old = text\n");
    char path[ANSWERS_PATH_LENGTH];
    char error[ANSWERS_FAULT_LENGTH];
    // On success path receives where the file was written; on failure error says why.
    ASSERT_TRUE(save_answers(config.get(), logs.c_str(), path, error)) << error;
    EXPECT_EQ(std::string(path), logs + "/orim_ui.answers");
    struct stat info {
    };
    ASSERT_EQ(stat(path, &info), 0);
    // Only the permission bits are compared; the file-type bits are masked off.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    std::string text = scratch::read_file(path);
    EXPECT_EQ(text.find("old = text"), std::string::npos);
    // The leading "\n" requires the path key to start a line that is not the first.
    EXPECT_NE(text.find("\norim.path = /opt\n"), std::string::npos) << text;
    int entries = 0;
    // Afterwards the folder must hold the answers file alone, so no name used while writing may
    // remain.
    for (const auto &entry : std::filesystem::directory_iterator(logs)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "a temporary file was left behind";
}

TEST(AnswersFile, AFolderThatCannotHoldItSaysWhyAndLeavesNothing)
{
    scratch::Folder folder;
    auto config = std::make_unique<OfflineConfig>();
    // A plain file named "logs" stands where the folder belongs, so saving must fail and the error
    // must carry the system's "Not a directory" text.
    folder.write("logs", "a file where the folder should be\n");
    char path[ANSWERS_PATH_LENGTH];
    char error[ANSWERS_FAULT_LENGTH];
    EXPECT_FALSE(save_answers(config.get(), folder.at("logs").c_str(), path, error));
    EXPECT_NE(std::string(error).find("Not a directory"), std::string::npos) << error;
}

} // namespace
