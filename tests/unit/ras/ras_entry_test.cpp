// Entry points: register positions, record kinds, and the ids of decoded records.
#include "kavsmi/boot_decode.h"
#include "kavsmi/ras_entry.h"
#include "kavsmi/ravik_version.h"
#include "ras_records.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

// Defined in a C translation unit, so it needs C linkage to link with this C++ test.
extern "C" int ras_headers_c_probe(void);

namespace
{

using namespace ras_test;

// Lets unique_ptr release decoded objects through json_free, so an ASSERT that ends a test early
// still frees what the decoders returned.
struct JsonDeleter {
    void operator()(json_value_t *value) const { json_free(value); }
};
using Json = std::unique_ptr<json_value_t, JsonDeleter>;

using Dump = std::array<uint64_t, 16>;

// A 16-value dump with the four registers in place and `noise` everywhere else.
Dump dump_of(uint64_t status, uint64_t address, uint64_t ipid_value, uint64_t synd,
             uint64_t noise = 0)
{
    Dump dump;
    dump.fill(noise);
    // A 16-value dump keeps status, address, IPID and syndrome at indices 1, 2, 5 and 6, while the
    // four-value form below puts them at 0 to 3.
    dump[1] = status;
    dump[2] = address;
    dump[5] = ipid_value;
    dump[6] = synd;
    return dump;
}

// One row per value count and record kind; decodes says whether decode_error_info must return an
// object.
struct ShapeCase {
    const char *name;
    size_t count;
    uint16_t kind;
    bool decodes;
};

TEST(RasEntry, CountAndKindDecideWhetherARecordDecodes)
{
    Dump dump = dump_of(valid | uc, 0x40, ordo1, 0x7);
    // Kind 1 decodes only with exactly 4 or 16 values, and kind 9 with 4, 8 or 16 but not with
    // none; kinds 0, 2 and 0xFFFF are refused.
    const ShapeCase cases[] = {
        {"bank, 4 values", 4, 1, true},    {"bank, 16 values", 16, 1, true},
        {"bank, 8 values", 8, 1, false},   {"bank, no values", 0, 1, false},
        {"bank, 17 values", 17, 1, false}, {"kind 2", 16, 2, false},
        {"kind 0", 4, 0, false},           {"kind 0xFFFF", 4, 0xFFFF, false},
        {"boot, 4 values", 4, 9, true},    {"boot, 16 values", 16, 9, true},
        {"boot, 8 values", 8, 9, true},    {"boot, no values", 0, 9, false},
    };
    for (const ShapeCase &c : cases) {
        Json object(decode_error_info(dump.data(), c.count, 0, 0, c.kind));
        EXPECT_EQ(object != nullptr, c.decodes) << c.name;
        // decode_afid must agree with the id stored in the decoded object, and must give -1
        // wherever no object is produced.
        int id = decode_afid(dump.data(), c.count, 0, 0, c.kind);
        if (c.decodes)
            EXPECT_EQ(id, decode_error_info_afid(object.get())) << c.name;
        else
            EXPECT_EQ(id, -1) << c.name;
    }
    // A null dump is refused for both kinds even when the count alone would be accepted.
    for (uint16_t kind : {1, 9}) {
        EXPECT_EQ(decode_error_info(nullptr, 16, 0, 0, kind), nullptr) << kind;
        EXPECT_EQ(decode_afid(nullptr, 16, 0, 0, kind), -1) << kind;
    }
}

TEST(RasEntry, FourAndSixteenValuesReadTheSameRegisters)
{
    // ext(5) puts 5 in the extended error code at bit 16; with the memory-controller IPID ordo1
    // this reads as RdCrcErr.
    const uint64_t status = valid | uc | tcc | ext(5);
    const uint64_t four[4] = {status, 0x1234, ordo1, 0x55};
    Json from_four(decode_error_info(four, 4, 0, 0, 1));
    ASSERT_TRUE(from_four);
    EXPECT_EQ(member(from_four.get(), "error_type"), "RdCrcErr");
    EXPECT_EQ(member(from_four.get(), "address"), "0x1234");
    EXPECT_EQ(member(from_four.get(), "syndrome"), "0x55");

    // The four-value decode is the reference text that every 16-value dump must reproduce.
    const std::string expected = text_of(from_four.get());
    // Noise fills the slots the decoder must skip; using status and ordo1 as noise catches a
    // decoder that reads a register copy from the wrong slot.
    const uint64_t noises[] = {0, ~0ull, 0x0123456789ABCDEFull, status, ordo1};
    for (uint64_t noise : noises) {
        Dump dump = dump_of(status, 0x1234, ordo1, 0x55, noise);
        Json from_dump(decode_error_info(dump.data(), 16, 0, 0, 1));
        ASSERT_TRUE(from_dump);
        EXPECT_EQ(text_of(from_dump.get()), expected) << std::hex << noise;
        // 21 is the id of a fatal HBM read CRC error, as in the catalog rows below.
        EXPECT_EQ(decode_afid(dump.data(), 16, 0, 0, 1), 21) << std::hex << noise;
    }
}

struct RecordCase {
    const char *name;
    uint32_t flags;
    uint64_t status;
    uint64_t ipid;
    uint64_t synd;
    int id;
};

TEST(RasEntry, DecodedRecordsMapToCatalogIds)
{
    // Flag 8 makes the record a bad-page threshold event, so it gets id 19 although telvo0 is the
    // chip-link bank. The two rows expecting 15 show that the package link and the security
    // processor's link share one id.
    const RecordCase cases[] = {
        {"bad-page threshold", 8, valid | ext(5), telvo0, 0, 19},
        {"HBM read CRC, fatal", 0, valid | uc | tcc | ext(5), ordo1, 0, 21},
        {"HBM ECS, fatal", 0, valid | pcc | ext(4), ordo1, 0, 25},
        {"HBM any, corrected", 0, valid | ext(2), ordo1, 0, 24},
        {"HBM on-die ECC, non-fatal", 0, valid | uc | ext(0), ordo1, 0, 22},
        {"poisoned write, non-fatal", 0, valid | poison | pcc | ext(1), ordo1, 0, 34},
        {"controller error, corrected", 0, valid | ext(7), ordo1, 0, 29},
        {"watchdog from compute-die table", 0, valid | pcc | ext(0x3B), lumo1_gfx1, 0x02, 27},
        {"assertion from base-die table", 0, valid | pcc | ext(0x3D), kest0_fabric, 0x01, 26},
        {"chip link, fatal", 0, valid | pcc | ext(2), telvo0, 0, 18},
        {"package link, corrected", 0, valid | ext(1), mirra0, 0, 15},
        {"security processor package link", 0, valid | ext(0), sorn0, 0, 15},
        {"host link AER, fatal", 0, valid | uc | tcc | ext(0), serdes0, 0, 14},
        {"host link type outside the catalog", 0, valid | ext(1), serdes0, 0, 34},
        {"severity unknown", 0, valid | tcc | ext(2), lumo0_gfx0, 0, 33},
        {"unknown bank, deferred", 0, valid | deferred, unknown_bank, 0, 28},
    };
    for (const RecordCase &c : cases) {
        Dump dump = dump_of(c.status, 0, c.ipid, c.synd);
        EXPECT_EQ(decode_afid(dump.data(), 16, c.flags, 0, 1), c.id) << c.name;
        // aux is carried, never interpreted.
        EXPECT_EQ(decode_afid(dump.data(), 16, c.flags, 0xFFFF, 1), c.id) << c.name;
    }
}

struct BootWordsCase {
    const char *name;
    std::vector<uint64_t> words;
    int id;
};

TEST(RasEntry, BootRecordsNameTheirFirstMessage)
{
    // The id follows the class in the low byte of the first used word. 0x0000000400000104 gives 4;
    // 0 and 0xFF00 are passed over before 0x0B gives 11; 0x0102 gives 2; an unlisted class such as
    // 0xC8 gives 6. With no used word there is no id.
    const BootWordsCase cases[] = {
        {"first word", {0x0000000400000104ull, 0x01}, 4},
        {"unused slots skipped", {0, 0xFF00, 0x0B, 0x01}, 11},
        {"class outside the list", {0xC8}, 6},
        {"class in the low byte only", {0x0102}, 2},
        {"reserved bits ignored", {0xFFFFFFFF00000007ull}, 7},
        {"no used word", {0, 0, 0, 0}, -1},
    };
    for (const BootWordsCase &c : cases) {
        EXPECT_EQ(decode_afid(c.words.data(), c.words.size(), 0, 0, 9), c.id) << c.name;
    }
}

TEST(BootDecode, MessagesCarryTypeStageAndDetail)
{
    // Word 0 is skipped, so msg1 comes from the second word: the low byte 0x04 names the type, the
    // next byte 0x2A is stage 42, and 0xABC above it is the detail, while the top 0xFFFF bits do
    // not appear. Flags print in hex and aux in decimal.
    const uint64_t words[] = {0, 0xFFFF00000ABC2A04ull, 0x0C};
    Json object(boot_decode_orchestrator(words, 3, 0x8, 77, 9));
    ASSERT_TRUE(object);
    EXPECT_EQ(text_of(object.get()),
              R"({"record":"boot","flags":"0x8","aux":"77",)"
              R"("msg1":{"error_type":"HBM Training","stage":"42","detail":"0xabc"},)"
              R"("msg2":{"error_type":"Boot Controller Generic","stage":"0","detail":"0x0"}})");

    // A kind-1 request, zero words, one word over BOOT_RECORD_MAX_WORDS and a null array are each
    // refused with null.
    EXPECT_EQ(boot_decode_orchestrator(words, 3, 0, 0, 1), nullptr);
    EXPECT_EQ(boot_decode_orchestrator(words, 0, 0, 0, 9), nullptr);
    uint64_t many[BOOT_RECORD_MAX_WORDS + 1] = {};
    EXPECT_EQ(boot_decode_orchestrator(many, BOOT_RECORD_MAX_WORDS + 1, 0, 0, 9), nullptr);
    EXPECT_EQ(boot_decode_orchestrator(nullptr, 1, 0, 0, 9), nullptr);
}

TEST(RavikVersion, ReportsTwoZeroZero)
{
    EXPECT_EQ(ravik_get_version_major(), 2);
    EXPECT_EQ(ravik_get_version_minor(), 0);
    EXPECT_EQ(ravik_get_version_patch(), 0);
    EXPECT_STREQ(ravik_get_version_string(), "2.0.0");
    ravik_version_info_t info = ravik_get_version_info();
    EXPECT_EQ(info.major, 2);
    EXPECT_EQ(info.minor, 0);
    EXPECT_EQ(info.patch, 0);
    EXPECT_STREQ(info.version, "2.0.0");
}

TEST(RasHeaders, UsableFromC)
{
    // The probe is compiled as C11 from the public headers alone.
    EXPECT_EQ(ras_headers_c_probe(), 22);
}

} // namespace
