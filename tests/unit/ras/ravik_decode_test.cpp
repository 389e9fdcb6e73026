/*
 * Feeds ravik_decode one set of STATUS, ADDR, IPID and SYND values with flags, and checks the JSON
 * object it builds. Alongside it, the test calls the ravik::detail rule functions that supply the
 * object's fields. Severity comes from the first status rule that matches. Category follows bank
 * and type, and type comes from a die table, the threshold flag or the bank's own table. Location
 * fields come from the IPID instance id, and numbers are checked as unpadded text; each result is
 * held in a unique_ptr that frees it with json_free.
 */
#include "kavsmi/ravik_decode.h"
#include "ras_records.h"
#include "smi/ras/ravik_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace ras_test;

struct JsonDeleter {
    void operator()(json_value_t *value) const { json_free(value); }
};
using Json = std::unique_ptr<json_value_t, JsonDeleter>;

Json decode(uint64_t status, uint64_t address, uint64_t ipid_value, uint64_t synd,
            uint32_t flags = 0)
{
    // Fills ravik_raw_data_t in its declared order: the four registers, then flags, with the last
    // field zero.
    ravik_raw_data_t data{status, address, ipid_value, synd, flags, 0};
    return Json(ravik_decode(&data));
}

struct SeverityCase {
    const char *name;
    uint32_t flags;
    uint64_t status;
    const char *severity;
};

TEST(RavikDecode, SeverityFirstMatchingRuleWins)
{
    // The rows give the ranking. Flag 8 comes first, then poison, which outranks pcc. pcc alone is
    // Fatal. tcc is Fatal with uc and UNKNOWN without it, even beside deferred. uc or deferred
    // alone gives non-fatal, and nothing set gives Corrected. 0xF7 is every low flag bit except 8,
    // so only flag 8 counts.
    const SeverityCase cases[] = {
        {"nothing set", 0, valid, "Corrected"},
        {"uc", 0, uc, "Uncorrected, Non-fatal"},
        {"uc and tcc", 0, uc | tcc, "Fatal"},
        {"tcc only", 0, tcc, "UNKNOWN"},
        {"deferred", 0, deferred, "Uncorrected, Non-fatal"},
        {"pcc", 0, pcc, "Fatal"},
        {"pcc beats deferred", 0, pcc | deferred, "Fatal"},
        {"poison beats pcc and uc", 0, poison | pcc | uc | tcc, "Uncorrected, Non-fatal"},
        {"tcc beats deferred", 0, tcc | deferred, "UNKNOWN"},
        {"threshold flag", 8, 0, "Fatal"},
        {"threshold flag beats poison", 8, poison, "Fatal"},
        {"other flags ignored", 0xF7, 0, "Corrected"},
    };
    for (const SeverityCase &c : cases) {
        ravik_status_t status;
        // Each row checks the rule function directly and then through a full decode, so the two
        // paths must agree.
        ravik_status_init(&status, c.status);
        EXPECT_STREQ(ravik::detail::severity_text(c.flags, status), c.severity) << c.name;
        Json object = decode(c.status, 0, ordo1, 0, c.flags);
        ASSERT_TRUE(object) << c.name;
        EXPECT_EQ(member(object.get(), "severity"), c.severity) << c.name;
    }
}

struct CategoryCase {
    uint32_t flags;
    const char *bank;
    const char *type;
    const char *category;
};

TEST(RavikDecode, CategoryFollowsBankAndType)
{
    // The ordo types counted as HBM errors; any other ordo type falls to device internal errors.
    const char *hbm_types[] = {
        "On-die ECC", "WriteDataPoisonErr", "AddressCommandParityErr", "WriteDataCrcErr",
        "EcsErr",     "RdCrcErr",           "End-to-end CRC"};
    for (const char *type : hbm_types)
        EXPECT_STREQ(ravik::detail::category_text(0, "ordo", type), "HBM Errors") << type;

    // Bank and type names match exactly, including case ("ecsErr" is not "EcsErr"). The telvo,
    // serdes and mirra banks give link errors for every type shown, but sorn only for MIRRA. A
    // null bank or type gives UNKNOWN, unless flag 8 forces HBM Errors.
    const CategoryCase cases[] = {
        {0, "ordo", "AddressMapErr", "Device Internal Errors"},
        {0, "ordo", "ecsErr", "Device Internal Errors"}, // case-sensitive
        {0, "pcs_telvo", "LinkDown", "Off-Package Link Errors"},
        {0, "dunel_serdes", "anything", "Off-Package Link Errors"},
        {0, "dunel_mirra", "UNKNOWN", "Off-Package Link Errors"},
        {0, "sorn", "MIRRA", "Off-Package Link Errors"},
        {0, "sorn", "FwAuthErr", "Device Internal Errors"},
        {0, "lumo_gfx", "MIRRA", "Device Internal Errors"},
        {0, "UNKNOWN", "UNKNOWN", "Device Internal Errors"},
        {0, "ordo", nullptr, "UNKNOWN"},
        {0, nullptr, "EcsErr", "UNKNOWN"},
        {8, "sorn", "MIRRA", "HBM Errors"},
        {8, nullptr, nullptr, "HBM Errors"},
    };
    for (const CategoryCase &c : cases) {
        EXPECT_STREQ(ravik::detail::category_text(c.flags, c.bank, c.type), c.category)
            << (c.bank ? c.bank : "null") << " / " << (c.type ? c.type : "null");
    }
}

struct TypeCase {
    const char *name;
    uint32_t flags;
    uint64_t status;
    uint64_t ipid;
    uint64_t synd;
    const char *bank;
    const char *type;
    const char *category;
};

TEST(RavikDecode, TypeComesFromDieTableThresholdOrBank)
{
    // Extended codes 0x3A to 0x3E on a compute- or base-die instance look up the low syndrome bits
    // in that die's table; for example, 0x3FF01 on lumo0_gfx0 reads as 0x01, Hardware Assertion.
    // The 0x39 and 0x3F rows, or another bank, fall back to the bank table or flag 8. A die type
    // that is found is kept even with flag 8.
    const TypeCase cases[] = {
        {"compute die 1", 0, ext(0x3A), lumo1_gfx1, 0x11, "lumo_gfx", "ComputeQueueHang",
         "Device Internal Errors"},
        {"compute die 0, high syndrome bits ignored", 0, ext(0x3E), lumo0_gfx0, 0x3FF01, "lumo_gfx",
         "Hardware Assertion (HWA)", "Device Internal Errors"},
        {"base die 0", 0, ext(0x3A), kest0_fabric, 0x30, "kest_fabric", "FabricDeadlock",
         "Device Internal Errors"},
        {"base die 1", 0, ext(0x3C), kest1_fabric, 0x02, "kest_fabric", "Watchdog Timeout (WDT)",
         "Device Internal Errors"},
        {"base-die code only in compute table", 0, ext(0x3A), kest0_fabric, 0x11, "kest_fabric",
         "UNKNOWN", "Device Internal Errors"},
        {"code missing from compute table", 0, ext(0x3A), lumo1_gfx1, 0x99, "lumo_gfx", "UNKNOWN",
         "Device Internal Errors"},
        {"other instance, category from bank", 0, ext(0x3A), serdes0, 0x11, "dunel_serdes",
         "UNKNOWN", "Off-Package Link Errors"},
        {"just below the die range", 0, ext(0x39), lumo1_gfx1, 0x11, "lumo_gfx", "UNKNOWN",
         "Device Internal Errors"},
        {"just above the die range", 0, ext(0x3F), lumo1_gfx1, 0x11, "lumo_gfx", "UNKNOWN",
         "Device Internal Errors"},
        {"bank type", 0, ext(4), ordo1, 0, "ordo", "EcsErr", "HBM Errors"},
        {"bank type outside the HBM list", 0, ext(7), ordo1, 0, "ordo", "AddressMapErr",
         "Device Internal Errors"},
        {"security processor link", 0, ext(0), sorn0, 0, "sorn", "MIRRA",
         "Off-Package Link Errors"},
        {"threshold whatever the bank", 8, ext(5), sorn0, 0, "sorn",
         "Bad Page Retirement Threshold", "HBM Errors"},
        {"threshold with die code keeps die type", 8, ext(0x3A), lumo1_gfx1, 0x20, "lumo_gfx",
         "DispatchTimeout", "HBM Errors"},
        {"unknown bank", 0, ext(0), unknown_bank, 0, "UNKNOWN", "UNKNOWN",
         "Device Internal Errors"},
    };
    for (const TypeCase &c : cases) {
        Json object = decode(c.status, 0, c.ipid, c.synd, c.flags);
        ASSERT_TRUE(object) << c.name;
        EXPECT_EQ(member(object.get(), "bank"), c.bank) << c.name;
        EXPECT_EQ(member(object.get(), "error_type"), c.type) << c.name;
        EXPECT_EQ(member(object.get(), "error_category"), c.category) << c.name;
    }
}

struct DieCase {
    uint32_t instance_id;
    const char *compute_code_type; // type of code 0x11, known to the compute-die table only
    const char *base_code_type;    // type of code 0x30, known to the base-die table only
};

TEST(RavikDecode, EveryDieInstancePicksItsTable)
{
    // The bank argument stays lumo_gfx throughout, so the table is chosen by instance id alone:
    // ids ending in 0 or 1 under 0x3843 and 0x3643 use the compute-die table, and 0x03B3 the
    // base-die one. A unit ending in 2, or the prefix 0x3743, matches neither table.
    const DieCase cases[] = {
        {0x38430400u, "ComputeQueueHang", "UNKNOWN"}, {0x38430401u, "ComputeQueueHang", "UNKNOWN"},
        {0x36430400u, "ComputeQueueHang", "UNKNOWN"}, {0x36430401u, "ComputeQueueHang", "UNKNOWN"},
        {0x03B30400u, "UNKNOWN", "FabricDeadlock"},   {0x03B30401u, "UNKNOWN", "FabricDeadlock"},
        {0x38430402u, "UNKNOWN", "UNKNOWN"},          {0x36430402u, "UNKNOWN", "UNKNOWN"},
        {0x03B30402u, "UNKNOWN", "UNKNOWN"},          {0x37430400u, "UNKNOWN", "UNKNOWN"},
    };
    for (const DieCase &c : cases) {
        EXPECT_STREQ(ravik::detail::error_type_text(0, "lumo_gfx", 0x3A, c.instance_id, 0x11),
                     c.compute_code_type)
            << std::hex << c.instance_id;
        EXPECT_STREQ(ravik::detail::error_type_text(0, "lumo_gfx", 0x3E, c.instance_id, 0x30),
                     c.base_code_type)
            << std::hex << c.instance_id;
    }
}

TEST(RavikDecode, WholeObjectInOrder)
{
    // Keys must appear in exactly this order. The low byte 0x01 of ordo1's instance id gives oam
    // 0, kest 1 and the instance name ordo1.
    Json object = decode(valid | uc | scrub | deferred | ext(5), 0x1000, ordo1, 0xABCDEF);
    ASSERT_TRUE(object);
    EXPECT_EQ(text_of(object.get()),
              R"({"bank":"ordo","error_location":{"oam":"0","kest":"1","instance":"ordo1"},)"
              R"("severity":"Uncorrected, Non-fatal","scrub":"1","poison":"0","deferred":"1",)"
              R"("err_ext":"5","error_category":"HBM Errors","error_type":"RdCrcErr",)"
              R"("address":"0x1000","syndrome":"0xabcdef"})");
}

struct LocationCase {
    uint64_t ipid;
    const char *oam;
    const char *kest;
    const char *instance;
};

TEST(RavikDecode, LocationFromInstanceLowByte)
{
    // The instance id's low byte splits into oam (high four bits) and kest (low four): 0x73 gives
    // 7 and 3. An impossible module or die gives -1 for both, and the instance name needs the
    // whole id to be known for that bank.
    const LocationCase cases[] = {
        {ipid(0x0C4, 0, 0x00150003), "0", "3", "ordo3"},
        {ipid(0x0C4, 0, 0x00150073), "7", "3", "Decode Inapplicable"},
        {ipid(0x0C4, 0, 0x00150080), "-1", "-1", "Decode Inapplicable"}, // module 8 does not exist
        {ipid(0x0C4, 0, 0x00150004), "-1", "-1", "Decode Inapplicable"}, // die 4 does not exist
        {unknown_bank, "0", "1", "Decode Inapplicable"},
        {ipid(0x0B0, 0, 0x00150001), "0", "1", "Decode Inapplicable"}, // ordo's id in another bank
    };
    for (const LocationCase &c : cases) {
        Json object = decode(0, 0, c.ipid, 0);
        ASSERT_TRUE(object);
        EXPECT_EQ(member(object.get(), "oam"), c.oam) << std::hex << c.ipid;
        EXPECT_EQ(member(object.get(), "kest"), c.kest) << std::hex << c.ipid;
        EXPECT_EQ(member(object.get(), "instance"), c.instance) << std::hex << c.ipid;
    }
}

struct NumberCase {
    uint64_t status;
    uint64_t address;
    uint64_t synd;
    const char *err_ext;
    const char *address_text;
    const char *syndrome_text;
};

TEST(RavikDecode, NumbersAreFormattedWithoutPadding)
{
    // err_ext is decimal and six bits wide, so both ext(0x3F) and all ones give 63. Address and
    // syndrome print as lowercase hex without leading zeros.
    const NumberCase cases[] = {
        {0, 0, 0, "0", "0x0", "0x0"},
        {ext(0x3F), 0x1000, 0x1, "63", "0x1000", "0x1"},
        {~0ull, ~0ull, ~0ull, "63", "0xffffffffffffffff", "0xffffffffffffffff"},
        {ext(10), 0xDEADBEEF00ull, 0xFEDCBA9876543210ull, "10", "0xdeadbeef00",
         "0xfedcba9876543210"},
    };
    for (const NumberCase &c : cases) {
        Json object = decode(c.status, c.address, ordo1, c.synd);
        ASSERT_TRUE(object);
        EXPECT_EQ(member(object.get(), "err_ext"), c.err_ext);
        EXPECT_EQ(member(object.get(), "address"), c.address_text);
        EXPECT_EQ(member(object.get(), "syndrome"), c.syndrome_text);
    }
}

TEST(RavikDecode, NullInputGivesNull)
{
    EXPECT_EQ(ravik_decode(nullptr), nullptr);
}

} // namespace
