// The five pointers into the one configuration record, and the version tag the
// screens show from it.
#include "offline_config.h"

#include "common/bounded_copy.h"

OfflineConfig *g_pConfig = nullptr;
PreConfig *g_pPreConfig = nullptr;
OrimConfig *g_pOrimConfig = nullptr;
DriverConfig *g_pDriverConfig = nullptr;
PostConfig *g_pPostConfig = nullptr;

VersionTag version_tag(const OfflineConfig *config)
{
    VersionTag tag{};
    if (config != nullptr)
        orim::format_text(tag.text, "v%s-%s", config->versionLines[0], config->versionLines[1]);
    return tag;
}
