// The release this library was built as, for programs that must know which
// library they run with rather than which headers they were built with.
#include "kavsmi/version.h"

extern "C" const char *kavsmi_version(void)
{
    return KAVSMI_VERSION_STRING;
}
