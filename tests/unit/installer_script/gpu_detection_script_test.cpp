// The kit's GPU detection script: which PCI devices become lines, the order and
// columns of those lines, --unique, the fixture switch and the calls it refuses.
// The PCI device folder is a scratch tree mounted over the machine's in a private
// mount namespace, so every case sees exactly the devices it describes.
#include "child_process.h"
#include "scratch.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr const char *kPciDevices = "/sys/bus/pci/devices";

struct Device {
    const char *address;
    const char *pciClass;
    const char *vendor;
    const char *device;
};

struct ScriptRun {
    int status;
    std::string out;
    std::string err;
};

// The script and its device table in a scratch kit folder, and a scratch tree of
// PCI devices to mount in place of the machine's.
class DetectionKit
{
public:
    DetectionKit()
    {
        fs::create_directory(folder_.at("kit"));
        fs::copy_file(fs::path(ORIM_KIT_DIR) / "detect-gpu-gfx.sh",
                      folder_.at("kit/detect-gpu-gfx.sh"));
        fs::copy_file(fs::path(ORIM_KIT_DIR) / "gpu-device-table.txt",
                      folder_.at("kit/gpu-device-table.txt"));
        fs::create_directory(folder_.at("pci"));
    }

    void add(const Device &device) const
    {
        std::string base = std::string("pci/") + device.address + "/";
        folder_.write(base + "class", std::string(device.pciClass) + "\n");
        folder_.write(base + "vendor", std::string(device.vendor) + "\n");
        folder_.write(base + "device", std::string(device.device) + "\n");
    }

    // For RUN_WITH_PRIVATE_MOUNTS: the scratch devices in place of the machine's.
    std::function<bool()> mount_devices() const
    {
        std::string source = folder_.at("pci");
        return
            [source] { return mount(source.c_str(), kPciDevices, nullptr, MS_BIND, nullptr) == 0; };
    }

    // Runs the script as the installer does, as a program whose first line picks
    // the shell; `script` is relative to `workdir` (a folder of the scratch tree).
    ScriptRun run(const std::vector<std::string> &args, const std::string &fixture = "",
                  const std::string &workdir = "kit",
                  const std::string &script = "./detect-gpu-gfx.sh") const
    {
        std::string out_path = folder_.at("out.txt");
        std::string err_path = folder_.at("err.txt");
        std::string directory = folder_.at(workdir);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(directory.c_str()) != 0)
                _exit(120);
            if (fixture.empty())
                unsetenv("ORIM_GPU_FIXTURE");
            else
                setenv("ORIM_GPU_FIXTURE", fixture.c_str(), 1);
            if (freopen(out_path.c_str(), "w", stdout) == nullptr ||
                freopen(err_path.c_str(), "w", stderr) == nullptr)
                _exit(121);
            std::vector<char *> argv = {const_cast<char *>(script.c_str())};
            for (const std::string &arg : args)
                argv.push_back(const_cast<char *>(arg.c_str()));
            argv.push_back(nullptr);
            execv(script.c_str(), argv.data());
            _exit(122);
        }
        int status = 0;
        if (child_process::wait_bounded(child, &status) != child)
            return {-1, "", ""};
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                scratch::read_file(out_path), scratch::read_file(err_path)};
    }

    const scratch::Folder &folder() const { return folder_; }

private:
    scratch::Folder folder_;
};

const Device kMachine[] = {
    {"0000:00:02.0", "0x030000", "0x1f5a", "0x7530"}, // VGA controller
    {"0000:00:1f.3", "0x040300", "0x8086", "0x7a50"}, // audio: not a display
    {"0000:03:00.0", "0x038000", "0x1f5a", "0x7410"}, // other display controller
    {"0000:04:00.0", "0x020000", "0x1f5a", "0x7412"}, // network class, known id
    {"0000:05:00.0", "0x030200", "0x1f5a", "0x7410"}, // 3D controller, same id again
    {"0000:06:00.0", "0x030000", "0x1f5a", "0x9999"}, // display, id not in the table
    {"0000:07:00.0", "0x030000", "0x10de", "0x7410"}, // known id of another vendor
};

struct ListingCase {
    const char *name;
    std::vector<std::string> args;
    std::string expected;
};

TEST(GpuDetectionScript, PrintsOneLinePerKnownDisplayControllerInBusOrder)
{
    DetectionKit kit;
    for (const Device &device : kMachine)
        kit.add(device);
    const ListingCase cases[] = {
        {"every display controller",
         {"--output", "all"},
         "Lumen Pro 9\t7530\tlp9\tgfx1130\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"},
        {"each device id once",
         {"--output", "all", "--unique"},
         "Lumen Pro 9\t7530\tlp9\tgfx1130\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"},
        {"options in the other order",
         {"--unique", "--output", "all"},
         "Lumen Pro 9\t7530\tlp9\tgfx1130\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"},
    };
    RUN_WITH_PRIVATE_MOUNTS(kit.mount_devices(), [&] {
        for (const ListingCase &c : cases) {
            SCOPED_TRACE(c.name);
            ScriptRun run = kit.run(c.args);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, c.expected);
        }
    });
}

TEST(GpuDetectionScript, FindsItsDeviceTableWhenCalledFromAnotherFolder)
{
    DetectionKit kit;
    kit.add(kMachine[0]);
    RUN_WITH_PRIVATE_MOUNTS(kit.mount_devices(), [&] {
        ScriptRun run = kit.run({"--output", "all"}, "", ".", "kit/detect-gpu-gfx.sh");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Lumen Pro 9\t7530\tlp9\tgfx1130\n");
    });
}

TEST(GpuDetectionScript, FailsSilentlyOnStandardOutputWithoutAKnownGpu)
{
    DetectionKit kit;
    kit.add(kMachine[1]);
    kit.add(kMachine[5]);
    RUN_WITH_PRIVATE_MOUNTS(kit.mount_devices(), [&] {
        ScriptRun run = kit.run({"--output", "all", "--unique"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
    });
}

TEST(GpuDetectionScript, SaysWhichTableIsMissing)
{
    DetectionKit kit;
    kit.add(kMachine[0]);
    fs::remove(kit.folder().at("kit/gpu-device-table.txt"));
    RUN_WITH_PRIVATE_MOUNTS(kit.mount_devices(), [&] {
        ScriptRun run = kit.run({"--output", "all"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "device table missing: " + kit.folder().at("kit/gpu-device-table.txt") + "\n");
    });
}

// A fixture stands for what a machine could print, odd bytes and a missing last
// line end included, so it is passed on unchanged.
TEST(GpuDetectionScript, PrintsAFixtureByteForByte)
{
    DetectionKit kit;
    const std::string fixture("Vela\x01 X300\t7410\tvx3\tgfx1210\nodd\0name\t1\n\nno line end", 51);
    std::string path = kit.folder().write("gpus.txt", fixture);
    ScriptRun run = kit.run({"--output", "all", "--unique"}, path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, fixture);

    ScriptRun missing = kit.run({"--output", "all"}, kit.folder().at("absent.txt"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("absent.txt"), std::string::npos);
}

// The table as a kit maintainer may leave it: notes, a blank line, a line that
// starts with a tab, runs of tabs, a line with more than five columns, one
// with four, the same device twice. Every matching line is printed in table
// order (the first only with --unique); the fifth column keeps the rest of its line.
TEST(GpuDetectionScript, ReadsTheDeviceTableAsTabSeparatedColumns)
{
    DetectionKit kit;
    kit.folder().write("kit/gpu-device-table.txt",
                       "# vendor, device, name, code, architecture\n"
                       "\n"
                       "#1f5a\t7410\thidden\th\tgfx0\n"
                       "\t1f5a\t7410\tVela X300\tvx3\tgfx1210\n"
                       "1f5a\t\t7530\tLumen  Pro 9\tlp9\tgfx1130\t\textra\t\n"
                       "1f5a\t7530\tLumen Twin\tlpt\tgfx1131\n"
                       "1f5a\t7412\tVela X320\tvx32\n"
                       "10de\t7410\tOther Vendor\tov\tgfx9\n");
    kit.add(kMachine[0]); // 7530
    kit.add(kMachine[2]); // 7410
    kit.add({"0000:08:00.0", "0x030000", "0x1f5a", "0x7412"});
    const ListingCase cases[] = {
        {"every matching line",
         {"--output", "all"},
         "Lumen  Pro 9\t7530\tlp9\tgfx1130\t\textra\n"
         "Lumen Twin\t7530\tlpt\tgfx1131\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"
         "Vela X320\t7412\tvx32\t\n"},
        {"each device id once",
         {"--output", "all", "--unique"},
         "Lumen  Pro 9\t7530\tlp9\tgfx1130\t\textra\n"
         "Vela X300\t7410\tvx3\tgfx1210\n"
         "Vela X320\t7412\tvx32\t\n"},
    };
    RUN_WITH_PRIVATE_MOUNTS(kit.mount_devices(), [&] {
        for (const ListingCase &c : cases) {
            SCOPED_TRACE(c.name);
            ScriptRun run = kit.run(c.args);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, c.expected);
        }
    });
}

TEST(GpuDetectionScript, RefusesOptionsItDoesNotKnow)
{
    const std::vector<std::string> cases[] = {
        {"--output"}, {"--output", "some"}, {"--all"}, {"--output", "all", "--bogus"}};
    DetectionKit kit;
    std::string path = kit.folder().write("gpus.txt", "Vela X300\t7410\tvx3\tgfx1210\n");
    for (const std::vector<std::string> &args : cases) {
        ScriptRun run = kit.run(args, path);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "") << args.back();
        EXPECT_NE(run.err, "") << args.back();
    }
}

} // namespace
