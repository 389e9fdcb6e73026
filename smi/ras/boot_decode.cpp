// Decoder of boot-time error records: one firmware message per word.
#include "kavsmi/boot_decode.h"

#include "common/bounded_copy.h"

namespace
{

// Failure classes 1 to 12, in the order the boot firmware numbers them.
const char *const boot_failure_types[] = {
    "FW Load",
    "HBM BIST Test",
    "HBM Memory Test",
    "HBM Training",
    "Unhandled",
    "Unknown",
    "USR CP Link Training",
    "USR DP Link Training",
    "MIRRA Link Training",
    "TELVO Link Training",
    "Boot Controller Data Abort",
    "Boot Controller Generic",
};
// Counted from the array, so it is 12 and valid classes run from 1 to 12.
constexpr unsigned boot_failure_classes = sizeof boot_failure_types / sizeof boot_failure_types[0];

// Class 0 and classes above 12 give "Unknown", the same text as class 6, so the catalog maps both
// to the same id.
const char *failure_type(unsigned failure_class)
{
    if (failure_class >= 1 && failure_class <= boot_failure_classes)
        return boot_failure_types[failure_class - 1];
    return "Unknown";
}

// If the string allocation fails, json_object_set still adds the member with a null value, which
// serializes as null.
void set_text(json_value_t *object, const char *key, const char *text)
{
    json_object_set(object, key, json_create_string(text));
}

// The low byte is the failure class, bits 8 to 15 the stage in decimal, and bits 16 to 31 the
// detail in hex. Word 0x00120304 gives "HBM Training", stage "3", detail "0x12".
json_value_t *decode_message(uint64_t word)
{
    json_value_t *message = json_create_object();
    if (message == nullptr)
        return nullptr;
    // Reusing one buffer is fine because json_create_string and json_object_set copy their text.
    char number[16];
    set_text(message, "error_type", failure_type(static_cast<unsigned>(word & 0xFF)));
    orim::format_text(number, "%u", static_cast<unsigned>((word >> 8) & 0xFF));
    set_text(message, "stage", number);
    orim::format_text(number, "0x%x", static_cast<unsigned>((word >> 16) & 0xFFFF));
    set_text(message, "detail", number);
    return message;
}

} // namespace

extern "C" json_value_t *boot_decode_orchestrator(const uint64_t *registers, size_t count,
                                                  uint32_t flags, uint16_t aux, uint16_t kind)
{
    // Every rejection returns before anything is allocated, so nothing needs freeing.
    if (registers == nullptr || count == 0 || count > BOOT_RECORD_MAX_WORDS ||
        kind != BOOT_RECORD_KIND)
        return nullptr;
    json_value_t *object = json_create_object();
    if (object == nullptr)
        return nullptr;

    char number[16];
    set_text(object, "record", "boot");
    orim::format_text(number, "0x%x", static_cast<unsigned>(flags));
    set_text(object, "flags", number);
    orim::format_text(number, "%u", static_cast<unsigned>(aux));
    set_text(object, "aux", number);

    for (size_t position = 0; position < count; ++position) {
        // Skipped slots keep their position in the key names, so the numbers can have gaps such as
        // msg0 and msg3.
        if ((registers[position] & 0xFF) == 0)
            continue; // an unused slot of the record
        json_value_t *message = decode_message(registers[position]);
        if (message == nullptr) {
            // A record with a message missing would name the wrong failure.
            json_free(object);
            return nullptr;
        }
        orim::format_text(number, "msg%zu", position);
        json_object_set(object, number, message);
    }
    return object;
}
