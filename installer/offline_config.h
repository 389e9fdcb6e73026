// The installer's one configuration record: the host facts gathered at start-up
// and one sub-record per submenu. Screens write their own sub-record; the main
// screen and the install command read them all.
#ifndef ORIM_OFFLINE_CONFIG_H
#define ORIM_OFFLINE_CONFIG_H

#include <cstdint>

enum : int { MAX_GPUS = 4, VERSION_LINE_COUNT = 6, VERSION_LINE_LENGTH = 64 };

// One GPU line of the kit's detection script.
struct GpuInfo {
    char deviceId[16];       // column 2: PCI device id, hex without "0x"
    char auxCode[8];         // column 3: stored, never shown
    char gfxArch[16];        // column 4: architecture code
    char marketingName[128]; // column 1: product name
};

struct GpuList {
    int32_t count;          // entries filled, 0 to 4
    GpuInfo gpus[MAX_GPUS]; // in the order the script printed them
    int32_t detectStatus;   // the script's exit status; 1 when it could not be started
    bool detectionRan;      // the detection command could be started
    bool oemKernelArch;     // the first GPU's architecture has its own dependency list
    int32_t totalCount;     // GPU lines the script printed; count keeps the first 4
};

// Pre-install choices; only the pre-install menu reads or writes them.
struct PreConfig {
    bool orimDeps;      // item 0: dependencies of the Orim stack
    bool driverDeps;    // item 1: dependencies of the vazire driver
    bool graphicsDeps;  // item 2: dependencies of the graphics libraries
    bool depsValidated; // Validate Dependencies ran to its end in this session
};

enum : int { FOUND_PATH_MAX = 50, FOUND_PATH_LENGTH = 1024 };

// The device and component lists hold every item a kit's item file may list,
// each entry as long as a menu row, joined by commas: whatever is chosen is
// recorded whole.
enum : int {
    ORIM_CHOICE_ITEMS_MAX = 61, // lines of an item file (the menu adds three rows and an end)
    ORIM_CHOICE_ENTRY_MAX = 78, // characters of one entry: a device code or a component name
    ORIM_CHOICE_LIST_LENGTH = ORIM_CHOICE_ITEMS_MAX * (ORIM_CHOICE_ENTRY_MAX + 1), // commas, end
    ORIM_GPU_NAME_LENGTH = 256,
};

// Stack options; written by the stack options menus, read by the main menu.
struct OrimConfig {
    uint8_t installOrim;         // install the stack
    char targetPath[256];        // install target as typed ("/opt" by default)
    uint8_t targetPathValid;     // allowed characters and the path exists
    uint8_t installFound;        // the last status check found this version under the target
    int32_t pkgInstallIndex;     // index in foundPaths of a package-manager copy, -1 none
    int32_t runfileInstallIndex; // index in foundPaths of a runfile copy, -1 none
    int32_t installStatus;       // 0 none found, 1 package-manager copy, 2 runfile copy
    char foundPaths[FOUND_PATH_MAX][FOUND_PATH_LENGTH]; // copies found, ascending by version
    int32_t foundPathCount;
    char gfxList[ORIM_CHOICE_LIST_LENGTH];       // comma-separated architecture codes, or "all"
    char gpuName[ORIM_GPU_NAME_LENGTH];          // display name of the first chosen device
    char componentList[ORIM_CHOICE_LIST_LENGTH]; // comma-separated component names
};

// Driver options; written by the driver menu, read by the main menu.
struct DriverConfig {
    bool installDriver;    // "Install Driver"
    bool startOnInstall;   // "Start on install"
    bool installBlocked;   // the last status check forbids a new driver install
    int32_t installStatus; // result of the last status check
};

// Post-install options; the menu keeps the two access flags exclusive.
struct PostConfig {
    bool addVideoRenderGroup; // "gpu-access=user"
    bool addUdevRule;         // "gpu-access=all" (only when the group flag is clear)
    bool postOrimSetup;       // "nopostorim" when clear; set when the menu is created
};

// The installer's one configuration record: zero-filled static storage in main,
// reached through the five global pointers below.
struct OfflineConfig {
    char versionLines[VERSION_LINE_COUNT][VERSION_LINE_LENGTH]; // first six lines of VERSION
    char osPrettyName[64];                                      // PRETTY_NAME of /etc/os-release
    char osId[64];                                              // ID
    char osVersionId[64];                                       // VERSION_ID
    int32_t osFamily;        // 0 Debian family, 1 Red Hat family, 2 SUSE
    char kernelRelease[128]; // uname release
    PreConfig preConfig;
    OrimConfig orimConfig;
    DriverConfig driverConfig;
    PostConfig postConfig;
    GpuList gpuList;
    bool installEnabled; // "< INSTALL >" may be taken (set_install_state)
};

// Set first thing in main and never changed.
extern OfflineConfig *g_pConfig;
extern PreConfig *g_pPreConfig;
extern OrimConfig *g_pOrimConfig;
extern DriverConfig *g_pDriverConfig;
extern PostConfig *g_pPostConfig;

// The version tag shown at the message line's right end: "v<line 1>-<line 2>".
struct VersionTag {
    char text[2 * VERSION_LINE_LENGTH + 2];
};
VersionTag version_tag(const OfflineConfig *config);

#endif
