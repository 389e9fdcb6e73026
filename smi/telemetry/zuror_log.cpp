// The library-wide message switch. It lives apart from the parser because any
// module may consult it; the parser only reads it when something fails.
#include "kavsmi/zuror_log.h"

#include <cstdlib>
#include <cstring>

extern "C" {

int zuror_log_enabled = 0;

void zuror_log_apply_environment(void)
{
    const char *value = getenv(ZUROR_LOG_ENVIRONMENT);
    if (value == nullptr)
        return;
    zuror_log_enabled = (value[0] != '\0' && strcmp(value, "0") != 0) ? 1 : 0;
}

} // extern "C"

namespace
{

// Runs when the library is loaded (or, in a static link, when this object is
// pulled in, which every user of the switch does), before the program's main.
__attribute__((constructor)) void read_log_switch_from_environment()
{
    zuror_log_apply_environment();
}

} // namespace
