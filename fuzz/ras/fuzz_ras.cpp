// Feeds arbitrary register dumps and arbitrary JSON objects to the decode
// entry points. Besides crashes and leaks it checks what every caller relies
// on: ids are -1 or 1 to 34, and decode_afid agrees with mapping the object
// that decode_error_info returns.
//
// Input: byte 0 picks the mode, bytes 1-4 flags, 5-6 aux, 7-8 kind, then up
// to 17 registers of 8 bytes (little-endian). In object mode the bytes after
// byte 0 are NUL-separated key/value texts; a value starting with '{' becomes
// an object holding "error_type" with the rest of the text.
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

constexpr size_t max_registers = 17; // one past the largest valid count

void check_id(int id)
{
    if (id != -1 && (id < 1 || id > 34))
        abort();
}

void check_object(const json_value_t *object)
{
    char text[2048];
    size_t length = json_serialize(object, text, sizeof text);
    if (length < sizeof text && strlen(text) != length)
        abort();
    check_id(decode_error_info_afid(object));
}

void fuzz_registers(const uint8_t *data, size_t size)
{
    uint8_t mode = data[0];
    uint32_t flags = 0;
    uint16_t aux = 0;
    uint16_t kind = 0;
    if (size >= 5)
        memcpy(&flags, data + 1, 4);
    if (size >= 7)
        memcpy(&aux, data + 5, 2);
    if (size >= 9)
        memcpy(&kind, data + 7, 2);
    // Most inputs should reach a decoder, so the common kinds are picked by mode.
    switch ((mode >> 5) & 3) {
    case 0:
        kind = 1;
        break;
    case 1:
        kind = 9;
        break;
    default:
        break;
    }
    uint64_t registers[max_registers] = {};
    size_t offset = 9;
    if (size > offset)
        memcpy(registers, data + offset, std::min(size - offset, sizeof registers));
    size_t count = (mode & 0x1F) % (max_registers + 1);
    // Bit 7 with a count field past the largest count stands for "no registers".
    const uint64_t *pointer = (mode & 0x80) && (mode & 0x1F) > max_registers ? nullptr : registers;

    int id = decode_afid(pointer, count, flags, aux, kind);
    check_id(id);
    json_value_t *object = decode_error_info(pointer, count, flags, aux, kind);
    if (object == nullptr && id != -1)
        abort();
    if (object != nullptr) {
        if (decode_error_info_afid(object) != id)
            abort();
        check_object(object);
    }
    json_free(object);
}

void fuzz_object(const uint8_t *data, size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    json_value_t *object = json_create_object();
    if (object == nullptr)
        return;
    size_t position = 0;
    while (position < bytes.size()) {
        std::string key = bytes.c_str() + position;
        position += key.size() + 1;
        if (position >= bytes.size())
            break;
        std::string text = bytes.c_str() + position;
        position += text.size() + 1;
        json_value_t *value;
        if (!text.empty() && text[0] == '{') {
            value = json_create_object();
            json_object_set(value, "error_type", json_create_string(text.c_str() + 1));
        } else if (text == "null") {
            value = nullptr;
        } else {
            value = json_create_string(text.c_str());
        }
        json_object_set(object, key.c_str(), value);
    }
    check_object(object);
    json_free(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (((data[0] >> 5) & 3) == 3 && (data[0] & 0x80) == 0)
        fuzz_object(data + 1, size - 1);
    else
        fuzz_registers(data, size);
    return 0;
}
