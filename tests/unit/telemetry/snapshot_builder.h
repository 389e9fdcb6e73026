// Writes telemetry snapshots for the tests, the benchmark and the fuzz seeds.
// It knows the layout on its own (it does not reuse the parser's constants), so
// a parser that misreads the layout disagrees with it. Every field that the
// parser checks can be set to a wrong value on purpose; the defaults give a
// valid snapshot with the system's real page size.
#ifndef ORIM_TESTS_TELEMETRY_SNAPSHOT_BUILDER_H
#define ORIM_TESTS_TELEMETRY_SNAPSHOT_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unistd.h>
#include <vector>

namespace snapshot
{

constexpr uint64_t kHeaderWord = 0x0100000000000000ULL;
constexpr uint64_t kMagic = 0x1F0E5CA1AB1EDA7AULL;
constexpr uint64_t kDescLocatorWord = 0x0200000000000000ULL;
constexpr uint64_t kDatasetLocatorWord = 0x0300000000000000ULL;
constexpr uint8_t kTagFiller = 0;
constexpr uint8_t kTagDescription = 4;
constexpr uint8_t kTagDatasetHeader = 5;
constexpr uint8_t kTagData = 6;
constexpr uint8_t kTagClosing = 7;
constexpr int kCategories = 8;

inline size_t real_page_size()
{
    long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<size_t>(page) : 4096;
}

inline uint64_t tlv_word(uint8_t tag, uint64_t low_bits = 0)
{
    return (static_cast<uint64_t>(tag) << 56) | (low_bits & 0x00FFFFFFFFFFFFFFULL);
}

// DATA TLV word bits: index in 36..47, sub-index in 32..35.
inline uint64_t data_word(uint32_t index, uint32_t sub_index)
{
    return tlv_word(kTagData, (static_cast<uint64_t>(index & 0xFFF) << 36) |
                                  (static_cast<uint64_t>(sub_index & 0xF) << 32));
}

// One TLV of a category's stream. `length` is written as given (it may lie);
// `payload` is what actually follows the header.
struct Tlv {
    uint64_t word = 0;
    uint64_t length = 0;
    std::vector<uint64_t> payload;
};

inline Tlv filler(size_t words)
{
    return Tlv{tlv_word(kTagFiller), 8 * words,
               std::vector<uint64_t>(words, 0xF111F111F111F111ULL)};
}

inline Tlv data_tlv(uint32_t index, uint32_t sub_index, std::vector<uint64_t> values)
{
    Tlv tlv{data_word(index, sub_index), 8 * values.size(), std::move(values)};
    return tlv;
}

// Values that tell instance and item apart: (instance tag << 16) | item.
inline std::vector<uint64_t> marked_values(uint64_t instance_tag, size_t count)
{
    std::vector<uint64_t> values(count);
    for (size_t j = 0; j < count; ++j)
        values[j] = (instance_tag << 16) | j;
    return values;
}

struct Category {
    bool present = true;         // false: both locator entries 0
    bool has_description = true; // false: description offset 0
    bool has_dataset = true;     // false: dataset offset 0
    uint8_t desc_attr = 0;
    uint8_t desc_tag = kTagDescription;
    std::vector<uint64_t> ids;
    std::optional<uint64_t> desc_length; // written instead of 8 * ids.size()
    std::optional<uint64_t> desc_offset; // written instead of the real offset
    uint64_t dataset_word = tlv_word(kTagDatasetHeader, 0xABCDEF);
    uint64_t header_value = 0;
    uint64_t timestamp_ms = 0;
    std::optional<uint64_t> dataset_offset; // written instead of the real offset
    std::vector<Tlv> stream;
    std::optional<Tlv> closing = Tlv{tlv_word(kTagClosing), 0, {}}; // ends the stream
};

struct Shape {
    size_t page_size = real_page_size();
    Category categories[kCategories];
    uint64_t header_word = kHeaderWord;
    uint64_t magic = kMagic;
    uint64_t desc_locator_word = kDescLocatorWord;
    uint64_t desc_locator_length = 64;
    uint64_t dataset_locator_word = kDatasetLocatorWord;
    size_t const_padding = 0; // bytes after the last description
    size_t dyn_padding = 0;   // bytes after the last stream
    // Forced snapshot header fields (region offsets and sizes).
    std::optional<uint32_t> const_offset, const_size, dyn_offset, dyn_size;
};

// Where things landed, for tests that patch a built snapshot.
struct Built {
    std::vector<unsigned char> bytes;
    size_t const_offset = 0, const_size = 0, dyn_offset = 0, dyn_size = 0;
    size_t desc_at[kCategories] = {};    // absolute offsets, 0 when not written
    size_t dataset_at[kCategories] = {}; // absolute offsets, 0 when not written
};

inline void put_u64(std::vector<unsigned char> &bytes, size_t at, uint64_t value)
{
    if (bytes.size() < at + 8)
        bytes.resize(at + 8);
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put_u32(std::vector<unsigned char> &bytes, size_t at, uint32_t value)
{
    if (bytes.size() < at + 4)
        bytes.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put_tlv(std::vector<unsigned char> &bytes, const Tlv &tlv)
{
    size_t at = bytes.size();
    put_u64(bytes, at, tlv.word);
    put_u64(bytes, at + 8, tlv.length);
    for (size_t i = 0; i < tlv.payload.size(); ++i)
        put_u64(bytes, at + 16 + 8 * i, tlv.payload[i]);
}

// Layout: 24-byte snapshot header and padding up to 64, then the const region
// (page, header TLV, desc_locator, dataset_locator, descriptions), then the dyn
// region (page, per category: dataset header and its stream).
inline Built build(const Shape &shape)
{
    Built built;
    std::vector<unsigned char> &out = built.bytes;
    const size_t page = shape.page_size;
    out.assign(64, 0);

    // Const region.
    const size_t c = out.size();
    built.const_offset = c;
    out.resize(c + page, 0x5A); // the uninterpreted page: not zero, so nothing relies on it
    put_u64(out, c + page, shape.header_word);
    put_u64(out, c + page + 8, 24);
    put_u64(out, c + page + 16, shape.magic);
    put_u64(out, c + page + 24, 0x1111111111111111ULL);
    put_u64(out, c + page + 32, 0x2222222222222222ULL);
    const size_t desc_locator = c + page + 40;
    put_u64(out, desc_locator, shape.desc_locator_word);
    put_u64(out, desc_locator + 8, shape.desc_locator_length);
    // A locator length above 64 leaves a gap before the dataset_locator; a
    // wrong length may place it anywhere, so it is written only when sane.
    const uint64_t locator_value = shape.desc_locator_length < 64 ? 64 : shape.desc_locator_length;
    const bool sane_locator = shape.desc_locator_length <= 4096;
    const size_t dataset_locator = desc_locator + 16 + (sane_locator ? locator_value : 64);
    out.resize(dataset_locator + 80, 0);
    put_u64(out, dataset_locator, shape.dataset_locator_word);
    put_u64(out, dataset_locator + 8, 64);
    for (int i = 0; i < kCategories; ++i) {
        const Category &category = shape.categories[i];
        uint64_t offset = 0;
        if (category.present && category.has_description) {
            built.desc_at[i] = out.size();
            offset = out.size() - (c + page);
            const uint64_t length = category.desc_length.value_or(8 * category.ids.size());
            put_tlv(out, Tlv{tlv_word(category.desc_tag, static_cast<uint64_t>(category.desc_attr)
                                                             << 48),
                             length, category.ids});
        }
        put_u64(out, desc_locator + 16 + 8 * i, category.desc_offset.value_or(offset));
    }
    out.resize(out.size() + shape.const_padding, 0);
    built.const_size = out.size() - c;

    // Dyn region.
    const size_t d = out.size();
    built.dyn_offset = d;
    // Offset 0 means "no dataset", so the first dataset header cannot sit
    // right at the page's end: leave a small uninterpreted gap.
    out.resize(d + page + 16, 0xA5);
    uint64_t dataset_offsets[kCategories] = {};
    for (int i = 0; i < kCategories; ++i) {
        const Category &category = shape.categories[i];
        if (!category.present || !category.has_dataset)
            continue;
        built.dataset_at[i] = out.size();
        dataset_offsets[i] = out.size() - (d + page);
        put_u64(out, out.size(), category.dataset_word);
        put_u64(out, out.size(), 0x3333333333333333ULL);
        put_u64(out, out.size(), category.header_value);
        put_u64(out, out.size(), category.timestamp_ms);
        for (const Tlv &tlv : category.stream)
            put_tlv(out, tlv);
        if (category.closing)
            put_tlv(out, *category.closing);
    }
    for (int i = 0; i < kCategories; ++i)
        put_u64(out, dataset_locator + 16 + 8 * i,
                shape.categories[i].dataset_offset.value_or(dataset_offsets[i]));
    out.resize(out.size() + shape.dyn_padding, 0);
    built.dyn_size = out.size() - d;

    put_u64(out, 0, 0x4E4F544845414452ULL);
    put_u32(out, 8, shape.const_offset.value_or(static_cast<uint32_t>(built.const_offset)));
    put_u32(out, 12, shape.const_size.value_or(static_cast<uint32_t>(built.const_size)));
    put_u32(out, 16, shape.dyn_offset.value_or(static_cast<uint32_t>(built.dyn_offset)));
    put_u32(out, 20, shape.dyn_size.value_or(static_cast<uint32_t>(built.dyn_size)));
    return built;
}

// A category with `ids` item ids (id j = 0x1000 + j) and one DATA TLV per
// (index, sub-index) pair, each with marked values.
inline Category category_with(size_t ids,
                              const std::vector<std::pair<uint32_t, uint32_t>> &instances)
{
    Category category;
    for (size_t j = 0; j < ids; ++j)
        category.ids.push_back(0x1000 + j);
    uint64_t tag = 1;
    for (const auto &[index, sub_index] : instances)
        category.stream.push_back(data_tlv(index, sub_index, marked_values(tag++, ids)));
    return category;
}

// Every category filled to the limits: `instances` DATA TLVs of `ids` items.
inline Shape full_shape(size_t instances = 144, size_t ids = 167)
{
    Shape shape;
    for (int i = 0; i < kCategories; ++i) {
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        for (size_t k = 0; k < instances; ++k)
            pairs.emplace_back(static_cast<uint32_t>(k / 4), static_cast<uint32_t>(k % 4));
        shape.categories[i] = category_with(ids, pairs);
        shape.categories[i].desc_attr = static_cast<uint8_t>(0x10 + i);
        shape.categories[i].header_value = 0xC0FFEE00ULL + i;
        shape.categories[i].timestamp_ms = 1000 * static_cast<uint64_t>(i) + 7;
    }
    return shape;
}

} // namespace snapshot

#endif
