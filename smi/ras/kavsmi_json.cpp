// JSON values for decoder results: strings and objects whose members keep
// their insertion order.
//
// A string value and its text share one allocation, as do a member and its
// key, so decoding a record costs one allocation per value and per member.
#include "kavsmi/kavsmi_json.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Appends to a bounded output while counting the length the whole text needs.
struct TextSink {
    char *buffer;
    size_t size;
    // length keeps counting after the buffer fills, so the caller learns the size the whole text
    // needs.
    size_t length; // bytes the full text needs so far, may exceed size

    // Stores only while length + 1 < size, which keeps one byte free for the terminator. Putting
    // "abcdef" into size 4 stores "abc" and leaves length at 6.
    void put(char c)
    {
        if (length + 1 < size)
            buffer[length] = c;
        ++length;
    }
    void put(const char *text)
    {
        for (; *text != '\0'; ++text)
            put(*text);
    }
};

void write_string(TextSink &sink, const char *text)
{
    static const char hex[] = "0123456789abcdef";
    sink.put('"');
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != '\0'; ++p) {
        switch (*p) {
        case '"':
            sink.put("\\\"");
            break;
        case '\\':
            sink.put("\\\\");
            break;
        case '\n':
            sink.put("\\n");
            break;
        case '\r':
            sink.put("\\r");
            break;
        case '\t':
            sink.put("\\t");
            break;
        default:
            if (*p < 0x20) {
                sink.put("\\u00");
                sink.put(hex[*p >> 4]);
                sink.put(hex[*p & 0xF]);
            } else {
                sink.put(static_cast<char>(*p));
            }
        }
    }
    sink.put('"');
}

// A null value, and any kind other than string or object, is written as null.
void write_value(TextSink &sink, const json_value_t *value)
{
    if (value == nullptr) {
        sink.put("null");
        return;
    }
    if (value->kind == JSON_KIND_STRING) {
        write_string(sink, value->u.string != nullptr ? value->u.string : "");
        return;
    }
    if (value->kind != JSON_KIND_OBJECT) {
        sink.put("null");
        return;
    }
    sink.put('{');
    // Members come out in insertion order, with a comma before every member but the first.
    for (const json_member_t *member = value->u.members; member != nullptr; member = member->next) {
        if (member != value->u.members)
            sink.put(',');
        write_string(sink, member->key != nullptr ? member->key : "");
        sink.put(':');
        write_value(sink, member->value);
    }
    sink.put('}');
}

} // namespace

extern "C" {

json_value_t *json_create_object(void)
{
    auto *object = static_cast<json_value_t *>(malloc(sizeof(json_value_t)));
    if (object == nullptr)
        return nullptr;
    object->kind = JSON_KIND_OBJECT;
    object->u.members = nullptr;
    return object;
}

json_value_t *json_create_string(const char *text)
{
    if (text == nullptr)
        text = "";
    size_t length = strlen(text);
    // One block holds the value header followed by its text, and value + 1 is the first byte after
    // the header. A single free in json_free releases both.
    auto *value = static_cast<json_value_t *>(malloc(sizeof(json_value_t) + length + 1));
    if (value == nullptr)
        return nullptr;
    char *copy = reinterpret_cast<char *>(value + 1);
    memcpy(copy, text, length + 1);
    value->kind = JSON_KIND_STRING;
    value->u.string = copy;
    return value;
}

// Takes ownership of value. On any failure value is freed here, so the caller must not use it
// after a call. A repeated key is appended, not replaced, and json_object_get returns the first
// one.
int json_object_set(json_value_t *object, const char *key, json_value_t *value)
{
    if (object == nullptr || object->kind != JSON_KIND_OBJECT || key == nullptr) {
        json_free(value);
        return -1;
    }
    size_t key_length = strlen(key);
    auto *member = static_cast<json_member_t *>(malloc(sizeof(json_member_t) + key_length + 1));
    if (member == nullptr) {
        json_free(value);
        return -1;
    }
    member->key = reinterpret_cast<char *>(member + 1);
    memcpy(member->key, key, key_length + 1);
    member->value = value;
    member->next = nullptr;

    // Walks to the last link so the order stays as inserted. This makes each insert cost one step
    // per existing member.
    json_member_t **tail = &object->u.members;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = member;
    return 0;
}

json_value_t *json_object_get(const json_value_t *object, const char *key)
{
    if (object == nullptr || object->kind != JSON_KIND_OBJECT || key == nullptr)
        return nullptr;
    for (const json_member_t *member = object->u.members; member != nullptr;
         member = member->next) {
        if (member->key != nullptr && strcmp(member->key, key) == 0)
            return member->value;
    }
    return nullptr;
}

// Frees members recursively before the object itself, so freeing the root releases the whole tree.
void json_free(json_value_t *value)
{
    if (value == nullptr)
        return;
    if (value->kind == JSON_KIND_OBJECT) {
        json_member_t *member = value->u.members;
        while (member != nullptr) {
            json_member_t *next = member->next;
            json_free(member->value);
            free(member); // the key lives in the same block
            member = next;
        }
    }
    free(value); // a string's text lives in the same block
}

// Returns the full length without the terminator, so a result of size or more means the text was
// cut. A null buffer or size 0 only measures. For size 8, {"a":"b"} stores 7 characters and a
// terminator, and returns 9.
size_t json_serialize(const json_value_t *value, char *buffer, size_t size)
{
    TextSink sink{buffer, buffer != nullptr ? size : 0, 0};
    write_value(sink, value);
    // The terminator goes right after the text when it fits, else in the last byte.
    if (sink.size > 0)
        sink.buffer[sink.length < sink.size ? sink.length : sink.size - 1] = '\0';
    return sink.length;
}

} // extern "C"
