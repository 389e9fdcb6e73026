// Saved answers: the choices of one session as a line-oriented text file
// ("key = value", "#" comments), written when the user starts the install and
// read back by `orim_ui --answers FILE`. Reading is strict: a file that is not
// understood whole is refused with the line and the fault, never half applied.
#ifndef ORIM_UNATTENDED_ANSWERS_FILE_H
#define ORIM_UNATTENDED_ANSWERS_FILE_H

#include "offline_config.h"
#include "toolkit/menu_data.h"

#include <cstddef>
#include <cstdio>

enum AnswerKey : int {
    ANSWER_PRE_ORIM_DEPS,
    ANSWER_PRE_DRIVER_DEPS,
    ANSWER_PRE_GRAPHICS_DEPS,
    ANSWER_PRE_VALIDATE,
    ANSWER_ORIM_INSTALL,
    ANSWER_ORIM_DEVICES,
    ANSWER_ORIM_COMPONENTS,
    ANSWER_ORIM_PATH,
    ANSWER_DRIVER_INSTALL,
    ANSWER_DRIVER_START,
    ANSWER_POST_GPU_ACCESS,
    ANSWER_POST_ORIM_SETUP,
    ANSWER_KEY_COUNT,
};

enum : int {
    ANSWERS_LINE_MAX = 4096, // a longer line is refused
    ANSWERS_FAULT_LENGTH = 512,
    ANSWERS_PATH_LENGTH = 1024,
};

enum GpuAccess : int { GPU_ACCESS_NONE, GPU_ACCESS_USER, GPU_ACCESS_ALL };

// The file's values, before they are checked against the kit.
struct Answers {
    bool preOrimDeps;
    bool preDriverDeps;
    bool preGraphicsDeps;
    bool preValidate;
    bool orimInstall;
    char devices[sizeof OrimConfig::gfxList];          // codes joined by ","
    char components[sizeof OrimConfig::componentList]; // names joined by ","
    char path[sizeof OrimConfig::targetPath];
    bool driverInstall;
    bool driverStart;
    int gpuAccess; // GpuAccess
    bool orimSetup;
    int lines[ANSWER_KEY_COUNT]; // line of each key in the file; 0 when absent
};

// Why a file was refused: `line` is 0 for a fault of the whole file.
struct AnswersFault {
    int line;
    char text[ANSWERS_FAULT_LENGTH];
};

// The key as it is written, e.g. "orim.devices".
const char *answer_key_name(AnswerKey key);

// A fresh session's choices: nothing chosen, stack target /opt, post-install setup on.
void answers_defaults(Answers *answers);
// The session's choices in `config`.
void answers_from_config(const OfflineConfig *config, Answers *answers);
// Writes the whole file text: a heading comment, then every key in order.
bool write_answers(FILE *file, const Answers *answers, const char *versionTag);
// Writes the session's answers to `folder`/orim_ui.answers through a temporary
// file and a rename, mode 0644. The path written in `path`; false with the
// reason in `error` when it could not be written (nothing half-written remains).
bool save_answers(const OfflineConfig *config, const char *folder,
                  char (&path)[ANSWERS_PATH_LENGTH], char (&error)[ANSWERS_FAULT_LENGTH]);

// Reads `path` strictly into `answers` (starting from the defaults): false with
// the fault on an unknown key, a key given twice, a value that is not allowed,
// a line that is no "key = value", or a file that cannot be read.
bool read_answers(const char *path, Answers *answers, AnswersFault *fault);
// The same over an open stream, for the tests.
bool read_answers_stream(FILE *file, Answers *answers, AnswersFault *fault);

// The kit's item files as the device and component menus read them.
struct KitItems {
    char devices[ITEM_FILE_ROWS][ITEM_FILE_COLS];
    int deviceCount;
    char components[ITEM_FILE_ROWS][ITEM_FILE_COLS];
    int componentCount;
};
// Reads both item files from the working directory; a missing file lists
// nothing, as for the menus. False with the fault when one cannot be read.
bool read_kit_items(KitItems *items, AnswersFault *fault);

// Puts the answers into the configuration record the way the screens would have
// left it: devices by code and components by name through the menus' own rules,
// the path trimmed and checked as the path form does. False with the fault (on
// the key's line) for a code or name the kit does not list, or a choice the
// menus would not allow (another device beside "all", a component beside the
// one that contains it).
bool apply_answers(const Answers *answers, const KitItems *items, OfflineConfig *config,
                   AnswersFault *fault);

#endif
