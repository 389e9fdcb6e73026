// kavsmi decode as a process: known register sets give fixed records and ids
// in text and JSON, standard input gives one result per record and each one
// as soon as it is decoded, and wrong input ends with one line naming the
// fault and status 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "schema_check.h"
#include "tool_process.h"

namespace
{

using tool_test::lines_of;
using tool_test::run_tool;

// The records and ids are written out here, not asked of the library, so a
// fault the tool and the library share still shows.
struct KnownRecord {
    // Printed with each failed expectation.
    const char *name;
    std::vector<std::string> arguments; // after "decode"
    // The exact text line expected for the record; the --json output embeds the same text under
    // "record".
    const char *record;                 // the record line
    // The second text line, printed after the record line.
    const char *id_line;
    // The catalog id; --id prints only this, and --json adds it as "id".
    int id;
};

// Built once on first call and kept for the whole run. ReadsOneRecordPerInputLine indexes it, so
// rows 0 and 2 must keep their place.
const std::vector<KnownRecord> &known_records()
{
    static const std::vector<KnownRecord> records = {
        {"HBM read CRC, fatal (a full dump: STATUS at 1, ADDR at 2, IPID at 5, SYND at 6)",
         {"0", "0xA080000000050000", "0x1234", "0", "0", "0xC400150001", "0x55", "0", "0", "0", "0",
          "0", "0", "0", "0", "0"},
         R"({"bank":"ordo","error_location":{"oam":"0","kest":"1","instance":"ordo1"},)"
         R"("severity":"Fatal","scrub":"0","poison":"0","deferred":"0","err_ext":"5",)"
         R"("error_category":"HBM Errors","error_type":"RdCrcErr","address":"0x1234",)"
         R"("syndrome":"0x55"})",
         "id 21: HBM Errors / End-to-end CRC / Fatal",
         21},
        {"bad-page threshold from the record flags",
         {"--flags", "8", "0", "0x8000000000050000", "0", "0", "0", "0xD200270010", "0", "0", "0",
          "0", "0", "0", "0", "0", "0", "0"},
         R"({"bank":"pcs_telvo","error_location":{"oam":"1","kest":"0","instance":"telvo0"},)"
         R"("severity":"Fatal","scrub":"0","poison":"0","deferred":"0","err_ext":"5",)"
         R"("error_category":"HBM Errors","error_type":"Bad Page Retirement Threshold",)"
         R"("address":"0x0","syndrome":"0x0"})",
         "id 19: HBM Errors / Bad Page Retirement Threshold / Fatal",
         19},
        {"chip link, fatal, four values",
         {"8200000000020000", "0", "d200270010", "0"},
         R"({"bank":"pcs_telvo","error_location":{"oam":"1","kest":"0","instance":"telvo0"},)"
         R"("severity":"Fatal","scrub":"0","poison":"0","deferred":"0","err_ext":"2",)"
         R"("error_category":"Off-Package Link Errors","error_type":"LinkDown",)"
         R"("address":"0x0","syndrome":"0x0"})",
         "id 18: Off-Package Link Errors / TELVO / Fatal",
         18},
        {"boot record, HBM training",
         {"--kind", "9", "0x0000000400000104", "0x01"},
         R"({"record":"boot","flags":"0x0","aux":"0","msg0":{"error_type":"HBM Training",)"
         R"("stage":"1","detail":"0x0"},"msg1":{"error_type":"FW Load","stage":"0",)"
         R"("detail":"0x0"}})",
         "id 4: Boot-Time Errors / HBM Training / Fail-to-init",
         4},
    };
    return records;
}

// The output flag goes right after "decode" and before the record's own arguments, such as --flags
// or --kind and the values.
std::vector<std::string> arguments_for(const KnownRecord &record, const char *output_flag)
{
    std::vector<std::string> arguments = {"decode"};
    if (output_flag != nullptr)
        arguments.push_back(output_flag);
    arguments.insert(arguments.end(), record.arguments.begin(), record.arguments.end());
    return arguments;
}

TEST(DecodeTool, PrintsTheRecordAndItsCatalogId)
{
    // Each known record is decoded three times, as text, JSON and --id, each in a separate
    // process.
    for (const KnownRecord &record : known_records()) {
        tool_test::Result text = run_tool(arguments_for(record, nullptr));
        ASSERT_EQ(text.status, 0) << record.name << ": " << text.err;
        EXPECT_EQ(text.out, std::string(record.record) + "\n" + record.id_line + "\n")
            << record.name;

        tool_test::Result json = run_tool(arguments_for(record, "--json"));
        ASSERT_EQ(json.status, 0) << record.name << ": " << json.err;
        // The JSON is compared as exact text, so key order and spacing matter. It is then checked
        // against the schema file, where an empty answer means it passed.
        EXPECT_EQ(json.out, R"({"schema":1,"record":)" + std::string(record.record) +
                                ",\"id\":" + std::to_string(record.id) + "}\n")
            << record.name;
        EXPECT_EQ(tool_test::schema_problem(json.out, "kavsmi-decode.schema.json"), "")
            << record.name;

        tool_test::Result id = run_tool(arguments_for(record, "--id"));
        EXPECT_EQ(id.status, 0) << record.name;
        EXPECT_EQ(id.out, std::to_string(record.id) + "\n") << record.name;
    }
}

TEST(DecodeTool, ReadsOneRecordPerInputLine)
{
    // Comment lines and blank lines must give no output; only the three record lines below are
    // answered.
    std::string input = "# a dump, four values with commas and no 0x, a boot record\n";
    // Writes record 0 (id 21) as sixteen space-separated values, with a trailing space before the
    // line end.
    for (const std::string &value : known_records()[0].arguments)
        input += value + " ";
    // Four values with commas, no 0x prefix, a trailing comment and a CRLF line end; this decodes
    // like record 2, id 18.
    input += "\n\n8200000000020000,0,D200270010,0   # trailing comment\r\n";
    // The same values with upper-case 0X, tab, form feed and vertical tab between them, and a
    // comment with no space before it; again id 18.
    input += "0X8200000000020000\t0x0\f0Xd200270010\v0#comment right after a value\n";

    tool_test::Result ids = run_tool({"decode", "--id"}, input);
    EXPECT_EQ(ids.status, 0) << ids.err;
    EXPECT_EQ(ids.out, "21\n18\n18\n");

    tool_test::Result json = run_tool({"decode", "--json"}, input);
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 3u);
    // The third output line must hold the same record as known_records()[2].
    EXPECT_EQ(nlohmann::json::parse(lines[2])["record"],
              nlohmann::json::parse(known_records()[2].record));
    EXPECT_EQ(tool_test::schema_problem(json.out, "kavsmi-decode.schema.json"), "");

    // A boot record per line, the last line without its line end.
    tool_test::Result boot = run_tool({"decode", "--kind", "9", "--id"}, "400000104 1\n1");
    EXPECT_EQ(boot.status, 0) << boot.err;
    EXPECT_EQ(lines_of(boot.out).front(), "4");
    EXPECT_EQ(lines_of(boot.out).size(), 2u);
}

// The way `journalctl -f | kavsmi decode --json | ...` runs: the input stays
// open, and each result must come out before the next record arrives.
TEST(DecodeTool, AnswersEachRecordOfAStreamBeforeTheNextArrives)
{
    // With "--flags=0" each record prints a record line and an id line, hence 2 lines per record;
    // the other flags print 1.
    for (const char *flag : {"--json", "--id", "--flags=0"}) {
        tool_test::ToolProcess tool;
        // Standard input stays open, so the tool never sees end of input while records are fed.
        tool.keep_input_open();
        ASSERT_TRUE(tool.start({"decode", flag}));
        const std::string line = "8200000000020000 0 d200270010 0\n";
        size_t lines_per_record = std::string(flag) == "--flags=0" ? 2 : 1;
        for (size_t record = 1; record <= 3; ++record) {
            tool.feed(line);
            // Waits for the running total, for example 6 lines after the third record under
            // --flags=0. A tool that buffers its output until end of input fails here.
            ASSERT_TRUE(tool.wait_for_output_lines(record * lines_per_record))
                << flag << ": record " << record << " was not answered while the input was open; "
                << tool.output_so_far();
        }
        tool_test::Result result = tool.finish();
        EXPECT_EQ(result.status, 0) << flag << ": " << result.err;
        EXPECT_EQ(lines_of(result.out).size(), 3 * lines_per_record) << flag;
    }
}

TEST(DecodeTool, EveryCommandHasHelp)
{
    // Each command's --help must exit 0 and describe the exit statuses.
    for (const char *command : {"decode", "telemetry", "carveout", "energy"}) {
        tool_test::Result result = run_tool({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Exit status:"), std::string::npos) << command;
    }
    // Running with no arguments is a usage error, status 2, and the message must point to --help.
    tool_test::Result none = run_tool({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--help"), std::string::npos) << none.err;
}

} // namespace
