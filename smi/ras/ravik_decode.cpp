// Builds the JSON description of one register set of the error-record architecture.
#include "kavsmi/ravik_decode.h"

#include "smi/ras/number_text.h"
#include "smi/ras/ravik_rules.h"

namespace
{

using ravik::detail::decimal_text;
using ravik::detail::hex_text;
using ravik::detail::unsigned_text;

void set_text(json_value_t *object, const char *key, const char *text)
{
    json_object_set(object, key, json_create_string(text));
}

} // namespace

// Returns a JSON object built here, or null when data is null or the object cannot be created.
// classify fills every text before any JSON is made, so every key is always written: "UNKNOWN"
// stands in for an unknown bank and "Decode Inapplicable" for an unknown instance.
extern "C" json_value_t *ravik_decode(const ravik_raw_data_t *data)
{
    if (data == nullptr)
        return nullptr;

    ravik::detail::DecodedRecord record;
    ravik::detail::classify(*data, record);

    json_value_t *object = json_create_object();
    if (object == nullptr)
        return nullptr;

    // number takes the small fields; wide is the larger buffer, used only for the two 64-bit
    // values.
    char number[16];
    char wide[32];

    set_text(object, "bank", record.bank);

    json_value_t *location = json_create_object();
    // If the nested object cannot be created, error_location is left out and the other keys are
    // still written.
    if (location != nullptr) {
        // oam and kest are ints that are -1 when the position is unknown, hence decimal_text here
        // rather than unsigned_text.
        decimal_text(number, record.oam);
        set_text(location, "oam", number);
        decimal_text(number, record.kest);
        set_text(location, "kest", number);
        set_text(location, "instance", record.instance);
        json_object_set(object, "error_location", location);
    }

    set_text(object, "severity", record.severity);
    unsigned_text(number, record.scrub);
    set_text(object, "scrub", number);
    unsigned_text(number, record.poison);
    set_text(object, "poison", number);
    unsigned_text(number, record.deferred);
    set_text(object, "deferred", number);
    unsigned_text(number, record.err_ext);
    set_text(object, "err_ext", number);
    set_text(object, "error_category", record.category);
    set_text(object, "error_type", record.type);
    // The ADDR register exactly as passed in, with none of its bits removed.
    hex_text(wide, record.address);
    set_text(object, "address", wide);
    hex_text(wide, record.syndrome);
    set_text(object, "syndrome", wide);
    return object;
}
