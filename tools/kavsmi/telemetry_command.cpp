// The parser reports why it rejects a snapshot only through its message
// switch, so the tool turns the switch on for the parses whose failure it
// reports, catches the message into its own one line, and keeps the switch
// off while it merely looks for the categories a snapshot holds.
#include "telemetry_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <new>

#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"
#include "number_text.h"
#include "output.h"
#include "shown_text.h"
#include "stderr_capture.h"
#include "tool_status.h"

namespace kavsmi_tool
{
namespace
{

constexpr const char *kCommand = "telemetry";
// Far above any snapshot the unit publishes; keeps a wrong file from eating memory.
constexpr off_t kMaxSnapshotBytes = off_t{256} << 20;

// The output record of one category with the arrays the parser fills.
struct CategoryRecord {
    // `dataset` points into the two vectors, so the parser fills the records in place.
    zuror_dataset_t dataset{};
    std::vector<zuror_instance_t> instances;
    std::vector<zuror_item_t> items;

    // Instance k gets the slice of `items` that starts at k * ZUROR_MAX_INSTANCES... rather, at k
    // * ZUROR_MAX_ITEMS. All storage is sized once here, and every parse reuses it.
    CategoryRecord()
        : instances(ZUROR_MAX_INSTANCES), items(size_t{ZUROR_MAX_INSTANCES} * ZUROR_MAX_ITEMS)
    {
        for (size_t k = 0; k < instances.size(); ++k)
            instances[k].items = &items[k * ZUROR_MAX_ITEMS];
        dataset.instances = instances.data();
    }
};

// Why a snapshot could not be opened, by the errno of stat or open.
int report_open_failure(const std::string &name, int error)
{
    // Permission errors get their own exit status and a hint, and name errors count as usage.
    // Every other errno is a plain failure.
    if (error == EACCES || error == EPERM)
        return fail(kExitPermission, kCommand,
                    "cannot open %s: %s; run as root or make the file readable", name.c_str(),
                    std::strerror(error));
    if (error == ENOENT || error == ENOTDIR || error == ELOOP || error == ENAMETOOLONG)
        return fail(kExitUsage, kCommand, "cannot open %s: %s; check the file name", name.c_str(),
                    std::strerror(error));
    return fail(kExitFailed, kCommand, "cannot open %s: %s", name.c_str(), std::strerror(error));
}

// Opens `path` for reading. Only a regular file is opened as it is: anything
// else (a FIFO above all, whose open waits for a writer) is opened without
// waiting and then read with ordinary blocking reads, which end at once when
// no writer is there.
int open_snapshot(const std::string &path, const std::string &name, int &fd)
{
    // "-" is standard input, which read_snapshot never closes.
    if (path == "-") {
        fd = STDIN_FILENO;
        return kExitDone;
    }
    struct stat info;
    // stat follows symbolic links, so a link to a FIFO is treated as a FIFO.
    if (stat(path.c_str(), &info) != 0)
        return report_open_failure(name, errno);
    if (S_ISDIR(info.st_mode))
        return fail(kExitUsage, kCommand, "%s is a directory, not a snapshot file", name.c_str());
    bool regular = S_ISREG(info.st_mode);
    // O_NONBLOCK only for non-regular files, so opening a FIFO that has no writer returns at once
    // rather than waiting.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular ? 0 : O_NONBLOCK));
    if (fd < 0)
        return report_open_failure(name, errno);
    if (!regular) {
        int flags = fcntl(fd, F_GETFL);
        // Clearing O_NONBLOCK makes the reads wait for data from a writer that is present. On
        // failure the descriptor is closed and `fd` reset to -1, so the caller holds nothing.
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            int error = errno;
            close(fd);
            fd = -1;
            return fail(kExitFailed, kCommand, "cannot read %s: %s", name.c_str(),
                        std::strerror(error));
        }
    }
    return kExitDone;
}

// Reads to the end of `fd`, at most kMaxSnapshotBytes; files, FIFOs, pipes and
// standard input alike.
int read_all(int fd, const std::string &name, std::vector<unsigned char> &bytes)
{
    struct stat info;
    // fstat on the descriptor itself, because standard input was never given to stat.
    if (fstat(fd, &info) != 0)
        return fail(kExitFailed, kCommand, "cannot read %s: %s", name.c_str(),
                    std::strerror(errno));
    // A regular file's size is checked before any memory is taken for it.
    if (S_ISREG(info.st_mode) && info.st_size > kMaxSnapshotBytes)
        return fail(kExitUsage, kCommand, "%s is larger than 256 MiB: not a snapshot",
                    name.c_str());
    size_t done = 0;
    try {
        size_t expected = S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0;
        // One byte beyond a regular file's size, so its end-of-file read returns 0 without a
        // resize. Example: a 1 MiB file gets 1048577 bytes and a 1000-byte file gets the 64 KiB
        // floor.
        bytes.resize(std::max<size_t>(expected + 1, size_t{64} << 10));
        for (;;) {
            // Doubling is capped at the limit plus one byte, and filling that last byte is how an
            // oversize pipe is caught. Example: from 64 KiB the buffer doubles to 256 MiB, then
            // grows to 256 MiB + 1; once that is full, done exceeds the limit.
            if (done == bytes.size()) {
                if (done > static_cast<size_t>(kMaxSnapshotBytes))
                    return fail(kExitUsage, kCommand, "%s holds more than 256 MiB: not a snapshot",
                                name.c_str());
                bytes.resize(std::min(done * 2, static_cast<size_t>(kMaxSnapshotBytes) + 1));
            }
            ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
            // A read cut short by a signal is retried.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                int error = errno;
                // Reading a directory gives EISDIR, for example when standard input is redirected
                // from one; it was never given to stat.
                if (error == EISDIR)
                    return fail(kExitUsage, kCommand, "%s is a directory, not a snapshot file",
                                name.c_str());
                return fail(kExitFailed, kCommand, "reading %s failed: %s", name.c_str(),
                            std::strerror(error));
            }
            if (got == 0)
                break;
            done += static_cast<size_t>(got);
        }
    } catch (const std::bad_alloc &) {
        return fail(kExitFailed, kCommand,
                    "not enough memory to read %s (%zu MiB read so far); free some and try again",
                    name.c_str(), done >> 20);
    }
    bytes.resize(done);
    if (done > static_cast<size_t>(kMaxSnapshotBytes))
        return fail(kExitUsage, kCommand, "%s holds more than 256 MiB: not a snapshot",
                    name.c_str());
    // An empty input is a rejected snapshot, not a read failure. A FIFO whose writer is missing or
    // closes at once ends up here.
    if (done == 0)
        return fail(kExitRejected, kCommand,
                    "%s holds no data (a FIFO without a writer gives none); a snapshot starts "
                    "with a 24-byte header",
                    name.c_str());
    return kExitDone;
}

int read_snapshot(const std::string &path, const std::string &name,
                  std::vector<unsigned char> &bytes)
{
    int fd = -1;
    if (int status = open_snapshot(path, name, fd); status != kExitDone)
        return status;
    int status = read_all(fd, name, bytes);
    // A close failure is reported only when the read had succeeded, so an earlier error keeps its
    // own message.
    if (fd != STDIN_FILENO && close(fd) != 0 && status == kExitDone)
        return fail(kExitFailed, kCommand, "reading %s failed: %s", name.c_str(),
                    std::strerror(errno));
    return status;
}

// Entry i of the pointer array the parser takes is category i's dataset. The parser's messages are
// turned off for the call, and the switch's earlier value is put back.
int parse(const std::vector<unsigned char> &bytes, uint32_t mask, CategoryRecord *records)
{
    zuror_dataset_t *datasets[ZUROR_CATEGORY_COUNT];
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i)
        datasets[i] = &records[i].dataset;
    int saved = zuror_log_enabled;
    zuror_log_enabled = 0;
    int result = link_telemetry_parse(bytes.data(), bytes.size(), mask, datasets);
    zuror_log_enabled = saved;
    return result;
}

// The same parse with the parser's reason for a failure in `reason`.
int parse_explained(const std::vector<unsigned char> &bytes, uint32_t mask, CategoryRecord *records,
                    std::string &reason)
{
    zuror_dataset_t *datasets[ZUROR_CATEGORY_COUNT];
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i)
        datasets[i] = &records[i].dataset;
    int saved = zuror_log_enabled;
    zuror_log_enabled = 1;
    int result = 0;
    run_catching_stderr(
        [&] { result = link_telemetry_parse(bytes.data(), bytes.size(), mask, datasets); }, reason);
    zuror_log_enabled = saved;
    if (reason.empty())
        reason = "no reason given";
    reason = shown(reason, 200);
    return result;
}

// The categories whose description and dataset the snapshot names. A category
// that is named but broken stays in, so the final parse explains it.
uint32_t categories_present(const std::vector<unsigned char> &bytes, CategoryRecord *records)
{
    uint32_t mask = 0;
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if (parse(bytes, 1u << i, records) != EINVAL)
            mask |= 1u << i;
    }
    return mask;
}

// Milliseconds come from tv_nsec / 1000000, so 250000000 ns prints as ".250". The column heading
// appears only when there are instances, and each item line repeats its instance's name.
void print_table(const CategoryRecord *records, uint32_t mask, FILE *output)
{
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        const zuror_dataset_t &dataset = records[i].dataset;
        std::fprintf(output,
                     "category %d: %" PRIu32 " instances, timestamp %lld.%03ld s, "
                     "attribute 0x%02" PRIx32 ", header value 0x%" PRIx64 "\n",
                     i, dataset.instance_count, static_cast<long long>(dataset.timestamp.tv_sec),
                     dataset.timestamp.tv_nsec / 1000000, dataset.desc_attr, dataset.header_value);
        if (dataset.instance_count == 0)
            continue;
        std::fprintf(output, "  %-12s %-18s %s\n", "instance", "item", "value");
        for (uint32_t k = 0; k < dataset.instance_count; ++k) {
            const zuror_instance_t &instance = dataset.instances[k];
            for (uint32_t j = 0; j < instance.item_count; ++j)
                std::fprintf(output, "  %-12s 0x%-16" PRIx64 " %" PRIu64 "\n", instance.name,
                             instance.items[j].id, instance.items[j].value);
        }
    }
}

// Commas come from first_category and from k and j being zero. Ids and the header value are hex
// strings, seconds and item values are decimal strings, and nanoseconds are a plain number.
void print_json(const CategoryRecord *records, uint32_t mask, FILE *output)
{
    std::fprintf(output, "{\"schema\":%d,\"categories\":[", kJsonSchemaVersion);
    bool first_category = true;
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        const zuror_dataset_t &dataset = records[i].dataset;
        std::fprintf(output,
                     "%s{\"category\":%d,\"attribute\":%" PRIu32 ",\"header_value\":%s"
                     ",\"timestamp_seconds\":%s,\"timestamp_nanoseconds\":%ld,\"instances\":[",
                     first_category ? "" : ",", i, dataset.desc_attr,
                     json_hex(dataset.header_value).c_str(),
                     json_decimal(static_cast<uint64_t>(dataset.timestamp.tv_sec)).c_str(),
                     dataset.timestamp.tv_nsec);
        first_category = false;
        for (uint32_t k = 0; k < dataset.instance_count; ++k) {
            const zuror_instance_t &instance = dataset.instances[k];
            std::fprintf(output, "%s{\"name\":%s,\"number\":%" PRIu32 ",\"items\":[",
                         k == 0 ? "" : ",", json_quote(instance.name).c_str(), instance.number);
            for (uint32_t j = 0; j < instance.item_count; ++j)
                std::fprintf(output, "%s{\"id\":%s,\"value\":%s}", j == 0 ? "" : ",",
                             json_hex(instance.items[j].id).c_str(),
                             json_decimal(instance.items[j].value).c_str());
            std::fputs("]}", output);
        }
        std::fputs("]}", output);
    }
    std::fputs("]}\n", output);
}

// Each text must be decimal and at most ZUROR_CATEGORY_COUNT - 1. A repeat sets the same bit, so
// "--category 2 --category 2" gives a mask of 4.
int read_categories(const std::vector<std::string> &texts, uint32_t &mask)
{
    mask = 0;
    for (const std::string &text : texts) {
        uint64_t category = 0;
        if (!parse_decimal(text, ZUROR_CATEGORY_COUNT - 1, category))
            return fail(kExitUsage, kCommand, "--category '%s' is not a category: use 0 to 7",
                        shown(text).c_str());
        mask |= 1u << category;
    }
    return kExitDone;
}

} // namespace

// The categories are checked before the file is opened, so a bad --category fails without reading
// anything. `name` is the escaped form used in every message.
int run_telemetry(const TelemetryOptions &options, FILE *output)
{
    uint32_t mask = 0;
    if (int status = read_categories(options.categories, mask); status != kExitDone)
        return status;
    std::string name = options.file == "-" ? "standard input" : shown(options.file, 80);
    std::vector<unsigned char> bytes;
    if (int status = read_snapshot(options.file, name, bytes); status != kExitDone)
        return status;
    // Index i holds category i. The one array serves every parse below.
    auto records = std::make_unique<CategoryRecord[]>(ZUROR_CATEGORY_COUNT);

    // The snapshot's own framing first, so a broken file is reported as such
    // and not as a file without categories.
    std::string reason;
    if (parse_explained(bytes, 0, records.get(), reason) != 0)
        return fail(kExitRejected, kCommand,
                    "%s is not a valid telemetry snapshot: %s; take a new snapshot of the unit",
                    name.c_str(), reason.c_str());

    // Given --category values skip the probing and stand as the mask as written.
    if (options.categories.empty()) {
        mask = categories_present(bytes, records.get());
        if (mask == 0)
            return fail(kExitRejected, kCommand, "%s holds no category data", name.c_str());
    }
    // The final parse fills the records for `mask` with messages on. EINVAL means a requested
    // category is absent (the same code categories_present takes as absent); any other nonzero
    // result means a broken snapshot.
    int result = parse_explained(bytes, mask, records.get(), reason);
    if (result == EINVAL)
        return fail(kExitRejected, kCommand,
                    "%s does not hold every category asked for: %s; "
                    "leave out --category to list those it holds",
                    name.c_str(), reason.c_str());
    if (result != 0)
        return fail(kExitRejected, kCommand,
                    "%s is not a valid telemetry snapshot: %s; take a new snapshot of the unit",
                    name.c_str(), reason.c_str());
    // Output is written only after every parse has succeeded, so a failure prints no partial
    // result.
    if (options.json)
        print_json(records.get(), mask, output);
    else
        print_table(records.get(), mask, output);
    return kExitDone;
}

} // namespace kavsmi_tool
