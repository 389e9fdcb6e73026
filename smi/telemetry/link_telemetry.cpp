// Snapshot validation and the per-category driver of the telemetry parser.
// The snapshot is firmware output read in place: every offset and length in it
// is tested against its region, without wrapping, before anything is read.
#include "smi/telemetry/telemetry_internal.h"

#include "kavsmi/zuror_log.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace zuror
{

void report(const char *format, ...)
{
    if (zuror_log_enabled == 0)
        return;
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stderr, format, arguments);
    va_end(arguments);
}

} // namespace zuror

using namespace zuror;

namespace
{

// Concurrent first calls may both ask sysconf; they store the same value.
std::atomic<uint64_t> cached_page_size{0};

// What the eight validation steps learn about a snapshot.
struct Layout {
    ByteView const_region;
    ByteView dyn_region;
    uint64_t page_size;
    uint64_t desc_locator_entries;    // offset in const_region of the eight description offsets
    uint64_t dataset_locator_entries; // offset in const_region of the eight dataset offsets
};

int malformed(const char *message)
{
    report("%s", message);
    return EIO;
}

int validate_snapshot(const unsigned char *buffer, uint64_t length, Layout *layout)
{
    if (buffer == nullptr || length < kSnapshotHeaderSize)
        return malformed("telemetry_parse: buffer too small for snapshot header\n");

    // 32-bit offsets and sizes: their 64-bit sums cannot wrap.
    const uint64_t const_offset = load_u32(buffer + 8);
    const uint64_t const_size = load_u32(buffer + 12);
    const uint64_t dyn_offset = load_u32(buffer + 16);
    const uint64_t dyn_size = load_u32(buffer + 20);
    if (const_offset + const_size > length || dyn_offset + dyn_size > length)
        return malformed("telemetry_parse: snapshot header offsets exceed buffer\n");
    layout->const_region = ByteView{buffer + const_offset, const_size};
    layout->dyn_region = ByteView{buffer + dyn_offset, dyn_size};

    const ByteView region = layout->const_region;
    const uint64_t page = layout->page_size;
    if (!view_holds(region, page, kHeaderTlvSize))
        return malformed("telemetry_parse: header TLV outside const region\n");
    if (load_u64(region.data + page) != kHeaderWord ||
        load_u64(region.data + page + 16) != kHeaderMagic)
        return malformed("telemetry_parse: invalid header TLV magic or tag\n");

    const uint64_t desc_locator = page + kHeaderTlvSize;
    if (!view_holds(region, desc_locator, kTlvHeaderSize + kLocatorValueSize))
        return malformed("telemetry_parse: desc_locator outside const region\n");
    if (load_u64(region.data + desc_locator) != kDescLocatorWord)
        return malformed("telemetry_parse: invalid desc_locator tag\n");

    const uint64_t desc_locator_length = load_u64(region.data + desc_locator + 8);
    uint64_t desc_locator_total;
    uint64_t dataset_locator;
    if (!add_checked(kTlvHeaderSize, desc_locator_length, &desc_locator_total) ||
        !add_checked(desc_locator, desc_locator_total, &dataset_locator) ||
        !view_holds(region, dataset_locator, kTlvHeaderSize + kLocatorValueSize))
        return malformed("telemetry_parse: dataset_locator outside const region\n");
    if (load_u64(region.data + dataset_locator) != kDatasetLocatorWord)
        return malformed("telemetry_parse: invalid dataset_locator tag\n");

    layout->desc_locator_entries = desc_locator + kTlvHeaderSize;
    layout->dataset_locator_entries = dataset_locator + kTlvHeaderSize;
    return 0;
}

// Finds and checks the category's description; on success fills the stream's
// ids and item count. `desc_attr` is stored as soon as the tag is known good.
int read_description(const Layout &layout, uint32_t category, zuror_dataset_t *dataset,
                     zuror_stream_t *stream)
{
    const ByteView region = layout.const_region;
    const uint64_t relative = load_u64(region.data + layout.desc_locator_entries + 8 * category);
    uint64_t offset;
    if (!add_checked(layout.page_size, relative, &offset) ||
        !view_holds(region, offset, kTlvHeaderSize)) {
        report("telemetry_parse: category %u: desc outside const region\n", category);
        return EIO;
    }
    const uint64_t word = load_u64(region.data + offset);
    if (tlv_tag(word) != kTagDescription) {
        report("telemetry_parse: category %u: invalid desc tag\n", category);
        return EIO;
    }
    dataset->desc_attr = static_cast<uint32_t>(word >> 48) & 0xFF;

    // Limit in 64 bits first: a huge length must not wrap to a small count.
    uint64_t ids = load_u64(region.data + offset + 8) / 8;
    if (ids > ZUROR_MAX_ITEMS)
        ids = ZUROR_MAX_ITEMS;
    const uint64_t ids_offset = offset + kTlvHeaderSize; // header fits, so no wrap
    if (!view_holds(region, ids_offset, 8 * ids)) {
        report("telemetry_parse: category %u: desc ids exceed const region\n", category);
        return EIO;
    }
    stream->ids = region.data + ids_offset;
    stream->item_count = static_cast<uint32_t>(ids);
    return 0;
}

// Finds and checks the category's dataset header; on success the stream starts
// after it and the header's two passed-through words are returned.
int read_dataset_header(const Layout &layout, uint32_t category, zuror_stream_t *stream,
                        uint64_t *header_value, uint64_t *timestamp_ms)
{
    const ByteView region = layout.dyn_region;
    const uint64_t relative =
        load_u64(layout.const_region.data + layout.dataset_locator_entries + 8 * category);
    uint64_t offset;
    if (!add_checked(layout.page_size, relative, &offset) ||
        !view_holds(region, offset, kDatasetHeaderSize)) {
        report("telemetry_parse: category %u: dataset_hdr outside dyn region\n", category);
        return EIO;
    }
    if (tlv_tag(load_u64(region.data + offset)) != kTagDatasetHeader) {
        report("telemetry_parse: category %u: invalid dataset_hdr tag\n", category);
        return EIO;
    }
    *header_value = load_u64(region.data + offset + 16);
    *timestamp_ms = load_u64(region.data + offset + 24);
    stream->region = region.data;
    stream->region_size = region.size;
    stream->stream_offset = offset + kDatasetHeaderSize;
    return 0;
}

int parse_category(const Layout &layout, uint32_t category, zuror_dataset_t *dataset)
{
    const ByteView region = layout.const_region;
    // A record without an instance array is as unusable as no record.
    if (dataset == nullptr || dataset->instances == nullptr) {
        report("No dataset allocated for category %d\n", static_cast<int>(category));
        return EINVAL;
    }
    if (load_u64(region.data + layout.desc_locator_entries + 8 * category) == 0) {
        report("Firmware has not provided data for category %d\n", static_cast<int>(category));
        return EINVAL;
    }
    if (load_u64(region.data + layout.dataset_locator_entries + 8 * category) == 0) {
        report("Firmware has not provided dataset for category %d\n", static_cast<int>(category));
        return EINVAL;
    }

    zuror_stream_t stream{};
    stream.category = category;
    if (int status = read_description(layout, category, dataset, &stream); status != 0)
        return status;
    uint64_t header_value = 0;
    uint64_t timestamp_ms = 0;
    if (int status = read_dataset_header(layout, category, &stream, &header_value, &timestamp_ms);
        status != 0)
        return status;

    uint32_t instance_count = 0;
    if (int status = count_instances(&stream, &instance_count, &stream.sub_index_span); status != 0)
        return status;

    dataset->instance_count = instance_count;
    dataset->header_value = header_value;
    dataset->timestamp.tv_sec = static_cast<time_t>(timestamp_ms / 1000);
    dataset->timestamp.tv_nsec = static_cast<long>(timestamp_ms % 1000) * 1000000L;

    if (instance_count == 0)
        return 0;
    return populate_instances(&stream, instance_count, dataset->instances);
}

} // namespace

extern "C" size_t zuror_get_page_size(void)
{
    uint64_t page = cached_page_size.load(std::memory_order_relaxed);
    if (page == 0) {
        page = page_size_or_fallback(sysconf(_SC_PAGESIZE));
        cached_page_size.store(page, std::memory_order_relaxed);
    }
    return static_cast<size_t>(page);
}

extern "C" int link_telemetry_parse(const void *buffer, size_t length, uint32_t category_mask,
                                    zuror_dataset_t *datasets[ZUROR_CATEGORY_COUNT])
{
    Layout layout{};
    layout.page_size = zuror_get_page_size();
    if (int status = validate_snapshot(static_cast<const unsigned char *>(buffer), length, &layout);
        status != 0)
        return status;

    for (uint32_t category = 0; category < ZUROR_CATEGORY_COUNT; ++category) {
        zuror_dataset_t *dataset = datasets != nullptr ? datasets[category] : nullptr;
        if ((category_mask & (1U << category)) == 0) {
            if (dataset != nullptr)
                dataset->instance_count = 0;
            continue;
        }
        if (int status = parse_category(layout, category, dataset); status != 0)
            return status;
    }
    return 0;
}
