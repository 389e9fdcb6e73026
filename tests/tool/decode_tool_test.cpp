// kavsmi decode as a process: known register sets give the library's record
// and id in text and JSON, standard input gives one result per record, and
// wrong input ends with one line naming the fault and status 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"
#include "ras_records.h"
#include "tool_process.h"

namespace
{

using namespace ras_test;
using tool_test::lines_of;
using tool_test::run_tool;

struct JsonDeleter {
    void operator()(json_value_t *value) const { json_free(value); }
};

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

struct KnownRecord {
    const char *name;
    std::vector<uint64_t> registers;
    std::string flags;
    std::string kind;
    int id;
};

// Full 16-value dumps (STATUS at 1, ADDR at 2, IPID at 5, SYND at 6), a
// four-value record and a boot record.
const std::vector<KnownRecord> &known_records()
{
    static const std::vector<KnownRecord> records = {
        {"HBM read CRC, fatal",
         {0, valid | uc | tcc | ext(5), 0x1234, 0, 0, ordo1, 0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "0",
         "1",
         21},
        {"bad-page threshold",
         {0, valid | ext(5), 0, 0, 0, telvo0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "8",
         "1",
         19},
        {"chip link, fatal, four values", {valid | pcc | ext(2), 0, telvo0, 0}, "0", "1", 18},
        {"boot record, HBM training", {0x0000000400000104ull, 0x01}, "0", "9", 4},
    };
    return records;
}

std::vector<std::string> arguments_for(const KnownRecord &record, const char *output_flag)
{
    std::vector<std::string> arguments = {"decode", "--flags", record.flags, "--kind", record.kind};
    if (output_flag != nullptr)
        arguments.push_back(output_flag);
    for (uint64_t value : record.registers)
        arguments.push_back(hex(value));
    return arguments;
}

// What the library itself makes of the record, as compact JSON.
nlohmann::json library_record(const KnownRecord &record)
{
    std::unique_ptr<json_value_t, JsonDeleter> object(
        decode_error_info(record.registers.data(), record.registers.size(),
                          static_cast<uint32_t>(std::stoul(record.flags, nullptr, 16)), 0,
                          static_cast<uint16_t>(std::stoul(record.kind, nullptr, 16))));
    char text[2048];
    json_serialize(object.get(), text, sizeof text);
    return nlohmann::json::parse(text);
}

TEST(DecodeTool, PrintsTheRecordAndItsCatalogId)
{
    for (const KnownRecord &record : known_records()) {
        tool_test::Result text = run_tool(arguments_for(record, nullptr));
        ASSERT_EQ(text.status, 0) << record.name << ": " << text.err;
        std::vector<std::string> lines = lines_of(text.out);
        ASSERT_EQ(lines.size(), 2u) << record.name << ": " << text.out;
        EXPECT_EQ(nlohmann::json::parse(lines[0]), library_record(record)) << record.name;
        EXPECT_EQ(lines[1].rfind("id " + std::to_string(record.id) + ": ", 0), 0u)
            << record.name << ": " << lines[1];

        tool_test::Result json = run_tool(arguments_for(record, "--json"));
        ASSERT_EQ(json.status, 0) << record.name << ": " << json.err;
        nlohmann::json parsed = nlohmann::json::parse(json.out);
        EXPECT_EQ(parsed["id"], record.id) << record.name;
        EXPECT_EQ(parsed["record"], library_record(record)) << record.name;

        tool_test::Result id = run_tool(arguments_for(record, "--id"));
        EXPECT_EQ(id.status, 0) << record.name;
        EXPECT_EQ(id.out, std::to_string(record.id) + "\n") << record.name;
    }
}

TEST(DecodeTool, ReadsOneRecordPerInputLine)
{
    const KnownRecord &dump = known_records()[0];
    std::string input = "# a dump, then the same registers with commas and no 0x\n";
    for (uint64_t value : dump.registers)
        input += hex(value) + " ";
    input += "\n\n";
    for (size_t i = 0; i < dump.registers.size(); ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "%" PRIX64 "%s", dump.registers[i],
                      i + 1 < dump.registers.size() ? "," : "");
        input += text;
    }
    input += "   # trailing comment\n";

    tool_test::Result ids = run_tool({"decode", "--id"}, input);
    EXPECT_EQ(ids.status, 0) << ids.err;
    EXPECT_EQ(ids.out, "21\n21\n");

    tool_test::Result json = run_tool({"decode", "--json"}, input);
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &line : lines)
        EXPECT_EQ(nlohmann::json::parse(line)["record"], library_record(dump));
}

struct BadInput {
    const char *name;
    std::vector<std::string> arguments;
    std::string input;
    std::string message; // part of the one error line
};

TEST(DecodeTool, WrongInputNamesTheFaultAndExitsWithStatus2)
{
    const BadInput cases[] = {
        {"three values", {"decode", "1", "2", "3"}, "", "takes 16 register values"},
        {"seventeen values",
         {"decode", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f", "10",
          "11"},
         "",
         "got 17"},
        {"not hexadecimal", {"decode", "1", "2", "0x3g", "4"}, "", "register 2, '0x3g', is not"},
        {"seventeen digits", {"decode", "1", "2", "3", "12345678901234567"}, "", "register 3"},
        {"negative", {"decode", "1", "-2", "3", "4"}, "", "register 1"},
        {"flags too wide", {"decode", "--flags", "100000000", "1", "2", "3", "4"}, "", "--flags"},
        {"unknown kind", {"decode", "--kind", "2", "1", "2", "3", "4"}, "", "use 1"},
        {"boot record of 17 words",
         {"decode", "--kind", "9", "1", "2", "3", "4", "5", "6",  "7",
          "8",      "9",      "a", "b", "c", "d", "e", "f", "10", "11"},
         "",
         "1 to 16 words"},
        {"bad line in the input", {"decode", "--id"}, "1 2 3 4\n1 2 3\n", "line 2: "},
        {"nothing to decode", {"decode"}, "\n# only a comment\n", "no register values"},
        {"--id with --json", {"decode", "--id", "--json", "1", "2", "3", "4"}, "", "excludes"},
    };
    for (const BadInput &c : cases) {
        tool_test::Result result = run_tool(c.arguments, c.input);
        EXPECT_EQ(result.status, 2) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
        EXPECT_FALSE(result.err.empty()) << c.name;
    }
    // The good line before the bad one was already answered.
    const uint64_t good[4] = {1, 2, 3, 4};
    EXPECT_EQ(run_tool({"decode", "--id"}, "1 2 3 4\n1 2 3\n").out,
              std::to_string(decode_afid(good, 4, 0, 0, 1)) + "\n");
}

TEST(DecodeTool, EveryCommandHasHelp)
{
    for (const char *command : {"decode", "telemetry", "carveout", "energy"}) {
        tool_test::Result result = run_tool({command, "--help"});
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.out.find("Exit status:"), std::string::npos) << command;
    }
    tool_test::Result none = run_tool({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--help"), std::string::npos) << none.err;
}

} // namespace
