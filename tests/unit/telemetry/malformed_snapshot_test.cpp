// Every way a snapshot can be refused: the code, and the one message written
// when logging is on (nothing when it is off).
#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"
#include "snapshot_builder.h"
#include "telemetry_fixture.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

using snapshot::Built;
using snapshot::Shape;
using telemetry_test::make_outputs;
using telemetry_test::Outputs;
using telemetry_test::StderrCapture;

// Every category present with two ids and two instances.
Shape small_shape()
{
    Shape shape;
    for (int i = 0; i < snapshot::kCategories; ++i)
        shape.categories[i] = snapshot::category_with(2, {{0, 0}, {1, 0}});
    return shape;
}

// Applies one change to the small shape and returns just the bytes. Changes that need offsets from
// a built image use built_knowing_layout instead.
std::vector<unsigned char> built_from(const std::function<void(Shape &)> &change)
{
    Shape shape = small_shape();
    change(shape);
    return snapshot::build(shape).bytes;
}

// Builds once to learn the layout, then again with a change that needs it.
std::vector<unsigned char>
built_knowing_layout(const std::function<void(Shape &, const Built &)> &change)
{
    Shape shape = small_shape();
    const Built layout = snapshot::build(shape);
    // change reads offsets from the first build but edits only shape, so the second build gives
    // the same image with the damaged values written in.
    change(shape, layout);
    return snapshot::build(shape).bytes;
}

// Several sizes and offsets below are written as P plus or minus a count, so they follow the page
// size the builder really uses.
const uint64_t P = snapshot::real_page_size();

// One refusal: how to make its bytes, the expected return code, and the exact stderr text when
// logging is on.
struct Case {
    const char *name;
    std::function<std::vector<unsigned char>()> make;
    int expected;
    std::string message;
    int missing_record = -1; // category whose output record is null
};

std::vector<Case> cases()
{
    // Structural refusals carry this prefix and return 5; the category-level "no data" refusals
    // return 22 without it.
    const std::string prefix = "telemetry_parse: ";
    return {
        {"buffer_of_23_bytes",
         [] {
             auto bytes = snapshot::build(small_shape()).bytes;
             // 23 bytes is one short of the 24 that BufferOf24BytesPassesTheSizeCheck shows is
             // enough to pass the size check.
             bytes.resize(23);
             return bytes;
         },
         5, prefix + "buffer too small for snapshot header\n"},
        {"const_region_one_byte_past_buffer",
         [] {
             return built_knowing_layout([](Shape &s, const Built &b) {
                 // One byte more than remains after const_offset, so the const region ends one
                 // byte past the buffer.
                 s.const_size = static_cast<uint32_t>(b.bytes.size() - b.const_offset + 1);
             });
         },
         5, prefix + "snapshot header offsets exceed buffer\n"},
        {"dyn_region_offset_and_size_at_maximum",
         [] {
             return built_from([](Shape &s) {
                 // The offset plus the size overflows 32 bits; the case still expects it to be
                 // reported as exceeding the buffer.
                 s.dyn_offset = UINT32_MAX;
                 s.dyn_size = UINT32_MAX;
             });
         },
         5, prefix + "snapshot header offsets exceed buffer\n"},
        {"const_region_shorter_than_header_tlv",
         [] { return built_from([](Shape &s) { s.const_size = static_cast<uint32_t>(P + 39); }); },
         5, prefix + "header TLV outside const region\n"},
        {"header_word_with_extra_bit",
         [] { return built_from([](Shape &s) { s.header_word |= 1; }); }, 5,
         prefix + "invalid header TLV magic or tag\n"},
        {"wrong_magic", [] { return built_from([](Shape &s) { s.magic ^= 0x100; }); }, 5,
         prefix + "invalid header TLV magic or tag\n"},
        {"const_region_shorter_than_desc_locator",
         [] { return built_from([](Shape &s) { s.const_size = static_cast<uint32_t>(P + 119); }); },
         5, prefix + "desc_locator outside const region\n"},
        {"desc_locator_word_with_extra_bit",
         [] { return built_from([](Shape &s) { s.desc_locator_word |= 1ULL << 40; }); }, 5,
         prefix + "invalid desc_locator tag\n"},
        {"desc_locator_length_wraps",
         [] { return built_from([](Shape &s) { s.desc_locator_length = UINT64_MAX - 8; }); }, 5,
         prefix + "dataset_locator outside const region\n"},
        {"dataset_locator_one_byte_short",
         [] {
             // With P + 39 the header TLV is already too short, and with P + 119 the desc locator
             // is; here both fit and only the dataset locator falls one byte short.
             return built_from(
                 [](Shape &s) { s.const_size = static_cast<uint32_t>(P + 56 + 64 + 79); });
         },
         5, prefix + "dataset_locator outside const region\n"},
        {"dataset_locator_word_wrong",
         [] {
             // Any word other than the one the builder writes here must fail the tag check.
             return built_from([](Shape &s) { s.dataset_locator_word = 0x0400000000000000ULL; });
         },
         5, prefix + "invalid dataset_locator tag\n"},
        {"requested_category_without_record", [] { return built_from([](Shape &) {}); }, 22,
         "No dataset allocated for category 2\n", 2},
        {"description_offset_zero",
         [] { return built_from([](Shape &s) { s.categories[2].has_description = false; }); }, 22,
         "Firmware has not provided data for category 2\n"},
        {"dataset_offset_zero",
         [] { return built_from([](Shape &s) { s.categories[2].has_dataset = false; }); }, 22,
         "Firmware has not provided dataset for category 2\n"},
        {"description_offset_wraps",
         [] {
             // Adding P to UINT64_MAX - P + 1 wraps to exactly zero, and the case expects the
             // offset to be reported outside the const region.
             return built_from([](Shape &s) { s.categories[2].desc_offset = UINT64_MAX - P + 1; });
         },
         5, prefix + "category 2: desc outside const region\n"},
        {"description_header_cut_by_region_end",
         [] {
             return built_knowing_layout([](Shape &s, const Built &b) {
                 // const_size - P - 15 places the description so that its header crosses the end
                 // of the const region.
                 s.categories[2].desc_offset = b.const_size - P - 15;
             });
         },
         5, prefix + "category 2: desc outside const region\n"},
        {"description_tag_not_4",
         [] { return built_from([](Shape &s) { s.categories[2].desc_tag = 3; }); }, 5,
         prefix + "category 2: invalid desc tag\n"},
        {"ids_one_past_const_region",
         [] { return built_from([](Shape &s) { s.categories[7].desc_length = 3 * 8; }); }, 5,
         prefix + "category 7: desc ids exceed const region\n"},
        {"dataset_offset_wraps",
         [] { return built_from([](Shape &s) { s.categories[2].dataset_offset = UINT64_MAX; }); },
         5, prefix + "category 2: dataset_hdr outside dyn region\n"},
        {"dataset_header_cut_by_region_end",
         [] {
             return built_knowing_layout([](Shape &s, const Built &b) {
                 // dyn_size - P - 31 places the dataset header so that it crosses the end of the
                 // dyn region.
                 s.categories[2].dataset_offset = b.dyn_size - P - 31;
             });
         },
         5, prefix + "category 2: dataset_hdr outside dyn region\n"},
        {"dataset_header_tag_not_5",
         [] {
             // Tag 6 in place of the 5 a dataset header carries.
             return built_from(
                 [](Shape &s) { s.categories[2].dataset_word = snapshot::tlv_word(6); });
         },
         5, prefix + "category 2: invalid dataset_hdr tag\n"},
        {"filler_length_wraps",
         [] {
             return built_from([](Shape &s) {
                 // A tag-0 TLV placed first, whose length near UINT64_MAX wraps any end position
                 // computed from it; the count pass must catch it.
                 s.categories[2].stream.insert(
                     s.categories[2].stream.begin(),
                     snapshot::Tlv{snapshot::tlv_word(0), UINT64_MAX - 15, {}});
             });
         },
         5, prefix + "category 2: TLV walk exceeded dyn region in count pass\n"},
        {"data_tlv_length_past_region",
         [] { return built_from([](Shape &s) { s.categories[2].stream[1].length = 1ULL << 62; }); },
         5, prefix + "category 2: TLV walk exceeded dyn region in count pass\n"},
        {"last_data_tlv_ends_8_bytes_before_region_end",
         [] {
             return built_from([](Shape &s) {
                 // With no closing TLV, category 7's walk reaches the 8 padding bytes after its
                 // last DATA TLV and cannot read them as a whole TLV.
                 s.categories[7].closing.reset();
                 s.dyn_padding = 8;
             });
         },
         5, prefix + "category 7: TLV walk exceeded dyn region in count pass\n"},
        {"data_tlv_too_short_for_items",
         [] {
             // The replacement DATA TLV holds the single value {42}, while the category's two ids
             // need two items.
             return built_from(
                 [](Shape &s) { s.categories[2].stream[1] = snapshot::data_tlv(1, 0, {42}); });
         },
         5, prefix + "category 2: DATA TLV too short for 2 items\n"},
    };
}

// Sets the global zuror_log_enabled for one test and restores the old value at scope exit, so a
// test that turns logging off does not leak that setting into later tests.
struct LogSwitch {
    explicit LogSwitch(int on) : saved(zuror_log_enabled) { zuror_log_enabled = on; }
    ~LogSwitch() { zuror_log_enabled = saved; }
    int saved;
};

int parse_case(const Case &c, const std::vector<unsigned char> &bytes, Outputs &outputs)
{
    // Nulling one record pointer models a caller that requests every category but supplies no
    // record for one; the parser answers 22.
    if (c.missing_record >= 0)
        outputs.pointers[c.missing_record] = nullptr;
    // Mask 0xFF requests all eight categories, one bit each, matching the eight record pointers of
    // the C declaration.
    return link_telemetry_parse(bytes.data(), bytes.size(), 0xFF, outputs.pointers);
}

TEST(MalformedSnapshot, EachFailureGivesItsCodeAndOneMessage)
{
    LogSwitch logging(1);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // Bytes and outputs are made afresh for each case, so no case sees another case's damage.
        const auto bytes = c.make();
        auto outputs = make_outputs();
        StderrCapture capture;
        ASSERT_TRUE(capture.active());
        const int result = parse_case(c, bytes, *outputs);
        EXPECT_EQ(result, c.expected);
        // The whole captured text must equal the one expected line, so any extra message also
        // fails.
        EXPECT_EQ(capture.text(), c.message);
    }
}

TEST(MalformedSnapshot, LoggingOffKeepsEveryFailureSilent)
{
    LogSwitch logging(0);
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto bytes = c.make();
        auto outputs = make_outputs();
        StderrCapture capture;
        ASSERT_TRUE(capture.active());
        EXPECT_EQ(parse_case(c, bytes, *outputs), c.expected);
        // With logging off, both the prefixed and the unprefixed refusals must write nothing.
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(MalformedSnapshot, BufferOf24BytesPassesTheSizeCheck)
{
    LogSwitch logging(1);
    // 24 zero bytes get past the size check and then fail at the header TLV.
    const unsigned char zeros[24] = {};
    auto outputs = make_outputs();
    StderrCapture capture;
    ASSERT_TRUE(capture.active());
    EXPECT_EQ(link_telemetry_parse(zeros, sizeof zeros, 0xFF, outputs->pointers), 5);
    EXPECT_EQ(capture.text(), "telemetry_parse: header TLV outside const region\n");
}

TEST(MalformedSnapshot, NullBufferIsTooSmall)
{
    LogSwitch logging(1);
    auto outputs = make_outputs();
    StderrCapture capture;
    ASSERT_TRUE(capture.active());
    // A null buffer is refused by the same size check as a short one, whatever size is passed.
    EXPECT_EQ(link_telemetry_parse(nullptr, 4096, 0xFF, outputs->pointers), 5);
    EXPECT_EQ(capture.text(), "telemetry_parse: buffer too small for snapshot header\n");
}

// A record whose instance array (or an instance's item array) is missing
// would be written through a null pointer: it counts as a missing record.
TEST(MalformedSnapshot, MissingCallerArraysAreRefusedNotWritten)
{
    LogSwitch logging(1);
    const auto bytes = snapshot::build(small_shape()).bytes;
    struct Row {
        const char *name;
        std::function<void(Outputs &)> damage;
        std::string message;
    } rows[] = {
        {"no_instance_array", [](Outputs &o) { o.datasets[3].instances = nullptr; },
         "No dataset allocated for category 3\n"},
        {"no_item_array", [](Outputs &o) { o.datasets[4].instances[1].items = nullptr; },
         "No dataset allocated for category 4\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto outputs = make_outputs();
        // Only the damaged record differs between rows; the snapshot bytes are shared.
        row.damage(*outputs);
        StderrCapture capture;
        ASSERT_TRUE(capture.active());
        EXPECT_EQ(link_telemetry_parse(bytes.data(), bytes.size(), 0xFF, outputs->pointers), 22);
        EXPECT_EQ(capture.text(), row.message);
    }
    // No pointer array at all: nothing requested is fine, anything requested is not.
    EXPECT_EQ(link_telemetry_parse(bytes.data(), bytes.size(), 0, nullptr), 0);
    StderrCapture capture;
    ASSERT_TRUE(capture.active());
    // Mask 1 requests category 0 alone, which is the category the message names.
    EXPECT_EQ(link_telemetry_parse(bytes.data(), bytes.size(), 1, nullptr), 22);
    EXPECT_EQ(capture.text(), "No dataset allocated for category 0\n");
}

} // namespace
