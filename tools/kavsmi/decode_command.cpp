// Every record is decoded once: the id comes from the decoded object through
// the library's own mapping, which is what decode_afid does inside, so the id
// shown is the one a program calling decode_afid gets. Input lines are split
// where they lie in the read buffer; nothing is copied per register.
#include "decode_command.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>

#include "kavsmi/error_catalog.h"
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"
#include "line_reader.h"
#include "number_text.h"
#include "output.h"
#include "shown_text.h"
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

// Kept across records so a run of records reuses one buffer.
void serialize(const json_value_t *object, std::string &text)
{
    if (text.size() < 256)
        text.resize(256);
    size_t needed = json_serialize(object, text.data(), text.size());
    if (needed >= text.size()) {
        text.resize(needed + 1);
        needed = json_serialize(object, text.data(), text.size());
    }
    text.resize(needed);
}

const error_catalog_entry_t *catalog_row(int id)
{
    if (id < 1 || id > ERROR_CATALOG_ROWS)
        return nullptr;
    return &error_catalog[id - 1];
}

// Where a record came from, for messages: "line 12: ", or "" for the command
// line. Only made when there is something to report.
std::string where(unsigned long long line_number)
{
    return line_number == 0 ? "" : "line " + std::to_string(line_number) + ": ";
}

// `line_number` is 0 for a record from the command line.
int read_record(const std::string_view *texts, size_t count, const Header &header,
                unsigned long long line_number, Record &record)
{
    std::string problem = check_register_count(header.kind, count);
    if (!problem.empty())
        return fail(kExitUsage, kCommand, "%s%s", where(line_number).c_str(), problem.c_str());
    record.count = count;
    for (size_t i = 0; i < count; ++i) {
        if (!parse_hex(texts[i], 64, record.registers[i]))
            return fail(kExitUsage, kCommand,
                        "%sregister %zu, '%s', is not a hexadecimal number of at most 16 digits",
                        where(line_number).c_str(), i, shown(texts[i]).c_str());
    }
    return kExitDone;
}

struct Printer {
    const DecodeOptions &options;
    const Header &header;
    FILE *output;
    std::string text; // the serialized record, reused

    int print(const Record &record, unsigned long long line_number)
    {
        JsonObject object(decode_error_info(record.registers, record.count, header.flags,
                                            header.aux, header.kind));
        if (!object)
            return fail(kExitRejected, kCommand,
                        "%sthe registers do not decode as a kind %u record",
                        where(line_number).c_str(), header.kind);
        int id = decode_error_info_afid(object.get());
        if (options.id_only) {
            // The one output of the fast path: no format string to interpret.
            char digits[16];
            char *end = std::to_chars(digits, digits + sizeof digits - 1, id).ptr;
            *end++ = '\n';
            fwrite_unlocked(digits, 1, static_cast<size_t>(end - digits), output);
            return kExitDone;
        }
        serialize(object.get(), text);
        if (options.json) {
            std::fprintf(output, "{\"schema\":%d,\"record\":%s,\"id\":%d}\n", kJsonSchemaVersion,
                         text.c_str(), id);
            return kExitDone;
        }
        std::fprintf(output, "%s\n", text.c_str());
        const error_catalog_entry_t *row = catalog_row(id);
        if (row != nullptr)
            std::fprintf(output, "id %d: %s / %s / %s\n", id, row->category, row->type,
                         row->severity);
        else
            std::fprintf(output, "id %d: the record names no catalogued error\n", id);
        return kExitDone;
    }
};

int read_header(const DecodeOptions &options, Header &header)
{
    uint64_t value = 0;
    if (!parse_hex(options.flags, 32, value))
        return fail(kExitUsage, kCommand, "--flags '%s' is not a hexadecimal 32-bit number",
                    shown(options.flags).c_str());
    header.flags = static_cast<uint32_t>(value);
    if (!parse_hex(options.aux, 16, value))
        return fail(kExitUsage, kCommand, "--aux '%s' is not a hexadecimal 16-bit number",
                    shown(options.aux).c_str());
    header.aux = static_cast<uint16_t>(value);
    if (!parse_hex(options.kind, 16, value) ||
        (value != RAS_RECORD_KIND_BANK && value != RAS_RECORD_KIND_BOOT))
        return fail(kExitUsage, kCommand,
                    "--kind '%s' is not a record kind: use 1 (register bank) or 9 (boot record)",
                    shown(options.kind).c_str());
    header.kind = static_cast<uint16_t>(value);
    return kExitDone;
}

bool is_separator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// What a byte of a record line is to the one-pass reader: a hexadecimal digit
// (its value), a separator, the comment sign, or anything else.
constexpr unsigned char kSeparator = 16, kComment = 17, kOther = 18;
struct ByteClasses {
    unsigned char of[256];
    constexpr ByteClasses() : of()
    {
        for (unsigned i = 0; i < 256; ++i)
            of[i] = kOther;
        for (unsigned i = 0; i < 10; ++i)
            of['0' + i] = static_cast<unsigned char>(i);
        for (unsigned i = 0; i < 6; ++i) {
            of['a' + i] = static_cast<unsigned char>(10 + i);
            of['A' + i] = static_cast<unsigned char>(10 + i);
        }
        for (unsigned char c : {',', ' ', '\t', '\r', '\v', '\f', '\n'})
            of[c] = kSeparator;
        of[static_cast<unsigned char>('#')] = kComment;
    }
};
constexpr ByteClasses kByteClasses;

// The common case in one pass over the line: every register a hexadecimal
// number that fits. Gives the count when it is so; 0 when the line is empty
// or holds anything else, which the caller then reads again the slow way to
// say exactly what is wrong.
size_t read_register_line(std::string_view line, uint64_t *values, size_t capacity, bool &clean)
{
    const unsigned char *at = reinterpret_cast<const unsigned char *>(line.data());
    const unsigned char *end = at + line.size();
    size_t count = 0;
    clean = false;
    while (at < end) {
        unsigned char kind = kByteClasses.of[*at];
        if (kind == kSeparator) {
            ++at;
            continue;
        }
        if (kind == kComment)
            break;
        if (count == capacity)
            return 0;
        if (end - at > 2 && at[0] == '0' && (at[1] == 'x' || at[1] == 'X'))
            at += 2;
        const unsigned char *digits_start = at;
        uint64_t value = 0;
        unsigned char digit;
        while (at < end && (digit = kByteClasses.of[*at]) < 16) {
            value = (value << 4) | digit;
            ++at;
        }
        size_t digits = static_cast<size_t>(at - digits_start);
        if (digits == 0 || digits > 16 || (at < end && kByteClasses.of[*at] == kOther))
            return 0;
        values[count++] = value;
    }
    clean = true;
    return count;
}

// One record per line; the first bad line ends the run, so a result is
// never silently missing from the middle of the output.
int decode_lines(Printer &printer, const Header &header, int input_fd)
{
    auto reader = std::make_unique<LineReader>();
    start_reading(*reader, input_fd, printer.output);
    unsigned long long records = 0;
    std::string_view texts[kMaxRegisters];
    for (;;) {
        std::string_view line;
        LineResult result = next_line(*reader, line);
        if (result == LineResult::end)
            break;
        if (result == LineResult::too_long)
            return fail(kExitUsage, kCommand,
                        "line %llu is longer than %zu bytes; a record line holds at most 16 "
                        "register values",
                        reader->line_number, kMaxLineBytes);
        if (result == LineResult::read_failed && errno == EISDIR)
            return fail(kExitUsage, kCommand,
                        "standard input is a directory; give the records in a file or a pipe");
        if (result == LineResult::read_failed)
            return fail(kExitFailed, kCommand, "reading standard input failed: %s",
                        std::strerror(errno));
        if (result == LineResult::flush_failed)
            return fail(kExitFailed, "output", "writing the results failed");
        Record record;
        bool clean = false;
        record.count = read_register_line(line, record.registers, kMaxRegisters, clean);
        if (clean && record.count == 0)
            continue;
        if (!clean || !check_register_count(header.kind, record.count).empty()) {
            size_t count = split_record_line(line, texts, kMaxRegisters);
            if (count == 0)
                continue;
            if (int status = read_record(texts, count, header, reader->line_number, record);
                status != kExitDone)
                return status;
        }
        if (int status = printer.print(record, reader->line_number); status != kExitDone)
            return status;
        ++records;
    }
    if (records == 0)
        return fail(kExitUsage, kCommand,
                    "no register values: give them as arguments or one record per input line");
    return kExitDone;
}

} // namespace

size_t split_record_line(std::string_view line, std::string_view *texts, size_t capacity)
{
    size_t count = 0;
    size_t i = 0;
    while (i < line.size() && line[i] != '#') {
        if (is_separator(line[i])) {
            ++i;
            continue;
        }
        size_t begin = i;
        while (i < line.size() && line[i] != '#' && !is_separator(line[i]))
            ++i;
        if (count < capacity)
            texts[count] = line.substr(begin, i - begin);
        ++count;
    }
    return count;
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

int run_decode(const DecodeOptions &options, int input_fd, FILE *output)
{
    Header header;
    if (int status = read_header(options, header); status != kExitDone)
        return status;
    Printer printer{options, header, output, {}};
    if (options.registers.empty())
        return decode_lines(printer, header, input_fd);

    std::vector<std::string_view> texts(options.registers.begin(), options.registers.end());
    Record record;
    if (int status = read_record(texts.data(), texts.size(), header, 0, record);
        status != kExitDone)
        return status;
    return printer.print(record, 0);
}

} // namespace kavsmi_tool
