// The parser's surroundings: the page size, the message switch, the header's
// C layout, and the data pass on streams the count pass would never hand it.
#include "kavsmi/link_telemetry.h"
#include "kavsmi/zuror_log.h"
#include "record_layout.h"
#include "smi/telemetry/telemetry_internal.h"
#include "snapshot_builder.h"
#include "telemetry_fixture.h"

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
// Checks the parts around the telemetry parser that a whole snapshot cannot test on their own.
// These are the page-size helper and its fallback, the log switch read from ZUROR_LOG_ENVIRONMENT,
// C/C++ agreement on the public record layout, and populate_instances given raw streams directly.
// The telemetry_c_ symbols give the C build's view, which is compared against values computed
// here. Tests that change zuror_log_enabled or the environment put the old values back before they
// return, so later tests find them as they were.
extern const size_t telemetry_c_layout[];
extern const size_t telemetry_c_layout_count;
// The C side's pointer to the parse entry; it must equal &link_telemetry_parse, so both builds
// reach one function.
extern int (*const telemetry_c_parse)(const void *, size_t, uint32_t, zuror_dataset_t *[8]);
extern int *const telemetry_c_log_switch;
}

namespace
{

using telemetry_test::make_outputs;
using telemetry_test::StderrCapture;

TEST(PageSize, IsTheSystemPageSize)
{
#if defined(__x86_64__)
    // The library is built for x86-64, whose pages are 4 KiB.
    EXPECT_EQ(zuror_get_page_size(), size_t{4096});
#else
    // Only x86-64 has a fixed expected size, so other platforms skip rather than assert a value
    // they may not use.
    GTEST_SKIP() << "the page size is fixed only on x86-64";
#endif
}

TEST(PageSize, FallsBackTo4096WhenTheSystemGivesNone)
{
    // Each row maps what the system reports to the size used: -1 and 0 both give 4096, and any
    // positive value passes through unchanged.
    struct Row {
        long reported;
        uint64_t used;
    } rows[] = {{-1, 4096}, {0, 4096}, {4096, 4096}, {16384, 16384}, {65536, 65536}};
    for (const Row &row : rows)
        EXPECT_EQ(zuror::page_size_or_fallback(row.reported), row.used) << row.reported;
}

// The switch is set when the library loads, so each case starts a fresh copy of
// this program (the death test's re-run) with the variable as the row gives it,
// and reads the switch there.
TEST(LogSwitchDeathTest, IsOffUnlessTheEnvironmentAsked)
{
    // The threadsafe style re-executes the test binary for each EXPECT_EXIT, so the child reads
    // the variable again at load time with the row's value; the fast style would fork a child that
    // inherits the switch already set here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *saved = getenv(ZUROR_LOG_ENVIRONMENT);
    // Copied into a string because the setenv and unsetenv calls below may invalidate the pointer
    // getenv returned.
    const std::optional<std::string> saved_value =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    // Only an unset variable, an empty value or exactly "0" leave logging off; any other text,
    // even "00", turns it on.
    struct Row {
        const char *value; // null: variable unset
        int enabled;
    } rows[] = {{nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"yes", 1}, {"00", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        if (row.value != nullptr)
            ASSERT_EQ(setenv(ZUROR_LOG_ENVIRONMENT, row.value, 1), 0);
        else
            ASSERT_EQ(unsetenv(ZUROR_LOG_ENVIRONMENT), 0);
        // The child's exit code is 10 plus the switch, so 10 or 11; the offset keeps an ordinary
        // exit(0) or exit(1) from being read as a switch value.
        EXPECT_EXIT(_exit(10 + zuror_log_enabled), ::testing::ExitedWithCode(10 + row.enabled), "");
    }
    if (saved_value)
        setenv(ZUROR_LOG_ENVIRONMENT, saved_value->c_str(), 1);
    else
        unsetenv(ZUROR_LOG_ENVIRONMENT);
}

TEST(LogSwitch, FollowsTheEnvironmentVariable)
{
    const int saved_switch = zuror_log_enabled;
    const char *saved = getenv(ZUROR_LOG_ENVIRONMENT);
    const std::optional<std::string> saved_value =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    // `before` is the switch when zuror_log_apply_environment runs: an unset variable leaves it as
    // it was (0 stays 0, 1 stays 1), while a set variable overrides it.
    struct Row {
        const char *value; // null: variable unset
        int before;
        int after;
    } rows[] = {{nullptr, 0, 0}, {nullptr, 1, 1}, {"", 1, 0},  {"0", 1, 0},
                {"1", 0, 1},     {"yes", 0, 1},   {"00", 0, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        if (row.value != nullptr)
            ASSERT_EQ(setenv(ZUROR_LOG_ENVIRONMENT, row.value, 1), 0);
        else
            ASSERT_EQ(unsetenv(ZUROR_LOG_ENVIRONMENT), 0);
        // Presetting the switch lets each row tell an override apart from an untouched value.
        zuror_log_enabled = row.before;
        zuror_log_apply_environment();
        EXPECT_EQ(zuror_log_enabled, row.after);
    }
    if (saved_value)
        setenv(ZUROR_LOG_ENVIRONMENT, saved_value->c_str(), 1);
    else
        unsetenv(ZUROR_LOG_ENVIRONMENT);
    // Restored separately because zuror_log_apply_environment changed the live switch in this
    // process.
    zuror_log_enabled = saved_switch;
}

TEST(PublicHeader, HasTheSameLayoutInC)
{
    // The same sizeof/offsetof list the C side expands, so a padding or type-size difference shows
    // up at its entry index.
    const size_t cxx_layout[] = {TELEMETRY_RECORD_LAYOUT};
    // Asserted first: with unequal counts, the loop would index past the end of the C array.
    ASSERT_EQ(telemetry_c_layout_count, std::size(cxx_layout));
    for (size_t i = 0; i < std::size(cxx_layout); ++i)
        EXPECT_EQ(telemetry_c_layout[i], cxx_layout[i]) << "entry " << i;
    // Comparing addresses shows the C side refers to the very same function and switch variable,
    // not copies of them.
    EXPECT_EQ(telemetry_c_parse, &link_telemetry_parse);
    EXPECT_EQ(telemetry_c_log_switch, &zuror_log_enabled);
}

// The data pass on its own: streams that disagree with the instance count it
// is given. A snapshot cannot reach these, since the count pass has walked
// the same stream first, but the pass must still stay inside the region.
struct StreamCase {
    const char *name;
    std::vector<snapshot::Tlv> tlvs;
    uint32_t instance_count;
    // When set, the region is cut to this many bytes, which can end a TLV partway through.
    std::optional<size_t> region_size; // cut the region here
    int expected;
    std::string message;
};

// Concatenates the TLVs alone, with no dataset header and no closing TLV unless one is listed,
// giving the raw bytes populate_instances walks.
std::vector<unsigned char> stream_bytes(const std::vector<snapshot::Tlv> &tlvs)
{
    std::vector<unsigned char> bytes;
    for (const snapshot::Tlv &tlv : tlvs)
        snapshot::put_tlv(bytes, tlv);
    return bytes;
}

TEST(DataPass, StreamsThatDoNotHoldTheCountedInstancesAreRefused)
{
    const std::string prefix = "telemetry_parse: category 2: ";
    const snapshot::Tlv data = snapshot::data_tlv(1, 0, {7, 8});
    const snapshot::Tlv closing{snapshot::tlv_word(7), 0, {}};
    // The wrap cases rely on overflowing sums: a 16-byte header plus length UINT64_MAX gives 15,
    // and plus UINT64_MAX - 15 gives 2^64, i.e. 0. For values_cut_by_region_end, header 16 + two
    // values 16 = 32 bytes, so a 31-byte region drops the last value byte.
    const StreamCase cases[] = {
        {"more_instances_than_data_tlvs",
         {data, closing},
         2,
         std::nullopt,
         5,
         prefix + "unexpected tag in data pass\n"},
        {"region_ends_before_next_instance",
         {data},
         2,
         std::nullopt,
         5,
         prefix + "TLV walk exceeded dyn region in data pass\n"},
        {"empty_region", {}, 1, std::nullopt, 5, prefix + "unexpected tag in data pass\n"},
        {"filler_running_past_region",
         {snapshot::Tlv{snapshot::tlv_word(0), 1ULL << 40, {}}, data},
         1,
         std::nullopt,
         5,
         prefix + "TLV walk exceeded dyn region in data pass\n"},
        {"filler_length_wraps",
         {snapshot::Tlv{snapshot::tlv_word(0), UINT64_MAX, {}}, data},
         1,
         std::nullopt,
         5,
         prefix + "TLV walk exceeded dyn region in data pass\n"},
        {"data_length_wraps_before_next_instance",
         {snapshot::Tlv{data.word, UINT64_MAX - 15, {7, 8}}, data},
         2,
         std::nullopt,
         5,
         prefix + "TLV walk exceeded dyn region in data pass\n"},
        {"values_cut_by_region_end",
         {data},
         1,
         size_t{16 + 15},
         5,
         prefix + "data values exceed dyn region\n"},
        {"data_tlv_too_short",
         {snapshot::data_tlv(1, 0, {7})},
         1,
         std::nullopt,
         5,
         prefix + "DATA TLV too short for 2 items\n"},
        {"last_instance_flush_with_region_end", {data}, 1, std::nullopt, 0, ""},
    };
    // The word and length of this TLV become two ids, 0x1000 and 0x1001; with item_count 2 the
    // pass reads these 16 bytes as ids, hence items[1].id == 0x1001 in the passing case.
    const std::vector<unsigned char> ids = stream_bytes({snapshot::Tlv{0x1000, 0x1001, {}}});

    const int saved = zuror_log_enabled;
    // Logging is forced on so each refusal prints; the captured text is compared exactly, and the
    // empty message for success shows nothing was printed.
    zuror_log_enabled = 1;
    for (const StreamCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> region = stream_bytes(c.tlvs);
        const size_t size = c.region_size.value_or(region.size());
        // Exactly sized copy, so a read past the region is a read past the allocation.
        std::vector<unsigned char> exact(region.begin(), region.begin() + size);
        zuror_stream_t stream{};
        stream.region = exact.data();
        stream.region_size = exact.size();
        stream.ids = ids.data();
        stream.item_count = 2;
        // With span 1 the index alone is the instance number, seen as "dlox1" for data_tlv(1, 0,
        // ...) in the passing case.
        stream.sub_index_span = 1;
        stream.category = 2;
        auto outputs = make_outputs();
        StderrCapture capture;
        ASSERT_TRUE(capture.active());
        EXPECT_EQ(populate_instances(&stream, c.instance_count, outputs->datasets[2].instances),
                  c.expected);
        EXPECT_EQ(capture.text(), c.message);
        if (c.expected == 0) {
            EXPECT_STREQ(outputs->datasets[2].instances[0].name, "dlox1");
            EXPECT_EQ(outputs->datasets[2].instances[0].items[1].id, 0x1001u);
            EXPECT_EQ(outputs->datasets[2].instances[0].items[1].value, 8u);
        }
    }
    zuror_log_enabled = saved;
}

TEST(DataPass, NoInstanceArrayIsRefused)
{
    std::vector<unsigned char> region = stream_bytes({snapshot::data_tlv(0, 0, {})});
    zuror_stream_t stream{};
    stream.region = region.data();
    stream.region_size = region.size();
    stream.sub_index_span = 1;
    // With no instance array, a count of 1 is refused with 22, while a count of 0 succeeds because
    // no instance needs writing.
    EXPECT_EQ(populate_instances(&stream, 1, nullptr), 22);
    EXPECT_EQ(populate_instances(&stream, 0, nullptr), 0);
}

} // namespace
