// Register values of the invented device family, shared by the decoder tests.
#ifndef ORIM_TESTS_UNIT_RAS_RAS_RECORDS_H
#define ORIM_TESTS_UNIT_RAS_RAS_RECORDS_H

#include "kavsmi/kavsmi_json.h"

#include <cstdint>
#include <string>

namespace ras_test
{

constexpr uint64_t ipid(uint16_t hardware_id, uint16_t mca_type, uint32_t instance)
{
    return (static_cast<uint64_t>(mca_type) << 48) | (static_cast<uint64_t>(hardware_id) << 32) |
           instance;
}

// IPID of one instance of each bank the lookups know.
constexpr uint64_t ordo1 = ipid(0x0C4, 0x0000, 0x00150001);
constexpr uint64_t telvo0 = ipid(0x0D2, 0x0000, 0x00270010);
constexpr uint64_t serdes0 = ipid(0x0D2, 0x0002, 0x00290000);
constexpr uint64_t mirra0 = ipid(0x0D2, 0x0003, 0x002A0000);
constexpr uint64_t sorn0 = ipid(0x0E1, 0x0000, 0x00330000);
constexpr uint64_t lumo1_gfx1 = ipid(0x0B0, 0x0000, 0x36430401);
constexpr uint64_t lumo0_gfx0 = ipid(0x0B0, 0x0000, 0x38430400);
constexpr uint64_t kest0_fabric = ipid(0x0E7, 0x0000, 0x03B30400);
constexpr uint64_t kest1_fabric = ipid(0x0E7, 0x0000, 0x03B30401);
constexpr uint64_t unknown_bank = ipid(0x7FF, 0x0042, 0x00000001);

constexpr uint64_t bit(unsigned position)
{
    return 1ull << position;
}
constexpr uint64_t scrub = bit(40);
constexpr uint64_t poison = bit(43);
constexpr uint64_t deferred = bit(44);
constexpr uint64_t tcc = bit(55);
constexpr uint64_t pcc = bit(57);
constexpr uint64_t uc = bit(61);
constexpr uint64_t valid = bit(63);

constexpr uint64_t ext(uint8_t code)
{
    return static_cast<uint64_t>(code) << 16;
}

// The string member `key` of `object` (or of its nested "error_location"
// when `key` is one of that object's members), or "<absent>".
inline std::string member(const json_value_t *object, const char *key)
{
    const json_value_t *value = json_object_get(object, key);
    if (value == nullptr)
        value = json_object_get(json_object_get(object, "error_location"), key);
    if (value == nullptr || value->kind != JSON_KIND_STRING)
        return "<absent>";
    return value->u.string;
}

inline std::string text_of(const json_value_t *value)
{
    char buffer[1024];
    json_serialize(value, buffer, sizeof buffer);
    return buffer;
}

} // namespace ras_test

#endif
