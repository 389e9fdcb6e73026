/* The small JSON value module the error-record decoders build their results with.
 *
 * The layout is public on purpose: the error-id mapping reads values directly.
 * A value starts with its kind (32-bit), followed by one pointer: the text of a
 * string, or the first member of an object. Members keep the order in which
 * they were added. Every value handed out belongs to the caller until it is
 * attached to an object, which then owns it; free a tree with `json_free`. */
#ifndef KAVSMI_JSON_H
#define KAVSMI_JSON_H

#include <stddef.h>
#include <stdint.h>

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

#define JSON_KIND_STRING 3
#define JSON_KIND_OBJECT 4

typedef struct json_member json_member_t;

typedef struct json_value {
    int32_t kind; /* JSON_KIND_STRING or JSON_KIND_OBJECT */
    union {
        char *string;           /* kind string: terminated text, owned */
        json_member_t *members; /* kind object: first member or null, owned */
    } u;
} json_value_t;

struct json_member {
    char *key;           /* terminated text, owned */
    json_value_t *value; /* owned; may be null */
    json_member_t *next; /* null at the end */
};

/* A new empty object, or null when memory runs out. */
KAVSMI_API json_value_t *json_create_object(void);

/* A new string holding its own copy of `text` (null is taken as ""), or null. */
KAVSMI_API json_value_t *json_create_string(const char *text);

/* Appends the member `key` with `value` to `object`. The object takes ownership
 * of `value` in every case: when the member cannot be added (`object` null or
 * not an object, `key` null, no memory) the value is freed. A null value is
 * kept as a member without value. Returns 0 when the member was added, -1 when
 * not. Keys are not checked for duplicates; `json_object_get` finds the first. */
KAVSMI_API int json_object_set(json_value_t *object, const char *key, json_value_t *value);

/* The value of the first member named `key`, or null (also for a member
 * without value, a null object or a value that is not an object). */
KAVSMI_API json_value_t *json_object_get(const json_value_t *object, const char *key);

/* Frees `value` and everything it owns; null is ignored. */
KAVSMI_API void json_free(json_value_t *value);

/* Writes `value` as compact JSON text into `buffer` (always terminated when
 * `size` > 0; a member without value is written as null). Returns the length
 * the whole text needs without its terminator, so a result >= `size` means the
 * text was cut. */
KAVSMI_API size_t json_serialize(const json_value_t *value, char *buffer, size_t size);

#ifdef __cplusplus
}
#endif

#endif
