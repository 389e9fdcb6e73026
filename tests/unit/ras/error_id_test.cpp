// The mapping from decoded objects to catalog ids, and the catalog lookup itself.
#include "kavsmi/error_catalog.h"
#include "kavsmi/ras_entry.h"
#include "ras_records.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// Lets unique_ptr release each test tree with json_free; calling release() hands a value to a
// parent object, which then owns it.
struct JsonDeleter {
    void operator()(json_value_t *value) const { json_free(value); }
};
using Json = std::unique_ptr<json_value_t, JsonDeleter>;

// An object with string members in the given order; a null text adds no member.
Json object_of(std::vector<std::pair<const char *, const char *>> members)
{
    Json object(json_create_object());
    for (const auto &[key, text] : members) {
        // Skipping a null text leaves the key out entirely, which is how the cases model a missing
        // bank.
        if (text != nullptr)
            json_object_set(object.get(), key, json_create_string(text));
    }
    return object;
}

struct CatalogCase {
    const char *category;
    const char *type;
    const char *severity;
    int id;
};

TEST(ErrorCatalog, LookupMatchesAllThreeTextsExactly)
{
    // Cases that end in 34 have complete texts that match no row: empty texts, or texts that
    // differ only by case, a trailing blank or the severity. 34 is also the id of the Unidentified
    // Errors row. Cases that end in 33 have a null text or the literal "UNKNOWN" in any of the
    // three places.
    const CatalogCase cases[] = {
        {"Boot-Time Errors", "FW Load", "Fail-to-init", 1},
        {"Boot-Time Errors", "Unknown", "Fail-to-init", 6},
        {"Boot-Time Errors", "Boot Controller Generic", "Fail-to-init", 12},
        {"Off-Package Link Errors", "PCIe AER", "Fatal", 14},
        {"HBM Errors", "Bad Page Retirement Threshold", "Fatal", 19},
        {"Device Internal Errors", "All Others", "Fatal", 30},
        {"CPER Format", "Malformed CPER", "ALL", 31},
        {"Unidentified Errors", "Unidentified Error", "ALL", 34},
        {"CPER Format", "Malformed CPER", "Fatal", 34},   // severity differs
        {"HBM Errors", "on-die ECC", "Fatal", 34},        // case-sensitive
        {"HBM Errors", "On-die ECC", "Fatal ", 34},       // no trimming
        {"Boot-Time Errors", "FW Load", "Corrected", 34}, // row exists for another severity
        {"UNKNOWN", "FW Load", "Fail-to-init", 33},
        {"Boot-Time Errors", "UNKNOWN", "Fail-to-init", 33},
        {"Boot-Time Errors", "FW Load", "UNKNOWN", 33},
        {nullptr, "FW Load", "Fail-to-init", 33},
        {"Boot-Time Errors", nullptr, "Fail-to-init", 33},
        {"Boot-Time Errors", "FW Load", nullptr, 33},
        {"", "", "", 34},
    };
    for (const CatalogCase &c : cases) {
        EXPECT_EQ(get_error_id(c.category, c.type, c.severity), c.id)
            << (c.category ? c.category : "null") << " / " << (c.type ? c.type : "null") << " / "
            << (c.severity ? c.severity : "null");
    }
}

TEST(ErrorCatalog, RowsAreNumberedInOrderAndEachTripleIsUnique)
{
    // Walks all ERROR_CATALOG_ROWS entries: ids must run 1, 2, 3 in table order, and every method
    // must be "CPER".
    for (int row = 0; row < ERROR_CATALOG_ROWS; ++row) {
        const error_catalog_entry_t &entry = error_catalog[row];
        EXPECT_EQ(entry.id, row + 1);
        EXPECT_STREQ(entry.method, "CPER");
        // A triple repeated further down would be unreachable.
        EXPECT_EQ(get_error_id(entry.category, entry.type, entry.severity), entry.id);
    }
}

struct RegisterRecordCase {
    const char *bank;
    const char *category;
    const char *type;
    const char *severity;
    int id;
};

TEST(ErrorIdMapping, RegisterRecordsFoldOntoCatalogTypes)
{
    const char *hbm = "HBM Errors";
    const char *internal = "Device Internal Errors";
    const char *link = "Off-Package Link Errors";
    const char *threshold = "Bad Page Retirement Threshold";
    const char *fatal = "Fatal";
    const char *non_fatal = "Uncorrected, Non-fatal";
    const char *corrected = "Corrected";
    // Worked folds for HBM: RdCrcErr takes the End-to-end CRC ids, 21 when Fatal and 23 when
    // non-fatal, but 24 when Corrected, the same as EcsErr. EcsErr and UNKNOWN fold to 25 when
    // Fatal, while EcsErr non-fatal finds no row and gets 34. Link rows depend on the bank:
    // pcs_telvo gives 18 for LinkDown and 17 for UNKNOWN. Without a bank, LinkDown gets 34 while
    // MIRRA keeps 16.
    const RegisterRecordCase cases[] = {
        // Bad-page threshold: answered before any folding.
        {"ordo", hbm, threshold, fatal, 19},
        {"ordo", internal, threshold, fatal, 34},
        {"ordo", hbm, threshold, corrected, 34},
        // HBM errors.
        {"ordo", hbm, "EcsErr", corrected, 24},
        {"ordo", hbm, "RdCrcErr", corrected, 24},
        {"ordo", hbm, "RdCrcErr", fatal, 21},
        {"ordo", hbm, "RdCrcErr", non_fatal, 23},
        {"ordo", hbm, "EcsErr", fatal, 25},
        {"ordo", hbm, "UNKNOWN", fatal, 25},
        {"ordo", hbm, "On-die ECC", fatal, 20},
        {"ordo", hbm, "End-to-end CRC", fatal, 21},
        {"ordo", hbm, "On-die ECC", non_fatal, 22},
        {"ordo", hbm, "End-to-end CRC", non_fatal, 23},
        {"ordo", hbm, "EcsErr", non_fatal, 34},
        {"ordo", hbm, "EcsErr", "UNKNOWN", 33},
        // RdCrcErr outside the HBM category is answered without further folding.
        {"ordo", internal, "RdCrcErr", fatal, 34},
        // Device internal errors.
        {"lumo_gfx", internal, "Watchdog Timeout (WDT)", fatal, 27},
        {"lumo_gfx", internal, "Hardware Assertion (HWA)", fatal, 26},
        {"lumo_gfx", internal, "Hardware Assertion (HWA)", corrected, 34},
        {"lumo_gfx", internal, "RegisterFileParityErr", corrected, 29},
        {"lumo_gfx", internal, "RegisterFileParityErr", non_fatal, 28},
        {"lumo_gfx", internal, "UNKNOWN", fatal, 30},
        {"lumo_gfx", internal, "RegisterFileParityErr", "UNKNOWN", 33},
        // Off-package link errors.
        {"pcs_telvo", link, "LinkDown", fatal, 18},
        {"pcs_telvo", link, "UNKNOWN", corrected, 17},
        {"dunel_mirra", link, "MirraLinkDown", fatal, 16},
        {"sorn", link, "MIRRA", corrected, 15},
        {"dunel_serdes", link, "PCIe AER", fatal, 14},
        {"dunel_serdes", link, "PCIe AER", corrected, 13},
        {"dunel_serdes", link, "LaneDeskewErr", corrected, 34},
        {nullptr, link, "MIRRA", fatal, 16}, // no bank: the type stands
        {nullptr, link, "LinkDown", fatal, 34},
        // Anything else goes to the catalog as it is.
        {"ordo", "UNKNOWN", "EcsErr", fatal, 33},
        {"ordo", "Boot-Time Errors", "FW Load", "Fail-to-init", 1},
    };
    for (const RegisterRecordCase &c : cases) {
        // Members are added as bank, severity, category and type. A null bank is left out, so
        // those cases show the type used as it stands.
        Json object = object_of({{"bank", c.bank},
                                 {"severity", c.severity},
                                 {"error_category", c.category},
                                 {"error_type", c.type}});
        EXPECT_EQ(decode_error_info_afid(object.get()), c.id)
            << (c.bank ? c.bank : "null") << " / " << c.category << " / " << c.type << " / "
            << c.severity;
    }
}

TEST(ErrorIdMapping, BankThatIsNotAStringCountsAsNoBank)
{
    // These are the same texts as the bankless LinkDown case above, which gives 34. A bank whose
    // value is an object holding the same name must give 34 too.
    Json object = object_of({{"error_category", "Off-Package Link Errors"},
                             {"error_type", "LinkDown"},
                             {"severity", "Fatal"}});
    Json bank(json_create_object());
    json_object_set(bank.get(), "name", json_create_string("pcs_telvo"));
    json_object_set(object.get(), "bank", bank.release());
    EXPECT_EQ(decode_error_info_afid(object.get()), 34);
}

// Members of a boot-time object: a key and either an "error_type" text, a
// plain string value (not an object), or an object without "error_type".
struct BootMember {
    const char *key;
    const char *error_type; // null: an object without "error_type"
    // False makes the member a plain string holding the error_type text instead of an object.
    bool as_object;
};

struct BootCase {
    const char *name;
    std::vector<BootMember> members;
    int id;
};

// Builds a boot record: a "record":"boot" member first, then each member in order, with each
// object carrying "stage":"3" beside its optional error_type. The mapping therefore has to look
// past other members to find the msg keys.
Json boot_object(const std::vector<BootMember> &members)
{
    Json object(json_create_object());
    json_object_set(object.get(), "record", json_create_string("boot"));
    for (const BootMember &m : members) {
        json_value_t *value;
        if (!m.as_object) {
            value = json_create_string(m.error_type);
        } else {
            value = json_create_object();
            json_object_set(value, "stage", json_create_string("3"));
            if (m.error_type != nullptr)
                json_object_set(value, "error_type", json_create_string(m.error_type));
        }
        json_object_set(object.get(), m.key, value);
    }
    return object;
}

TEST(ErrorIdMapping, BootRecordsUseTheSmallestMessageNumber)
{
    // Among keys of the form msg plus an optional signed number, the member with the smallest
    // number is kept, and the first one on a tie (msg01 and msg1 both read as 1). Worked: msg-2
    // beats msg0 and gives TELVO Link Training, 10. msg4294967297 reads as 1 after truncation to
    // 32 bits, so it beats msg2 and gives MIRRA Link Training, 9. A kept member that is not an
    // object, or that lacks error_type, gives -1 with no fallback to another member.
    const BootCase cases[] = {
        {"smaller number later", {{"msg3", "FW Load", true}, {"msg1", "HBM Training", true}}, 4},
        {"Unknown is a boot type", {{"msg3", "FW Load", true}, {"msg1", "Unknown", true}}, 6},
        {"first among equals", {{"msg01", "HBM BIST Test", true}, {"msg1", "FW Load", true}}, 2},
        {"bare msg reads as 0", {{"msg1", "FW Load", true}, {"msg", "HBM Memory Test", true}}, 3},
        {"digits stop at a letter", {{"msg2", "FW Load", true}, {"msg1x", "Unhandled", true}}, 5},
        {"negative numbers",
         {{"msg0", "FW Load", true}, {"msg-2", "TELVO Link Training", true}},
         10},
        {"number truncated to 32 bits",
         {{"msg2", "FW Load", true}, {"msg4294967297", "MIRRA Link Training", true}},
         9},
        {"other keys ignored", {{"message0", "FW Load", true}, {"msg5", "Unknown", true}}, 6},
        {"type outside the catalog", {{"msg0", "Brownout", true}}, 34},
        {"no msg members", {{"message0", "FW Load", true}}, -1},
        {"kept member not an object", {{"msg1", "FW Load", true}, {"msg0", "FW Load", false}}, -1},
        {"kept member lacks error_type", {{"msg1", "FW Load", true}, {"msg0", nullptr, true}}, -1},
        {"largest number is never kept", {{"msg2147483647", "FW Load", true}}, -1},
    };
    // A member numbered 2147483647, the largest 32-bit value, is never kept, so an object with
    // only that member gives -1, just like one with no msg members.
    for (const BootCase &c : cases) {
        Json object = boot_object(c.members);
        EXPECT_EQ(decode_error_info_afid(object.get()), c.id) << c.name;
    }
}

TEST(ErrorIdMapping, IncompleteRegisterTextsFallBackToBootRules)
{
    // Only two of the three texts: read as a boot record, which has no msg member.
    Json partial = object_of({{"error_category", "HBM Errors"}, {"error_type", "EcsErr"}});
    EXPECT_EQ(decode_error_info_afid(partial.get()), -1);

    json_object_set(partial.get(), "msg0", nullptr);
    EXPECT_EQ(decode_error_info_afid(partial.get()), -1);

    Json message(json_create_object());
    json_object_set(message.get(), "error_type", json_create_string("FW Load"));
    // msg-1 now has the smallest number, below msg0, and its FW Load type gives catalog id 1.
    json_object_set(partial.get(), "msg-1", message.release());
    EXPECT_EQ(decode_error_info_afid(partial.get()), 1);

    // A null pointer, a value that is not an object, and an object with no members each give -1.
    EXPECT_EQ(decode_error_info_afid(nullptr), -1);
    Json string(json_create_string("HBM Errors"));
    EXPECT_EQ(decode_error_info_afid(string.get()), -1);
    Json empty(json_create_object());
    EXPECT_EQ(decode_error_info_afid(empty.get()), -1);
}

} // namespace
