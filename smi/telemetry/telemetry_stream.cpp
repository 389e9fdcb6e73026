// The two walks over one category's TLV stream. The count pass decides how
// many instances there are and proves the stream's shape; the data pass copies
// the values, repeating its own bounds tests because it is also an entry point
// of its own.
#include "smi/telemetry/telemetry_internal.h"

#include "common/bounded_copy.h"

#include <cerrno>

namespace zuror
{

namespace
{

ByteView stream_view(const zuror_stream_t *stream)
{
    return ByteView{stream->region, stream->region_size};
}

// Offset of the TLV after the one at `offset`, provided a TLV header still
// fits after it; false when the length wraps or runs past the region.
bool next_tlv_with_room(ByteView view, uint64_t offset, uint64_t length, uint64_t *next)
{
    uint64_t total;
    if (!add_checked(kTlvHeaderSize, length, &total) || !add_checked(offset, total, next))
        return false;
    return view_holds(view, *next, kTlvHeaderSize);
}

} // namespace

int count_instances(const zuror_stream_t *stream, uint32_t *instance_count,
                    uint32_t *sub_index_span)
{
    const ByteView view = stream_view(stream);
    const bool port = is_port_category(stream->category);
    uint64_t offset = stream->stream_offset;
    uint32_t count = 0;
    uint32_t largest_sub_index = 0;

    while (count < ZUROR_MAX_INSTANCES && view_holds(view, offset, kTlvHeaderSize)) {
        const uint64_t word = load_u64(view.data + offset);
        const unsigned tag = tlv_tag(word);
        if (tag != kTagFiller && tag != kTagData)
            break;
        uint64_t next;
        if (!next_tlv_with_room(view, offset, load_u64(view.data + offset + 8), &next)) {
            report("telemetry_parse: category %u: TLV walk exceeded dyn region in count pass\n",
                   stream->category);
            return EIO;
        }
        if (tag == kTagData) {
            ++count;
            const uint32_t sub_index = static_cast<uint32_t>(word >> 32) & 0xF;
            if (port && sub_index > largest_sub_index)
                largest_sub_index = sub_index;
        }
        offset = next;
    }
    *instance_count = count;
    *sub_index_span = port ? largest_sub_index + 1 : 1;
    return 0;
}

} // namespace zuror

using namespace zuror;

namespace
{

// Moves to the next DATA TLV at or after `*offset`, skipping fillers; on
// success `*offset` is the DATA TLV's start and `*word` its first word.
int find_data_tlv(const zuror_stream_t *stream, uint64_t *offset, uint64_t *word)
{
    const ByteView view = stream_view(stream);
    for (;;) {
        if (!view_holds(view, *offset, kTlvHeaderSize))
            break;
        *word = load_u64(view.data + *offset);
        const unsigned tag = tlv_tag(*word);
        if (tag == kTagData)
            return 0;
        if (tag != kTagFiller)
            break;
        uint64_t next;
        if (!next_tlv_with_room(view, *offset, load_u64(view.data + *offset + 8), &next)) {
            report("telemetry_parse: category %u: TLV walk exceeded dyn region in data pass\n",
                   stream->category);
            return EIO;
        }
        *offset = next;
    }
    report("telemetry_parse: category %u: unexpected tag in data pass\n", stream->category);
    return EIO;
}

void name_instance(zuror_instance_t *instance, bool port, uint32_t number)
{
    instance->number = number;
    // Both names fit: the number has at most 10 digits.
    orim::format_text(instance->name, port ? "netport%u" : "dlox%u", number);
}

} // namespace

extern "C" int populate_instances(const zuror_stream_t *stream, uint32_t instance_count,
                                  zuror_instance_t *instances)
{
    const ByteView view = stream_view(stream);
    const bool port = is_port_category(stream->category);
    const uint32_t item_count = stream->item_count;
    const uint64_t values_size = 8 * static_cast<uint64_t>(item_count);
    if (instance_count > ZUROR_MAX_INSTANCES)
        instance_count = ZUROR_MAX_INSTANCES;

    if (instances == nullptr && instance_count != 0) {
        report("No dataset allocated for category %d\n", static_cast<int>(stream->category));
        return EINVAL;
    }

    uint64_t offset = stream->stream_offset;
    for (uint32_t k = 0; k < instance_count; ++k) {
        uint64_t word = 0;
        if (int status = find_data_tlv(stream, &offset, &word); status != 0)
            return status;
        const uint64_t length = load_u64(view.data + offset + 8);
        if (length < values_size) {
            report("telemetry_parse: category %u: DATA TLV too short for %u items\n",
                   stream->category, item_count);
            return EIO;
        }
        // find_data_tlv proved the header fits, so offset + 16 cannot wrap.
        const uint64_t values_offset = offset + kTlvHeaderSize;
        if (!view_holds(view, values_offset, values_size)) {
            report("telemetry_parse: category %u: data values exceed dyn region\n",
                   stream->category);
            return EIO;
        }

        zuror_instance_t *instance = &instances[k];
        if (item_count != 0 && instance->items == nullptr) {
            report("No dataset allocated for category %d\n", static_cast<int>(stream->category));
            return EINVAL;
        }
        const uint32_t index = static_cast<uint32_t>(word >> 36) & 0xFFF;
        const uint32_t sub_index = static_cast<uint32_t>(word >> 32) & 0xF;
        name_instance(instance, port, port ? index * stream->sub_index_span + sub_index : index);
        instance->item_count = item_count;
        const unsigned char *ids = stream->ids;
        const unsigned char *values = view.data + values_offset;
        zuror_item_t *items = instance->items;
        for (uint32_t j = 0; j < item_count; ++j) {
            items[j].id = load_u64(ids + 8 * static_cast<size_t>(j));
            items[j].value = load_u64(values + 8 * static_cast<size_t>(j));
        }

        // The last instance needs no room after it: nothing more is read.
        if (k + 1 < instance_count) {
            uint64_t total;
            if (!add_checked(kTlvHeaderSize, length, &total) ||
                !add_checked(offset, total, &offset) || !view_holds(view, offset, kTlvHeaderSize)) {
                report("telemetry_parse: category %u: TLV walk exceeded dyn region in data pass\n",
                       stream->category);
                return EIO;
            }
        }
    }
    return 0;
}
