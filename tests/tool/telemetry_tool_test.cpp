// kavsmi telemetry as a process, on snapshots written by the tests' snapshot
// builder: every category in a table and in JSON (checked against its schema,
// 64-bit values read back through jq), a chosen category, a snapshot through a
// pipe or a FIFO, and rejected snapshots that end with the parser's reason in
// one line.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "schema_check.h"
#include "scratch.h"
#include "snapshot_builder.h"
#include "tool_process.h"

namespace
{

using tool_test::run_tool;

class TelemetryTool : public ::testing::Test
{
protected:
    std::string write_snapshot(const snapshot::Shape &shape, const char *name = "snapshot.bin")
    {
        std::vector<unsigned char> bytes = snapshot::build(shape).bytes;
        std::string path = scratch_.path() + "/" + name;
        FILE *file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            EXPECT_EQ(std::fclose(file), 0);
        }
        return path;
    }

    // Categories 0 (two links) and 3 (a port category: two ports of two
    // sub-indices each share one index); the others are absent.
    static snapshot::Shape two_categories()
    {
        snapshot::Shape shape;
        for (auto &category : shape.categories)
            category.present = false;
        shape.categories[0] = snapshot::category_with(2, {{4, 0}, {5, 0}});
        shape.categories[0].timestamp_ms = 1234567;
        shape.categories[0].desc_attr = 0x21;
        shape.categories[0].header_value = 0xABCD;
        shape.categories[3] = snapshot::category_with(3, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        return shape;
    }

    scratch::Folder scratch_{"kavsmi-telemetry-tool"};
};

TEST_F(TelemetryTool, PrintsEveryCategoryTheSnapshotHoldsAsJson)
{
    tool_test::Result result = run_tool({"telemetry", write_snapshot(two_categories()), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    nlohmann::json parsed = nlohmann::json::parse(result.out);
    const nlohmann::json &categories = parsed["categories"];
    ASSERT_EQ(categories.size(), 2u);

    EXPECT_EQ(parsed["schema"], 1);
    EXPECT_EQ(tool_test::schema_problem(result.out, "kavsmi-telemetry.schema.json"), "");

    const nlohmann::json &links = categories[0];
    EXPECT_EQ(links["category"], 0);
    EXPECT_EQ(links["attribute"], 0x21);
    EXPECT_EQ(links["header_value"], "0xabcd");
    EXPECT_EQ(links["timestamp_seconds"], "1234");
    EXPECT_EQ(links["timestamp_nanoseconds"], 567000000);
    ASSERT_EQ(links["instances"].size(), 2u);
    EXPECT_EQ(links["instances"][1]["name"], "dlox5");
    EXPECT_EQ(links["instances"][1]["number"], 5);
    // Values are marked (instance << 16) | item by the builder; ids 0x1000 + item.
    EXPECT_EQ(links["instances"][1]["items"],
              nlohmann::json::parse(
                  R"([{"id":"0x1000","value":"131072"},{"id":"0x1001","value":"131073"}])"));

    const nlohmann::json &ports = categories[1];
    EXPECT_EQ(ports["category"], 3);
    std::vector<std::string> names;
    for (const nlohmann::json &instance : ports["instances"])
        names.push_back(instance["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"netport0", "netport1", "netport2", "netport3"}));
    EXPECT_EQ(ports["instances"][3]["items"][2]["value"], "262146");
}

// Values beyond 2^53 come through a JSON reader that holds numbers as
// doubles (jq 1.6 does) digit for digit.
TEST_F(TelemetryTool, SixtyFourBitValuesSurviveAJsonReader)
{
    snapshot::Shape shape;
    for (auto &category : shape.categories)
        category.present = false;
    shape.categories[2] = snapshot::category_with(2, {{1, 0}});
    shape.categories[2].ids = {0xFFFFFFFFFFFFFFF1ull, 0x20000000000001ull};
    shape.categories[2].stream = {
        snapshot::data_tlv(1, 0, {18446744073709551601ull, 9007199254740993ull})};
    shape.categories[2].header_value = 0xFEDCBA9876543211ull;
    shape.categories[2].timestamp_ms = 18446744073709551615ull;
    tool_test::Result result = run_tool({"telemetry", write_snapshot(shape), "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(tool_test::schema_problem(result.out, "kavsmi-telemetry.schema.json"), "");
    const std::string items = ".categories[0].instances[0].items";
    EXPECT_EQ(tool_test::jq_text(result.out, items + "[0].value"), "18446744073709551601");
    EXPECT_EQ(tool_test::jq_text(result.out, items + "[1].value"), "9007199254740993");
    EXPECT_EQ(tool_test::jq_text(result.out, items + "[0].id"), "0xfffffffffffffff1");
    EXPECT_EQ(tool_test::jq_text(result.out, items + "[1].id"), "0x20000000000001");
    EXPECT_EQ(tool_test::jq_text(result.out, ".categories[0].header_value"), "0xfedcba9876543211");
    EXPECT_EQ(tool_test::jq_text(result.out, ".categories[0].timestamp_seconds"),
              "18446744073709551");
    EXPECT_EQ(tool_test::jq_text(result.out, ".categories[0].timestamp_nanoseconds"), "615000000");
}

// `ssh node cat snapshot | kavsmi telemetry -`, and a FIFO with a writer.
TEST_F(TelemetryTool, ReadsASnapshotThroughAPipeOrAFifo)
{
    std::vector<unsigned char> bytes = snapshot::build(two_categories()).bytes;
    std::string snapshot_text(bytes.begin(), bytes.end());
    std::string file = write_snapshot(two_categories());
    tool_test::Result from_file = run_tool({"telemetry", file});
    ASSERT_EQ(from_file.status, 0) << from_file.err;

    tool_test::Result piped = run_tool({"telemetry", "-"}, snapshot_text);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, from_file.out);

    // The writer is this process, holding the FIFO open for reading and
    // writing so the snapshot waits in the FIFO before the tool opens it. Once
    // the tool has taken every byte, the writer leaves and the tool sees the end.
    std::string fifo = scratch_.path() + "/snapshot.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << std::strerror(errno);
    ASSERT_LE(bytes.size(), 65536u) << "the snapshot must fit in the FIFO's buffer";
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    tool_test::ToolProcess tool;
    ASSERT_TRUE(tool.start({"telemetry", fifo, "--json"}));
    int waiting = 1;
    for (int tries = 0; tries < 2000 && waiting > 0; ++tries) {
        ASSERT_EQ(ioctl(writer, FIONREAD, &waiting), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(waiting, 0) << "the tool did not read the FIFO";
    ASSERT_EQ(close(writer), 0);
    tool_test::Result through_fifo = tool.finish();
    EXPECT_EQ(through_fifo.status, 0) << through_fifo.err;
    EXPECT_EQ(nlohmann::json::parse(through_fifo.out)["categories"].size(), 2u);
}

TEST_F(TelemetryTool, PrintsATableOfTheCategoriesAskedFor)
{
    std::string file = write_snapshot(two_categories());
    tool_test::Result result = run_tool({"telemetry", file, "--category", "3"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> lines = tool_test::lines_of(result.out);
    // A heading, a column line and one row per item of each of four instances.
    ASSERT_EQ(lines.size(), 2u + 4 * 3) << result.out;
    EXPECT_EQ(lines[0].rfind("category 3: 4 instances", 0), 0u) << lines[0];
    EXPECT_EQ(result.out.find("category 0"), std::string::npos);
    EXPECT_EQ(lines.back(), "  netport3     0x1002             262146");

    tool_test::Result both = run_tool({"telemetry", file, "--category", "3", "--category", "0"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_NE(both.out.find("category 0: 2 instances, timestamp 1234.567 s, attribute 0x21, "
                            "header value 0xabcd"),
              std::string::npos)
        << both.out;
}

struct Rejection {
    const char *name;
    void (*spoil)(snapshot::Shape &);
    std::vector<std::string> extra_arguments;
    std::string reason; // the parser's own line
};

TEST_F(TelemetryTool, ARejectedSnapshotPrintsTheParserReasonAndExits3)
{
    const Rejection cases[] = {
        {"wrong magic",
         [](snapshot::Shape &shape) { shape.magic = 0; },
         {},
         "telemetry_parse: invalid header TLV magic or tag"},
        {"bad description tag",
         [](snapshot::Shape &shape) { shape.categories[3].desc_tag = 9; },
         {},
         "telemetry_parse: category 3: invalid desc tag"},
        {"category asked for but absent",
         [](snapshot::Shape &) {},
         {"--category", "5"},
         "Firmware has not provided data for category 5"},
    };
    for (const Rejection &c : cases) {
        snapshot::Shape shape = two_categories();
        c.spoil(shape);
        std::vector<std::string> arguments = {"telemetry", write_snapshot(shape)};
        arguments.insert(arguments.end(), c.extra_arguments.begin(), c.extra_arguments.end());
        tool_test::Result result = run_tool(arguments);
        EXPECT_EQ(result.status, 3) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.name << ": " << result.err;
        EXPECT_EQ(tool_test::lines_of(result.err).size(), 1u) << c.name << ": " << result.err;
        EXPECT_TRUE(result.out.empty()) << c.name;
    }

    tool_test::Result missing = run_tool({"telemetry", scratch_.path() + "/none.bin"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;

    tool_test::Result range =
        run_tool({"telemetry", write_snapshot(two_categories()), "--category", "8"});
    EXPECT_EQ(range.status, 2) << range.err;
}

} // namespace
