// The parser reports why it rejects a snapshot only through its message
// switch, so the tool turns the switch on for the parses whose failure it
// reports and off while it merely looks for the categories a snapshot holds.
#include "telemetry_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>

#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"
#include "output.h"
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
    zuror_dataset_t dataset{};
    std::vector<zuror_instance_t> instances;
    std::vector<zuror_item_t> items;

    CategoryRecord()
        : instances(ZUROR_MAX_INSTANCES), items(size_t{ZUROR_MAX_INSTANCES} * ZUROR_MAX_ITEMS)
    {
        for (size_t k = 0; k < instances.size(); ++k)
            instances[k].items = &items[k * ZUROR_MAX_ITEMS];
        dataset.instances = instances.data();
    }
};

int read_file(const std::string &path, std::vector<unsigned char> &bytes)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(kExitUsage, kCommand, "cannot open %s: %s; check the file name", path.c_str(),
                    std::strerror(errno));
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSnapshotBytes) {
        close(fd);
        return fail(kExitUsage, kCommand,
                    "%s is not a snapshot file (a regular file up to 256 MiB)", path.c_str());
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            int error = got < 0 ? errno : EIO;
            close(fd);
            return fail(kExitFailed, kCommand, "reading %s failed: %s", path.c_str(),
                        std::strerror(error));
        }
        done += static_cast<size_t>(got);
    }
    if (close(fd) != 0)
        return fail(kExitFailed, kCommand, "reading %s failed: %s", path.c_str(),
                    std::strerror(errno));
    return kExitDone;
}

int parse(const std::vector<unsigned char> &bytes, uint32_t mask, CategoryRecord *records,
          bool explain)
{
    zuror_dataset_t *datasets[ZUROR_CATEGORY_COUNT];
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i)
        datasets[i] = &records[i].dataset;
    int saved = zuror_log_enabled;
    zuror_log_enabled = explain ? 1 : 0;
    int result = link_telemetry_parse(bytes.data(), bytes.size(), mask, datasets);
    zuror_log_enabled = saved;
    return result;
}

// The categories whose description and dataset the snapshot names. A category
// that is named but broken stays in, so the final parse explains it.
uint32_t categories_present(const std::vector<unsigned char> &bytes, CategoryRecord *records)
{
    uint32_t mask = 0;
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if (parse(bytes, 1u << i, records, false) != EINVAL)
            mask |= 1u << i;
    }
    return mask;
}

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

void print_json(const CategoryRecord *records, uint32_t mask, FILE *output)
{
    std::fputs("{\"categories\":[", output);
    bool first_category = true;
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if ((mask & (1u << i)) == 0)
            continue;
        const zuror_dataset_t &dataset = records[i].dataset;
        std::fprintf(output,
                     "%s{\"category\":%d,\"attribute\":%" PRIu32 ",\"header_value\":%" PRIu64
                     ",\"timestamp_seconds\":%lld,\"timestamp_nanoseconds\":%ld,\"instances\":[",
                     first_category ? "" : ",", i, dataset.desc_attr, dataset.header_value,
                     static_cast<long long>(dataset.timestamp.tv_sec), dataset.timestamp.tv_nsec);
        first_category = false;
        for (uint32_t k = 0; k < dataset.instance_count; ++k) {
            const zuror_instance_t &instance = dataset.instances[k];
            std::fprintf(output, "%s{\"name\":%s,\"number\":%" PRIu32 ",\"items\":[",
                         k == 0 ? "" : ",", json_quote(instance.name).c_str(), instance.number);
            for (uint32_t j = 0; j < instance.item_count; ++j)
                std::fprintf(output, "%s{\"id\":%" PRIu64 ",\"value\":%" PRIu64 "}",
                             j == 0 ? "" : ",", instance.items[j].id, instance.items[j].value);
            std::fputs("]}", output);
        }
        std::fputs("]}", output);
    }
    std::fputs("]}\n", output);
}

} // namespace

int run_telemetry(const TelemetryOptions &options, FILE *output)
{
    std::vector<unsigned char> bytes;
    if (int status = read_file(options.file, bytes); status != kExitDone)
        return status;
    auto records = std::make_unique<CategoryRecord[]>(ZUROR_CATEGORY_COUNT);

    // The snapshot's own framing first, so a broken file is reported as such
    // and not as a file without categories.
    if (parse(bytes, 0, records.get(), true) != 0)
        return fail(kExitRejected, kCommand,
                    "%s is not a valid telemetry snapshot (the reason is above); "
                    "take a new snapshot of the unit",
                    options.file.c_str());

    uint32_t mask = 0;
    for (unsigned category : options.categories)
        mask |= 1u << category;
    if (options.categories.empty()) {
        mask = categories_present(bytes, records.get());
        if (mask == 0)
            return fail(kExitRejected, kCommand, "%s holds no category data", options.file.c_str());
    }
    int result = parse(bytes, mask, records.get(), true);
    if (result == EINVAL)
        return fail(kExitRejected, kCommand,
                    "%s does not hold every category asked for (see above); "
                    "leave out --category to list those it holds",
                    options.file.c_str());
    if (result != 0)
        return fail(kExitRejected, kCommand,
                    "%s is not a valid telemetry snapshot (the reason is above); "
                    "take a new snapshot of the unit",
                    options.file.c_str());
    if (options.json)
        print_json(records.get(), mask, output);
    else
        print_table(records.get(), mask, output);
    return kExitDone;
}

} // namespace kavsmi_tool
