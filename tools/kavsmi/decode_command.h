// kavsmi decode: error-record registers in, the decoded record and its catalog id out.
#ifndef KAVSMI_TOOL_DECODE_COMMAND_H
#define KAVSMI_TOOL_DECODE_COMMAND_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kavsmi_tool
{

struct DecodeOptions {
    std::vector<std::string> registers; // one record; empty: one record per line of the input
    std::string flags = "0";            // hexadecimal, like every number of this command
    std::string aux = "0";
    std::string kind = "1"; // 1 a register bank, 9 a boot-time record
    bool id_only = false;   // --id
    bool json = false;      // --json
};

// Splits one input line in place into register texts: blanks or commas
// separate them, and a '#' starts a comment that runs to the end of the line.
// Stores at most `capacity` of them in `texts`; returns how many the line holds.
size_t split_record_line(std::string_view line, std::string_view *texts, size_t capacity);

// The register count a record of `kind` may have: empty when it is fine,
// otherwise the sentence that says what is expected.
std::string check_register_count(uint16_t kind, size_t count);

// Reads the records from `input_fd` when the options hold none.
int run_decode(const DecodeOptions &options, int input_fd, FILE *output);

} // namespace kavsmi_tool

#endif
