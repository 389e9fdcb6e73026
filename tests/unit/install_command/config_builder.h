// Small builders for configuration records in the install command tests.
#ifndef ORIM_TESTS_INSTALL_COMMAND_CONFIG_BUILDER_H
#define ORIM_TESTS_INSTALL_COMMAND_CONFIG_BUILDER_H

#include "offline_config.h"

#include <cstdio>

namespace config_builder
{

// A zero-filled record, as main starts with.
inline OfflineConfig fresh()
{
    OfflineConfig config{};
    return config;
}

// The stack enabled with a valid path, no copy found, the given lists.
inline OfflineConfig stack(const char *path, const char *gfx, const char *components)
{
    OfflineConfig config = fresh();
    OrimConfig &orim = config.orimConfig;
    orim.installOrim = 1;
    orim.targetPathValid = 1;
    orim.pkgInstallIndex = -1;
    orim.runfileInstallIndex = -1;
    snprintf(orim.targetPath, sizeof orim.targetPath, "%s", path);
    snprintf(orim.gfxList, sizeof orim.gfxList, "%s", gfx);
    snprintf(orim.componentList, sizeof orim.componentList, "%s", components);
    return config;
}

inline OfflineConfig with_driver(OfflineConfig config, bool start)
{
    config.driverConfig.installDriver = true;
    config.driverConfig.startOnInstall = start;
    return config;
}

inline OfflineConfig with_access(OfflineConfig config, bool group, bool udev)
{
    config.postConfig.addVideoRenderGroup = group;
    config.postConfig.addUdevRule = udev;
    return config;
}

inline OfflineConfig with_post_setup(OfflineConfig config)
{
    config.postConfig.postOrimSetup = true;
    return config;
}

} // namespace config_builder

#endif
