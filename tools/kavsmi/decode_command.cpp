// Each record is decoded twice on purpose: once for the object that is
// printed and once through decode_afid, so the id shown is exactly what a
// program calling the library's id entry point gets.
#include "decode_command.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "kavsmi/error_catalog.h"
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"
#include "output.h"
#include "tool_status.h"

namespace kavsmi_tool
{
namespace
{

constexpr const char *kCommand = "decode";
constexpr size_t kMaxRegisters = 16;

struct Record {
    uint64_t registers[kMaxRegisters] = {};
    size_t count = 0;
};

struct Header {
    uint32_t flags = 0;
    uint16_t aux = 0;
    uint16_t kind = 0;
};

struct JsonDeleter {
    void operator()(json_value_t *value) const { json_free(value); }
};
using JsonObject = std::unique_ptr<json_value_t, JsonDeleter>;

std::string serialize(const json_value_t *object)
{
    std::string text(256, '\0');
    size_t needed = json_serialize(object, text.data(), text.size());
    if (needed >= text.size()) {
        text.assign(needed + 1, '\0');
        needed = json_serialize(object, text.data(), text.size());
    }
    text.resize(needed);
    return text;
}

const error_catalog_entry_t *catalog_row(int id)
{
    if (id < 1 || id > ERROR_CATALOG_ROWS)
        return nullptr;
    return &error_catalog[id - 1];
}

// `where` names the record's origin in messages ("" for the command line).
int read_record(const std::vector<std::string> &texts, const Header &header, const char *where,
                Record &record)
{
    std::string problem = check_register_count(header.kind, texts.size());
    if (!problem.empty())
        return fail(kExitUsage, kCommand, "%s%s", where, problem.c_str());
    record.count = texts.size();
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!parse_hex(texts[i], 64, record.registers[i]))
            return fail(kExitUsage, kCommand,
                        "%sregister %zu, '%s', is not a hexadecimal number of at most 16 digits",
                        where, i, texts[i].c_str());
    }
    return kExitDone;
}

int print_record(const Record &record, const Header &header, const DecodeOptions &options,
                 const char *where, FILE *output)
{
    JsonObject object(
        decode_error_info(record.registers, record.count, header.flags, header.aux, header.kind));
    if (!object)
        return fail(kExitRejected, kCommand, "%sthe registers do not decode as a kind %u record",
                    where, header.kind);
    int id = decode_afid(record.registers, record.count, header.flags, header.aux, header.kind);
    if (options.id_only) {
        std::fprintf(output, "%d\n", id);
    } else if (options.json) {
        std::fprintf(output, "{\"record\":%s,\"id\":%d}\n", serialize(object.get()).c_str(), id);
    } else {
        std::fprintf(output, "%s\n", serialize(object.get()).c_str());
        const error_catalog_entry_t *row = catalog_row(id);
        if (row != nullptr)
            std::fprintf(output, "id %d: %s / %s / %s\n", id, row->category, row->type,
                         row->severity);
        else
            std::fprintf(output, "id %d: the record names no catalogued error\n", id);
    }
    return kExitDone;
}

int read_header(const DecodeOptions &options, Header &header)
{
    uint64_t value = 0;
    if (!parse_hex(options.flags, 32, value))
        return fail(kExitUsage, kCommand, "--flags '%s' is not a hexadecimal 32-bit number",
                    options.flags.c_str());
    header.flags = static_cast<uint32_t>(value);
    if (!parse_hex(options.aux, 16, value))
        return fail(kExitUsage, kCommand, "--aux '%s' is not a hexadecimal 16-bit number",
                    options.aux.c_str());
    header.aux = static_cast<uint16_t>(value);
    if (!parse_hex(options.kind, 16, value) ||
        (value != RAS_RECORD_KIND_BANK && value != RAS_RECORD_KIND_BOOT))
        return fail(kExitUsage, kCommand,
                    "--kind '%s' is not a record kind: use 1 (register bank) or 9 (boot record)",
                    options.kind.c_str());
    header.kind = static_cast<uint16_t>(value);
    return kExitDone;
}

bool read_line(FILE *input, std::string &line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(input)) != EOF) {
        if (c == '\n')
            return true;
        line += static_cast<char>(c);
    }
    return !line.empty();
}

} // namespace

bool parse_hex(const std::string &text, unsigned bits, uint64_t &value)
{
    size_t start = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    size_t digits = text.size() - start;
    if (digits == 0 || digits > 16)
        return false;
    uint64_t result = 0;
    for (size_t i = start; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isxdigit(c))
            return false;
        unsigned digit = std::isdigit(c) ? c - '0' : (std::tolower(c) - 'a' + 10);
        result = (result << 4) | digit;
    }
    if (bits < 64 && (result >> bits) != 0)
        return false;
    value = result;
    return true;
}

std::vector<std::string> split_record_line(const std::string &line)
{
    std::vector<std::string> texts;
    std::string current;
    for (char c : line) {
        if (c == '#')
            break;
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty())
                texts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        texts.push_back(current);
    return texts;
}

std::string check_register_count(uint16_t kind, size_t count)
{
    if (kind == RAS_RECORD_KIND_BANK && count != 4 && count != 16)
        return "a register bank takes 16 register values (or STATUS, ADDR, IPID and SYND alone), "
               "got " +
               std::to_string(count);
    if (kind == RAS_RECORD_KIND_BOOT && (count < 1 || count > kMaxRegisters))
        return "a boot record takes 1 to 16 words, got " + std::to_string(count);
    return "";
}

int run_decode(const DecodeOptions &options, FILE *input, FILE *output)
{
    Header header;
    if (int status = read_header(options, header); status != kExitDone)
        return status;
    if (!options.registers.empty()) {
        Record record;
        if (int status = read_record(options.registers, header, "", record); status != kExitDone)
            return status;
        return print_record(record, header, options, "", output);
    }

    // One record per line; the first bad line ends the run, so a result is
    // never silently missing from the middle of the output.
    std::string line;
    unsigned line_number = 0;
    unsigned records = 0;
    while (read_line(input, line)) {
        ++line_number;
        std::vector<std::string> texts = split_record_line(line);
        if (texts.empty())
            continue;
        std::string where = "line " + std::to_string(line_number) + ": ";
        Record record;
        if (int status = read_record(texts, header, where.c_str(), record); status != kExitDone)
            return status;
        if (int status = print_record(record, header, options, where.c_str(), output);
            status != kExitDone)
            return status;
        ++records;
    }
    if (std::ferror(input))
        return fail(kExitFailed, kCommand, "reading standard input failed: %s",
                    std::strerror(errno));
    if (records == 0)
        return fail(kExitUsage, kCommand,
                    "no register values: give them as arguments or one record per input line");
    return kExitDone;
}

} // namespace kavsmi_tool
