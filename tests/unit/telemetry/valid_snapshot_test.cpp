// Snapshots the parser accepts: what lands in the caller's records.
#include "kavsmi/link_telemetry.h"
#include "snapshot_builder.h"
#include "telemetry_fixture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

using snapshot::Shape;
using telemetry_test::make_outputs;
using telemetry_test::Outputs;

// Builds whole snapshots with snapshot::build and checks what link_telemetry_parse leaves in the
// caller's records. The helper builds fresh bytes on each call and passes the fixture's eight
// dataset pointers; bit i of the mask requests category i. Most tests change one category of a
// default Shape, then compare its instance count, names, numbers and items. expect_items checks
// the marked values that category_with wrote. Requested records are filled, unrequested ones get
// an instance count of 0, and fields still holding kUntouched show records the parser left alone.
int parse(const Shape &shape, uint32_t mask, Outputs &outputs)
{
    const auto bytes = snapshot::build(shape).bytes;
    return link_telemetry_parse(bytes.data(), bytes.size(), mask, outputs.pointers);
}

// Checks instance k of a category built by category_with: its values carry
// the instance's position (k + 1) and the item's, its ids start at 0x1000.
void expect_items(const zuror_instance_t &instance, uint64_t instance_tag, uint32_t items)
{
    // Asserted so that a wrong count stops the test before the loop compares items that were never
    // written.
    ASSERT_EQ(instance.item_count, items);
    for (uint32_t j = 0; j < items; ++j) {
        EXPECT_EQ(instance.items[j].id, 0x1000 + j) << "item " << j;
        // category_with tags the DATA TLVs 1, 2, ... in stream order, so instance k carries tag k
        // + 1; instance 143 of full_shape holds (144 << 16) | j.
        EXPECT_EQ(instance.items[j].value, (instance_tag << 16) | j) << "item " << j;
    }
}

TEST(ValidSnapshot, FullSnapshotFillsEveryCategoryToTheLimits)
{
    // The defaults, 144 instances of 167 ids in every category, are the fixture's limits.
    const Shape shape = snapshot::full_shape();
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 0xFF, *outputs), 0);
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        SCOPED_TRACE(i);
        const zuror_dataset_t &dataset = outputs->datasets[i];
        EXPECT_EQ(dataset.desc_attr, 0x10u + i);
        EXPECT_EQ(dataset.header_value, 0xC0FFEE00ULL + i);
        // timestamp_ms for category i is 1000 * i + 7, so it splits into i seconds and 7 ms, which
        // is 7000000 ns.
        EXPECT_EQ(dataset.timestamp.tv_sec, i);
        EXPECT_EQ(dataset.timestamp.tv_nsec, 7000000L);
        ASSERT_EQ(dataset.instance_count, 144u);
        expect_items(dataset.instances[0], 1, 167);
        expect_items(dataset.instances[143], 144, 167);
    }
}

TEST(ValidSnapshot, TimestampSplitsIntoSecondsAndNanoseconds)
{
    Shape shape;
    shape.categories[5] = snapshot::category_with(1, {{0, 0}});
    shape.categories[5].timestamp_ms = 1234567;
    shape.categories[5].header_value = 0xFEEDFACECAFEBEEFULL;
    shape.categories[5].desc_attr = 0xA7;
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1u << 5, *outputs), 0);
    // 1234567 ms splits into 1234 s and 567 ms, which is 567000000 ns.
    EXPECT_EQ(outputs->datasets[5].timestamp.tv_sec, 1234);
    EXPECT_EQ(outputs->datasets[5].timestamp.tv_nsec, 567000000L);
    EXPECT_EQ(outputs->datasets[5].header_value, 0xFEEDFACECAFEBEEFULL);
    EXPECT_EQ(outputs->datasets[5].desc_attr, 0xA7u);
}

// Mask 0 must not look at any description: every offset here points nowhere.
TEST(ValidSnapshot, MaskZeroClearsRecordsWithoutReadingDescriptions)
{
    Shape shape;
    for (int i = 0; i < snapshot::kCategories; ++i) {
        // These offsets point far past the snapshot's end, so a successful parse shows none was
        // followed.
        shape.categories[i].desc_offset = UINT64_MAX;
        shape.categories[i].dataset_offset = UINT64_MAX;
    }
    auto outputs = make_outputs();
    // A null record for category 6 is also accepted when nothing is requested; the checks below
    // skip it.
    outputs->pointers[6] = nullptr;
    ASSERT_EQ(parse(shape, 0, *outputs), 0);
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        if (i != 6) {
            EXPECT_EQ(outputs->datasets[i].instance_count, 0u) << i;
            // instance_count goes to 0 but desc_attr keeps kUntouched, so the records were cleared
            // without any description being read.
            EXPECT_EQ(outputs->datasets[i].desc_attr, Outputs::kUntouched) << i;
        }
    }
}

TEST(ValidSnapshot, UnrequestedCategoryMayLackItsRecord)
{
    Shape shape;
    shape.categories[1] = snapshot::category_with(3, {{4, 0}});
    auto outputs = make_outputs();
    // Category 0 is outside the mask, so its missing record is never needed.
    outputs->pointers[0] = nullptr;
    ASSERT_EQ(parse(shape, 1u << 1, *outputs), 0);
    EXPECT_EQ(outputs->datasets[1].instance_count, 1u);
    EXPECT_STREQ(outputs->datasets[1].instances[0].name, "dlox4");
    // Category 2 is unrequested but still has a record, and its instance count is cleared to 0.
    EXPECT_EQ(outputs->datasets[2].instance_count, 0u);
}

TEST(ValidSnapshot, UnprovidedCategoryStopsAfterEarlierCategoriesAreFilled)
{
    const char *const rows[] = {"description", "dataset"};
    for (const char *missing : rows) {
        SCOPED_TRACE(missing);
        // Three instances of four items per category; category 4 then loses one of its two
        // offsets.
        Shape shape = snapshot::full_shape(3, 4);
        if (std::string(missing) == "description")
            shape.categories[4].has_description = false;
        else
            shape.categories[4].has_dataset = false;
        auto outputs = make_outputs();
        // 22 comes back for category 4, yet categories 0 to 3 before it are already filled, while
        // 4 and 5 keep kUntouched counts: the parse stops at the first failing category.
        ASSERT_EQ(parse(shape, 0xFF, *outputs), 22);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(outputs->datasets[i].instance_count, 3u) << i;
            EXPECT_EQ(outputs->datasets[i].header_value, 0xC0FFEE00ULL + i) << i;
            expect_items(outputs->datasets[i].instances[2], 3, 4);
        }
        EXPECT_EQ(outputs->datasets[4].instance_count, Outputs::kUntouched);
        EXPECT_EQ(outputs->datasets[5].instance_count, Outputs::kUntouched);
    }
}

// Category 2 with one record of 167 values after `category`'s description: all
// 167 must come back as one instance's items, however long the description says
// it is.
void expect_167_items(snapshot::Category category)
{
    Shape shape;
    // Tag 1 matches what expect_items checks for instance 0.
    category.stream.push_back(snapshot::data_tlv(0, 0, snapshot::marked_values(1, 167)));
    shape.categories[2] = category;
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1u << 2, *outputs), 0);
    ASSERT_EQ(outputs->datasets[2].instance_count, 1u);
    expect_items(outputs->datasets[2].instances[0], 1, 167);
}

TEST(ValidSnapshot, DescriptionOf2000BytesGives167Ids)
{
    snapshot::Category category = snapshot::category_with(250, {});
    // 250 ids make 2000 bytes; only the first 167, the item limit, come back as items.
    ASSERT_EQ(category.ids.size() * 8, 2000u);
    expect_167_items(category);
}

// The limit applies to the full 64-bit length: a length whose eighth does not
// fit 32 bits must not wrap to a handful of ids.
TEST(ValidSnapshot, HugeDescriptionLengthStillGives167Ids)
{
    snapshot::Category category = snapshot::category_with(167, {});
    // (2^35 + 8) / 8 = 2^32 + 1, which cut to 32 bits would be just 1 id; the full value must
    // instead be capped at 167.
    category.desc_length = (1ULL << 35) + 8;
    expect_167_items(category);
}

TEST(ValidSnapshot, InstancesAreNumberedByCategoryKind)
{
    const std::vector<std::pair<uint32_t, uint32_t>> pairs = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // With sub-indices 0 and 1 the span is 2, so categories 3, 4 and 6 number instances index * 2
    // + sub-index, giving 0 to 3; categories 0 and 7 use the index alone, so two instances share
    // each name.
    struct Row {
        int category;
        std::vector<std::string> names;
        std::vector<uint32_t> numbers;
    } rows[] = {
        {3, {"netport0", "netport1", "netport2", "netport3"}, {0, 1, 2, 3}},
        {4, {"netport0", "netport1", "netport2", "netport3"}, {0, 1, 2, 3}},
        {6, {"netport0", "netport1", "netport2", "netport3"}, {0, 1, 2, 3}},
        {0, {"dlox0", "dlox0", "dlox1", "dlox1"}, {0, 0, 1, 1}},
        {7, {"dlox0", "dlox0", "dlox1", "dlox1"}, {0, 0, 1, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.category);
        Shape shape;
        shape.categories[row.category] = snapshot::category_with(2, pairs);
        auto outputs = make_outputs();
        ASSERT_EQ(parse(shape, 1u << row.category, *outputs), 0);
        const zuror_dataset_t &dataset = outputs->datasets[row.category];
        ASSERT_EQ(dataset.instance_count, 4u);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(dataset.instances[k].name, row.names[k]);
            EXPECT_EQ(dataset.instances[k].number, row.numbers[k]);
            expect_items(dataset.instances[k], k + 1, 2);
        }
    }
}

// The span is the largest sub-index plus one: with sub-indices up to 3 the
// index counts in steps of 4; the largest index and sub-index still fit a name.
TEST(ValidSnapshot, PortSpanFollowsTheLargestSubIndex)
{
    Shape shape;
    // The largest sub-index, 15, makes the span 16: (0,3) gives 3, (2,1) gives 33, and (4095,15)
    // gives 65535, the largest number a name must hold.
    shape.categories[3] = snapshot::category_with(1, {{0, 3}, {2, 1}, {4095, 15}});
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1u << 3, *outputs), 0);
    const zuror_dataset_t &dataset = outputs->datasets[3];
    ASSERT_EQ(dataset.instance_count, 3u);
    EXPECT_EQ(dataset.instances[0].number, 3u);
    EXPECT_EQ(dataset.instances[1].number, 2u * 16 + 1);
    EXPECT_STREQ(dataset.instances[2].name, "netport65535");
}

TEST(ValidSnapshot, FillersAreSkippedInBothPasses)
{
    Shape shape;
    snapshot::Category category = snapshot::category_with(3, {{5, 0}, {9, 0}});
    // The stream ends up as filler(2), DATA(5,0), filler(0), filler(7), DATA(9,0), filler(1), then
    // the closing TLV, so fillers sit before, between and after the data.
    category.stream.insert(category.stream.begin(), snapshot::filler(2));
    category.stream.insert(category.stream.begin() + 2, snapshot::filler(0));
    category.stream.insert(category.stream.begin() + 3, snapshot::filler(7));
    category.stream.push_back(snapshot::filler(1));
    shape.categories[0] = category;
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1, *outputs), 0);
    ASSERT_EQ(outputs->datasets[0].instance_count, 2u);
    EXPECT_STREQ(outputs->datasets[0].instances[0].name, "dlox5");
    EXPECT_STREQ(outputs->datasets[0].instances[1].name, "dlox9");
    expect_items(outputs->datasets[0].instances[0], 1, 3);
    expect_items(outputs->datasets[0].instances[1], 2, 3);
}

// The closing TLV's length is never looked at, and DATA TLVs after it are not
// part of the stream.
TEST(ValidSnapshot, AnyOtherTagClosesTheStream)
{
    for (uint8_t tag : {uint8_t{7}, uint8_t{5}, uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(tag));
        Shape shape;
        snapshot::Category category = snapshot::category_with(2, {{0, 0}, {1, 0}});
        // A length of UINT64_MAX would overflow any walk that stepped over it; tags 7, 5 and 0xFF
        // all end the stream here.
        category.stream.push_back(snapshot::Tlv{snapshot::tlv_word(tag), UINT64_MAX, {}});
        category.stream.push_back(snapshot::data_tlv(2, 0, {1, 2}));
        shape.categories[7] = category;
        auto outputs = make_outputs();
        ASSERT_EQ(parse(shape, 1u << 7, *outputs), 0);
        // The DATA TLV written after the closer is not counted.
        EXPECT_EQ(outputs->datasets[7].instance_count, 2u);
        EXPECT_STREQ(outputs->datasets[7].instances[1].name, "dlox1");
    }
}

TEST(ValidSnapshot, StreamBeyond144DataTlvsIsCut)
{
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // 150 DATA TLVs, which is 6 over the 144-instance limit.
    for (uint32_t k = 0; k < 150; ++k)
        pairs.emplace_back(k, 0);
    Shape shape;
    shape.categories[1] = snapshot::category_with(2, pairs);
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1u << 1, *outputs), 0);
    ASSERT_EQ(outputs->datasets[1].instance_count, 144u);
    EXPECT_STREQ(outputs->datasets[1].instances[143].name, "dlox143");
    // Only the first 144 are kept; the last kept one has index 143 and tag 144.
    expect_items(outputs->datasets[1].instances[143], 144, 2);
}

// A dataset header flush with the region end leaves no room for a TLV: the
// stream is empty, not broken.
TEST(ValidSnapshot, StreamWithoutRoomForATlvIsEmpty)
{
    Shape shape;
    shape.categories[7] = snapshot::category_with(2, {});
    // With no closing TLV, only 15 padding bytes follow the last dataset header, one short of a
    // 16-byte TLV header.
    shape.categories[7].closing.reset();
    shape.dyn_padding = 15;
    auto outputs = make_outputs();
    ASSERT_EQ(parse(shape, 1u << 7, *outputs), 0);
    EXPECT_EQ(outputs->datasets[7].instance_count, 0u);
    // No instance was written, so instance 0's item_count still holds kUntouched.
    EXPECT_EQ(outputs->datasets[7].instances[0].item_count, Outputs::kUntouched);
}

TEST(ValidSnapshot, DescriptionWithoutIdsGivesInstancesWithoutItems)
{
    Shape shape;
    shape.categories[2] = snapshot::category_with(0, {{1, 0}});
    auto outputs = make_outputs();
    // A null items pointer: with zero ids, the parser must not write through it.
    outputs->datasets[2].instances[0].items = nullptr;
    ASSERT_EQ(parse(shape, 1u << 2, *outputs), 0);
    ASSERT_EQ(outputs->datasets[2].instance_count, 1u);
    EXPECT_EQ(outputs->datasets[2].instances[0].item_count, 0u);
    EXPECT_STREQ(outputs->datasets[2].instances[0].name, "dlox1");
}

} // namespace
