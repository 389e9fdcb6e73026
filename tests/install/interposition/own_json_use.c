/* The program's own JSON calls, which bring the other library's definitions
 * into the program and so into its exported names. */
#include <dlfcn.h>

#include "json_name_clash.h"

/* 1 when the program's calls reach the other library and a global look-up of
 * both names finds the program's definitions first: the situation in which a
 * shared library calling through its PLT would get them instead of its own. */
int own_json_answers(void)
{
    clash_json_t object = {0};
    if (json_object_set(&object, "key", &object) != -1 || json_object_get(&object, "key") != 0)
        return 0;
    return dlsym(RTLD_DEFAULT, "json_object_set") == (void *)json_object_set &&
           dlsym(RTLD_DEFAULT, "json_object_get") == (void *)json_object_get;
}
