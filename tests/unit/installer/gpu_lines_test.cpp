// The GPU lines of the main menu from what the detection script printed: the
// true number, the first four GPUs and how many are not shown.
#include "host/host_detection.h"
#include "screens/main_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// Runs read_detection_output on the string as if it were the script's stream. fmemopen reads the
// string's bytes in place, so output must outlive the read. detectionRan is set by hand because
// only the reading step runs here, not a detection run. The function aborts rather than asserting
// because gtest's ASSERT macros only work in functions returning void.
GpuList detect(const std::string &output)
{
    GpuList list{};
    list.detectionRan = true;
    FILE *file = fmemopen(const_cast<char *>(output.data()), output.size(), "r");
    if (file == nullptr)
        std::abort();
    read_detection_output(file, &list);
    fclose(file);
    return list;
}

// Builds one tab-separated line per GPU. For example, i = 1 gives "Vela X1\t7411\tvx\tgfx121": the
// device id is 74 followed by 10 + i, and the architecture is gfx12 followed by i. This is where
// the expected menu text further down comes from.
std::string gpu_output(int gpus)
{
    std::string output;
    for (int i = 1; i <= gpus; ++i)
        output += "Vela X" + std::to_string(i) + "\t74" + std::to_string(10 + i) + "\tvx\tgfx12" +
                  std::to_string(i) + "\n";
    return output;
}

std::vector<std::string> lines_of(const GpuList &list)
{
    MainMenuGpuLines lines{};
    main_menu_gpu_lines(&list, &lines);
    // Copies only the first count entries of the fixed lines array, so a whole menu compares with
    // one EXPECT_EQ.
    return std::vector<std::string>(lines.lines, lines.lines + lines.count);
}

TEST(DetectionCount, EveryPrintedLineCountsWhileFourAreKept)
{
    // stored stops at four while total keeps counting. In the last case, the blank lines,
    // including one made only of two tabs, add nothing to either number.
    const struct {
        const char *name;
        std::string output;
        int stored;
        int total;
    } cases[] = {
        {"none", "", 0, 0},
        {"one", gpu_output(1), 1, 1},
        {"four", gpu_output(4), 4, 4},
        {"five", gpu_output(5), 4, 5},
        {"eight", gpu_output(8), 4, 8},
        {"eight with blank lines between", "\n" + gpu_output(4) + "\n\t\t\n" + gpu_output(4), 4, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GpuList list = detect(c.output);
        EXPECT_EQ(list.count, c.stored);
        EXPECT_EQ(list.totalCount, c.total);
    }
}

TEST(DetectionCount, EachRunStartsFromZero)
{
    GpuList list{};
    // The stale 9 shows that a run resets totalCount rather than adding to it; otherwise the two
    // printed lines would give 11.
    list.totalCount = 9;
    detect_gpus_with_command(&list, "printf 'A\\t1\\ta\\tgfx1\\nB\\t2\\tb\\tgfx2\\n'");
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.totalCount, 2);
}

TEST(MainMenuGpuLines, ShowsTheTrueNumberAndSaysHowManyAreNotShown)
{
    // One GPU gets a single line with "Device:" and "GFX:" labels. More GPUs get a heading with
    // the total, indented rows for at most four, and past four a line with total minus four, e.g.
    // 8 − 4 = 4.
    const struct {
        const char *name;
        int gpus;
        std::vector<std::string> lines;
    } cases[] = {
        {"one GPU", 1, {"Vela X1 (Device: 0x7411, GFX: gfx121)"}},
        {"four fit",
         4,
         {"GPUs: 4 detected", "  GPU 1: Vela X1 (0x7411, gfx121)",
          "  GPU 2: Vela X2 (0x7412, gfx122)", "  GPU 3: Vela X3 (0x7413, gfx123)",
          "  GPU 4: Vela X4 (0x7414, gfx124)"}},
        {"five",
         5,
         {"GPUs: 5 detected", "  GPU 1: Vela X1 (0x7411, gfx121)",
          "  GPU 2: Vela X2 (0x7412, gfx122)", "  GPU 3: Vela X3 (0x7413, gfx123)",
          "  GPU 4: Vela X4 (0x7414, gfx124)", "  ... and 1 more not shown"}},
        {"eight",
         8,
         {"GPUs: 8 detected", "  GPU 1: Vela X1 (0x7411, gfx121)",
          "  GPU 2: Vela X2 (0x7412, gfx122)", "  GPU 3: Vela X3 (0x7413, gfx123)",
          "  GPU 4: Vela X4 (0x7414, gfx124)", "  ... and 4 more not shown"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = lines_of(detect(gpu_output(c.gpus)));
        EXPECT_EQ(lines, c.lines);
        // The lines stand from row 4 and never reach the first item row.
        EXPECT_LE(MAIN_MENU_GPU_ROW + static_cast<int>(lines.size()), MAIN_MENU_ITEM_ROW);
    }
}

TEST(MainMenuGpuLines, ARecordWithoutATotalStillShowsItsEntries)
{
    // A list filled by hand (count only) reads as exactly that many GPUs.
    GpuList list = detect(gpu_output(2));
    // A zero total is expected to fall back to count, so the heading still says 2 and the lines
    // are the heading plus two rows.
    list.totalCount = 0;
    std::vector<std::string> lines = lines_of(list);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "GPUs: 2 detected");
}

} // namespace
