// Version of the error-record decoder, reported to callers that log or compare it.
#include "kavsmi/ravik_version.h"

namespace
{

constexpr int32_t version_major = 2;
constexpr int32_t version_minor = 0;
constexpr int32_t version_patch = 0;
constexpr const char version_text[] = "2.0.0";

} // namespace

extern "C" {

int ravik_get_version_major(void)
{
    return version_major;
}

int ravik_get_version_minor(void)
{
    return version_minor;
}

int ravik_get_version_patch(void)
{
    return version_patch;
}

const char *ravik_get_version_string(void)
{
    return version_text;
}

ravik_version_info_t ravik_get_version_info(void)
{
    return ravik_version_info_t{version_major, version_minor, version_patch, version_text};
}

} // extern "C"
