/* Another JSON library a program may link statically, with the two common
 * names the kavsmi library also exports and a signature of its own. Its
 * answers differ from the kavsmi library's on purpose: were the library to
 * call these, its decoder would fail. */
#include <stddef.h>

#include "json_name_clash.h"

int json_object_set(clash_json_t *object, const char *key, clash_json_t *value)
{
    (void)object;
    (void)key;
    (void)value;
    return -1;
}

clash_json_t *json_object_get(const clash_json_t *object, const char *key)
{
    (void)object;
    (void)key;
    return NULL;
}
