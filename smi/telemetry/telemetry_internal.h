// Pieces of the telemetry parser shared between its files and its unit tests.
// Every read of the snapshot goes through a byte view whose bounds are tested
// first; offsets and lengths come from firmware and may be anything.
#ifndef ORIM_SMI_TELEMETRY_INTERNAL_H
#define ORIM_SMI_TELEMETRY_INTERNAL_H

#include "kavsmi/link_telemetry.h"

#include <cstdint>
#include <cstring>

static_assert(sizeof(size_t) <= sizeof(uint64_t), "offsets are handled as 64-bit values");

namespace zuror
{

// Layout words and sizes of the snapshot.
constexpr uint64_t kSnapshotHeaderSize = 24;
constexpr uint64_t kTlvHeaderSize = 16;
constexpr uint64_t kHeaderTlvSize = 40;
constexpr uint64_t kLocatorValueSize = 8 * ZUROR_CATEGORY_COUNT;
constexpr uint64_t kDatasetHeaderSize = 32;
constexpr uint64_t kHeaderWord = 0x0100000000000000ULL;
constexpr uint64_t kHeaderMagic = 0x1F0E5CA1AB1EDA7AULL;
constexpr uint64_t kDescLocatorWord = 0x0200000000000000ULL;
constexpr uint64_t kDatasetLocatorWord = 0x0300000000000000ULL;
constexpr unsigned kTagFiller = 0;
constexpr unsigned kTagDescription = 4;
constexpr unsigned kTagDatasetHeader = 5;
constexpr unsigned kTagData = 6;
constexpr uint64_t kFallbackPageSize = 4096;

// A region of the snapshot: reads are legal at [0, size).
struct ByteView {
    const unsigned char *data;
    uint64_t size;
};

// True when `length` bytes from `offset` lie inside the view; written so that
// no sum can wrap.
inline bool view_holds(ByteView view, uint64_t offset, uint64_t length)
{
    return offset <= view.size && length <= view.size - offset;
}

// Sum that reports a wrap instead of producing one.
inline bool add_checked(uint64_t left, uint64_t right, uint64_t *sum)
{
    return !__builtin_add_overflow(left, right, sum);
}

// Little-endian 64-bit load; callers have tested the bounds.
inline uint64_t load_u64(const unsigned char *at)
{
    uint64_t value;
    memcpy(&value, at, sizeof value);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

inline uint32_t load_u32(const unsigned char *at)
{
    uint32_t value;
    memcpy(&value, at, sizeof value);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

inline unsigned tlv_tag(uint64_t word)
{
    return static_cast<unsigned>(word >> 56);
}

// Categories whose instances are network ports, numbered from index and
// sub-index together.
inline bool is_port_category(uint32_t category)
{
    return category == 3 || category == 4 || category == 6;
}

// The page size to use for what sysconf answered: it may fail or answer 0.
inline uint64_t page_size_or_fallback(long reported)
{
    return reported > 0 ? static_cast<uint64_t>(reported) : kFallbackPageSize;
}

// One line on the standard error stream when the library's switch is on.
__attribute__((format(printf, 1, 2))) void report(const char *format, ...);

} // namespace zuror

extern "C" {

// One category's TLV stream inside the dyn region, as the count pass left it.
typedef struct {
    const unsigned char *region; // the dyn region
    uint64_t region_size;
    uint64_t stream_offset;   // first TLV of the stream, from the region start
    const unsigned char *ids; // item_count ids, already bounds-tested
    uint32_t item_count;      // N, at most ZUROR_MAX_ITEMS
    uint32_t sub_index_span;  // largest sub-index + 1 in port categories, else 1
    uint32_t category;        // 0 to 7, for numbering and messages
} zuror_stream_t;

// The data pass: writes `instance_count` instances (capped at
// ZUROR_MAX_INSTANCES) from the stream. Returns 0, 5 for a stream that does
// not hold them, or 22 for an instance without an item array.
int populate_instances(const zuror_stream_t *stream, uint32_t instance_count,
                       zuror_instance_t *instances);

} // extern "C"

namespace zuror
{

// The count pass: counts DATA TLVs (at most ZUROR_MAX_INSTANCES) and, in port
// categories, the sub-index span. Returns 0, or 5 when a filler or DATA TLV
// runs past the region or leaves no room for the next TLV header.
int count_instances(const zuror_stream_t *stream, uint32_t *instance_count,
                    uint32_t *sub_index_span);

} // namespace zuror

#endif
