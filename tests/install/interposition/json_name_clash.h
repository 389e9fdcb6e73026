/* The other JSON library's interface, as the program sees it. */
#ifndef KAVSMI_TESTS_JSON_NAME_CLASH_H
#define KAVSMI_TESTS_JSON_NAME_CLASH_H

typedef struct clash_json {
    int kind;
} clash_json_t;

int json_object_set(clash_json_t *object, const char *key, clash_json_t *value);
clash_json_t *json_object_get(const clash_json_t *object, const char *key);

#endif
