// Builds the JSON description of one register set of the error-record architecture.
#include "kavsmi/ravik_decode.h"

#include "common/bounded_copy.h"
#include "smi/ras/ravik_rules.h"

#include <cinttypes>

namespace
{

void set_text(json_value_t *object, const char *key, const char *text)
{
    json_object_set(object, key, json_create_string(text));
}

} // namespace

extern "C" json_value_t *ravik_decode(const ravik_raw_data_t *data)
{
    if (data == nullptr)
        return nullptr;

    ravik::detail::DecodedRecord record;
    ravik::detail::classify(*data, record);

    json_value_t *object = json_create_object();
    if (object == nullptr)
        return nullptr;

    char number[16];
    char wide[32];

    set_text(object, "bank", record.bank);

    json_value_t *location = json_create_object();
    if (location != nullptr) {
        orim::format_text(number, "%d", record.oam);
        set_text(location, "oam", number);
        orim::format_text(number, "%d", record.kest);
        set_text(location, "kest", number);
        set_text(location, "instance", record.instance);
        json_object_set(object, "error_location", location);
    }

    set_text(object, "severity", record.severity);
    orim::format_text(number, "%u", record.scrub);
    set_text(object, "scrub", number);
    orim::format_text(number, "%u", record.poison);
    set_text(object, "poison", number);
    orim::format_text(number, "%u", record.deferred);
    set_text(object, "deferred", number);
    orim::format_text(number, "%u", record.err_ext);
    set_text(object, "err_ext", number);
    set_text(object, "error_category", record.category);
    set_text(object, "error_type", record.type);
    orim::format_text(wide, "0x%" PRIx64, record.address);
    set_text(object, "address", wide);
    orim::format_text(wide, "0x%" PRIx64, record.syndrome);
    set_text(object, "syndrome", wide);
    return object;
}
