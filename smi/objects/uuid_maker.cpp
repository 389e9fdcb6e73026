/*
 * Formats a 64-bit value, a byte and a 16-bit word into UUID-shaped text of at most
 * KAVSMI_UUID_SIZE bytes, with fixed middle fields.
 */
#include "kavsmi/uuid_maker.h"

#include <cerrno>
#include <cinttypes>

#include "common/bounded_copy.h"

extern "C" int kavsmi_uuid_gen(char *buffer, uint64_t value, uint16_t word_value,
                               uint8_t byte_value)
{
    if (buffer == nullptr)
        return EFAULT;
    // The first group is value's top byte, then byte_value, then word_value: 0xAB..., 0x12 and
    // 0x3456 give "ab123456". Bits 48 to 55 of value end the fourth group, and its low 48 bits
    // form the last group.
    const uint32_t head = static_cast<uint32_t>(value >> 56) << 24 |
                          static_cast<uint32_t>(byte_value) << 16 | word_value;
    orim::format_text(buffer, KAVSMI_UUID_SIZE,
                      "%08" PRIx32 "-%04x-%04x-%02x%02" PRIx32 "-%04" PRIx32 "%08" PRIx32, head, 0u,
                      0x1000u, 0x80u, static_cast<uint32_t>(value >> 48 & 0xFF),
                      static_cast<uint32_t>(value >> 32 & 0xFFFF),
                      static_cast<uint32_t>(value & 0xFFFFFFFF));
    return 0;
}
