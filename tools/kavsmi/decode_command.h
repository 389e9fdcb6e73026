// kavsmi decode: error-record registers in, the decoded record and its catalog id out.
#ifndef KAVSMI_TOOL_DECODE_COMMAND_H
#define KAVSMI_TOOL_DECODE_COMMAND_H

#include <cstdint>
#include <cstdio>
#include <string>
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

// Reads a hexadecimal number, "0x" optional, that fits in `bits` bits.
bool parse_hex(const std::string &text, unsigned bits, uint64_t &value);

// Splits one input line into register texts: blanks or commas separate them,
// and a '#' starts a comment that runs to the end of the line.
std::vector<std::string> split_record_line(const std::string &line);

// The register count a record of `kind` may have: empty when it is fine,
// otherwise the sentence that says what is expected.
std::string check_register_count(uint16_t kind, size_t count);

int run_decode(const DecodeOptions &options, FILE *input, FILE *output);

} // namespace kavsmi_tool

#endif
