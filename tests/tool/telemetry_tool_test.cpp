// kavsmi telemetry as a process, on snapshot files written by the tests'
// snapshot builder: every category in a table and in JSON, a chosen
// category, and rejected snapshots that end with the parser's reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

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

    const nlohmann::json &links = categories[0];
    EXPECT_EQ(links["category"], 0);
    EXPECT_EQ(links["attribute"], 0x21);
    EXPECT_EQ(links["header_value"], 0xABCD);
    EXPECT_EQ(links["timestamp_seconds"], 1234);
    EXPECT_EQ(links["timestamp_nanoseconds"], 567000000);
    ASSERT_EQ(links["instances"].size(), 2u);
    EXPECT_EQ(links["instances"][1]["name"], "dlox5");
    EXPECT_EQ(links["instances"][1]["number"], 5);
    // Values are marked (instance << 16) | item by the builder; ids 0x1000 + item.
    EXPECT_EQ(links["instances"][1]["items"],
              nlohmann::json::parse(R"([{"id":4096,"value":131072},{"id":4097,"value":131073}])"));

    const nlohmann::json &ports = categories[1];
    EXPECT_EQ(ports["category"], 3);
    std::vector<std::string> names;
    for (const nlohmann::json &instance : ports["instances"])
        names.push_back(instance["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"netport0", "netport1", "netport2", "netport3"}));
    EXPECT_EQ(ports["instances"][3]["items"][2]["value"], (4u << 16) | 2u);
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
