// Splits the raw registers of an error record into their bit fields.
#include "kavsmi/ravik_fields.h"

#include <cstring>

namespace
{

// Bits `low` .. `low + width - 1` of `raw`, shifted down to bit 0.
constexpr uint64_t bits(uint64_t raw, unsigned low, unsigned width)
{
    // The width test avoids shifting 1 by 64, which is undefined. For example, bits(0xABCD0000,
    // 16, 16) gives 0xABCD.
    return (raw >> low) & ((width >= 64 ? ~0ull : (1ull << width) - 1));
}

// Returns 0 or 1.
constexpr uint8_t bit(uint64_t raw, unsigned position)
{
    return static_cast<uint8_t>((raw >> position) & 1u);
}

} // namespace

extern "C" {

// A null status is ignored, leaving the caller's struct untouched.
void ravik_status_init(ravik_status_t *status, uint64_t raw)
{
    if (status == nullptr)
        return;
    status->raw = raw;
    status->error_code = static_cast<uint16_t>(bits(raw, 0, 16));
    // The 6-bit field gives 0 to 63, so the die codes 0x3A-0x3E that the rules test fit. For
    // example, a raw value of 0x003A0000 gives error_code_ext 0x3A and error_code 0.
    status->error_code_ext = static_cast<uint8_t>(bits(raw, 16, 6));
    status->bits_22_23 = static_cast<uint8_t>(bits(raw, 22, 2));
    status->bits_24_29 = static_cast<uint8_t>(bits(raw, 24, 6));
    status->bits_30_31 = static_cast<uint8_t>(bits(raw, 30, 2));
    status->bits_32_37 = static_cast<uint8_t>(bits(raw, 32, 6));
    status->bits_38_39 = static_cast<uint8_t>(bits(raw, 38, 2));
    // scrub, poison, deferred, tcc, pcc and uc are the flags that the severity rules and the JSON
    // result read.
    status->scrub = bit(raw, 40);
    status->bits_41_42 = static_cast<uint8_t>(bits(raw, 41, 2));
    status->poison = bit(raw, 43);
    status->deferred = bit(raw, 44);
    status->bit_45 = bit(raw, 45);
    status->bit_46 = bit(raw, 46);
    status->bits_47_51 = static_cast<uint8_t>(bits(raw, 47, 5));
    status->bit_53 = bit(raw, 53);
    status->bit_54 = bit(raw, 54);
    status->tcc = bit(raw, 55);
    status->bit_56 = bit(raw, 56);
    status->pcc = bit(raw, 57);
    status->addrv = bit(raw, 58);
    status->miscv = bit(raw, 59);
    status->en = bit(raw, 60);
    status->uc = bit(raw, 61);
    status->overflow = bit(raw, 62);
    status->val = bit(raw, 63);
}

void ravik_ipid_init(ravik_ipid_t *ipid, uint64_t raw)
{
    if (ipid == nullptr)
        return;
    ipid->raw = raw;
    // The low 32 bits are the instance id that the instance table and the die checks match. Bits
    // 44-47 are kept apart in instance_id_hi.
    ipid->instance_id_lo = static_cast<uint32_t>(bits(raw, 0, 32));
    // hardware_id (bits 32-43) and mca_type (bits 48-63) together select the bank.
    ipid->hardware_id = static_cast<uint16_t>(bits(raw, 32, 12));
    ipid->mca_type = static_cast<uint16_t>(bits(raw, 48, 16));
    ipid->instance_id_hi = static_cast<uint8_t>(bits(raw, 44, 4));
}

void ravik_synd_init(ravik_synd_t *synd, uint64_t raw)
{
    if (synd == nullptr)
        return;
    synd->raw = raw;
    // error_info is 18 bits wide. The die tables use only its low byte.
    synd->error_info = static_cast<uint32_t>(bits(raw, 0, 18));
    synd->bits_18_23 = static_cast<uint8_t>(bits(raw, 18, 6));
    synd->bits_24_26 = static_cast<uint8_t>(bits(raw, 24, 3));
    synd->bits_27_31 = static_cast<uint8_t>(bits(raw, 27, 5));
    synd->bits_32_38 = static_cast<uint16_t>(bits(raw, 32, 7));
    synd->bits_39_63 = static_cast<uint32_t>(bits(raw, 39, 25));
}

void ravik_addr_init(ravik_addr_t *addr, uint64_t raw)
{
    if (addr == nullptr)
        return;
    addr->raw = raw;
    // The address keeps bits 0-55, and the top byte is held separately in bits_56_63.
    addr->address = raw & 0x00FFFFFFFFFFFFFFull;
    addr->bits_56_63 = bits(raw, 56, 8);
}

// A null record returns 0, which cannot be told apart from a register whose value is 0.
uint64_t ravik_fields_read(const void *record)
{
    if (record == nullptr)
        return 0;
    // Every decoded record begins with the raw register; memcpy keeps this
    // free of aliasing assumptions about which record was passed.
    uint64_t raw;
    memcpy(&raw, record, sizeof raw);
    return raw;
}

} // extern "C"
