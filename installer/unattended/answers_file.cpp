// Saved answers: writing them atomically, reading them strictly, and putting
// them into the configuration record through the menus' own rules.
#include "unattended/answers_file.h"

#include "common/bounded_copy.h"
#include "common/regular_file.h"
#include "host/install_path.h"
#include "host/orim_status.h"
#include "host/session_log.h"
#include "host/text_helpers.h"
#include "screens/orim_component_menu.h"
#include "screens/orim_device_menu.h"
#include "screens/orim_menu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace
{

// Indexed by AnswerKey: key_of returns a position in this table and write_answers prints
// KEY_NAMES[ANSWER_...], so the order here must follow the enum's, with one name per key.
const char *const KEY_NAMES[ANSWER_KEY_COUNT] = {
    "pre.orim_deps",  "pre.driver_deps", "pre.graphics_deps", "pre.validate",
    "orim.install",   "orim.devices",    "orim.components",   "orim.path",
    "driver.install", "driver.start",    "post.gpu_access",   "post.orim_setup",
};

// Relative paths, resolved against the current directory: the unpacked kit that the written file's
// header says to replay from.
const char *const DEVICE_ITEMS = "./UI/orim_menus/orim_device_items_multiarch";
const char *const COMPONENT_ITEMS = "./UI/orim_menus/orim_compo_items";

// Records the line and the formatted text in the fault and always returns false, so callers can
// write `return refuse(...)` or `good = refuse(...)`. The format attribute lets the compiler check
// the arguments against the format string (argument 3).
__attribute__((format(printf, 3, 4))) bool refuse(AnswersFault *fault, int line, const char *format,
                                                  ...)
{
    fault->line = line;
    va_list arguments;
    va_start(arguments, format);
    (void)orim::vformat_text(fault->text, sizeof fault->text, format, arguments);
    va_end(arguments);
    return false;
}

const char *yes_no(bool value)
{
    return value ? "yes" : "no";
}

// Only space and tab count as blanks; a line's carriage return is stripped earlier, in
// read_answers_stream.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// `text` without blanks and tabs at both ends, in place.
char *trim(char *text)
{
    while (is_blank(*text))
        ++text;
    size_t length = strlen(text);
    // Trailing blanks are cut by writing terminators into the caller's buffer, so the text must be
    // writable. Leading blanks are skipped by returning a later pointer: "  a b  " gives "a b".
    while (length > 0 && is_blank(text[length - 1]))
        text[--length] = '\0';
    return text;
}

// Linear, exact and case-sensitive search; -1 for a name not in the table, which read_line reports
// as an unknown key.
int key_of(const char *name)
{
    for (int key = 0; key < ANSWER_KEY_COUNT; ++key) {
        if (strcmp(KEY_NAMES[key], name) == 0)
            return key;
    }
    return -1;
}

// Only the exact lowercase words are accepted; "Yes" or "1" fails and leaves *out unchanged.
bool read_yes_no(const char *value, bool *out)
{
    if (strcmp(value, "yes") == 0)
        *out = true;
    else if (strcmp(value, "no") == 0)
        *out = false;
    else
        return false;
    return true;
}

// A value in double quotes keeps its blanks at both ends (a path may hold them).
const char *unquote(char *value)
{
    size_t length = strlen(value);
    // Only a quote at both ends is removed, so blanks inside the quotes survive the trim already
    // done: "\" /a b \"" gives " /a b ". A lone quote stays part of the value.
    if (length >= 2 && value[0] == '"' && value[length - 1] == '"') {
        value[length - 1] = '\0';
        return value + 1;
    }
    return value;
}

bool store_value(Answers *answers, AnswerKey key, char *value, int line, AnswersFault *fault)
{
    const char *name = KEY_NAMES[key];
    // Pointers to the eight yes/no answers, null for the other keys, so one branch reads every
    // switch and the switch below handles only the text-valued keys.
    bool *flags[ANSWER_KEY_COUNT] = {};
    flags[ANSWER_PRE_ORIM_DEPS] = &answers->preOrimDeps;
    flags[ANSWER_PRE_DRIVER_DEPS] = &answers->preDriverDeps;
    flags[ANSWER_PRE_GRAPHICS_DEPS] = &answers->preGraphicsDeps;
    flags[ANSWER_PRE_VALIDATE] = &answers->preValidate;
    flags[ANSWER_ORIM_INSTALL] = &answers->orimInstall;
    flags[ANSWER_DRIVER_INSTALL] = &answers->driverInstall;
    flags[ANSWER_DRIVER_START] = &answers->driverStart;
    flags[ANSWER_POST_ORIM_SETUP] = &answers->orimSetup;
    if (flags[key] != nullptr) {
        if (!read_yes_no(value, flags[key]))
            return refuse(fault, line, "%s: '%s' is not yes or no", name, value);
        return true;
    }
    switch (key) {
    case ANSWER_ORIM_DEVICES:
        // A list that does not fit the field is refused rather than cut.
        if (!orim::copy_text(answers->devices, value))
            return refuse(fault, line, "%s: the list is longer than %zu characters", name,
                          sizeof answers->devices - 1);
        return true;
    case ANSWER_ORIM_COMPONENTS:
        if (!orim::copy_text(answers->components, value))
            return refuse(fault, line, "%s: the list is longer than %zu characters", name,
                          sizeof answers->components - 1);
        return true;
    case ANSWER_ORIM_PATH: {
        const char *path = unquote(value);
        // The length is checked before copying: a path of exactly ORIM_TARGET_PATH_MAX characters
        // is accepted, and one character more is refused.
        if (strlen(path) > ORIM_TARGET_PATH_MAX)
            return refuse(fault, line, "%s: a path holds at most %d characters", name,
                          ORIM_TARGET_PATH_MAX);
        orim::copy_text(answers->path, path);
        return true;
    }
    case ANSWER_POST_GPU_ACCESS:
        if (strcmp(value, "none") == 0)
            answers->gpuAccess = GPU_ACCESS_NONE;
        else if (strcmp(value, "user") == 0)
            answers->gpuAccess = GPU_ACCESS_USER;
        else if (strcmp(value, "all") == 0)
            answers->gpuAccess = GPU_ACCESS_ALL;
        else
            return refuse(fault, line, "%s: '%s' is not none, user or all", name, value);
        return true;
    default:
        return refuse(fault, line, "%s: no value is read for it", name);
    }
}

// One line of the file: blank, a comment, or "key = value".
bool read_line(char *text, int line, Answers *answers, AnswersFault *fault)
{
    // The whole line is trimmed first, so an indented "  # note" is a comment too. A '#' after a
    // value is not a comment and stays in the value.
    char *content = trim(text);
    if (content[0] == '\0' || content[0] == '#')
        return true;
    // Splits at the first '=', so a value may itself hold one: "orim.path = /a=b" stores "/a=b".
    char *equals = strchr(content, '=');
    if (equals == nullptr)
        return refuse(fault, line, "not a 'key = value' line");
    *equals = '\0';
    char *name = trim(content);
    char *value = trim(equals + 1);
    int key = key_of(name);
    if (key < 0)
        return refuse(fault, line, "unknown key '%s'", name);
    // lines[key] is the line a key was read on, and 0 means not seen yet; this works because lines
    // count from 1. A repeated key is refused even when it repeats the same value.
    if (answers->lines[key] != 0)
        return refuse(fault, line, "%s is given twice (first on line %d)", name,
                      answers->lines[key]);
    // Recorded before the value is checked, so faults found later (check_combinations,
    // apply_devices) can point at this line.
    answers->lines[key] = line;
    return store_value(answers, static_cast<AnswerKey>(key), value, line, fault);
}

// Fails only where the menus make a choice impossible, never on a key that the
// session simply left as it was.
bool check_combinations(const Answers *answers, AnswersFault *fault)
{
    // Only this combination is checked here. Device codes and component names depend on the kit's
    // item files, so they are checked in apply_answers.
    bool anyCategory = answers->preOrimDeps || answers->preDriverDeps || answers->preGraphicsDeps;
    if (answers->preValidate && !anyCategory)
        return refuse(fault, answers->lines[ANSWER_PRE_VALIDATE],
                      "pre.validate: yes needs at least one of pre.orim_deps, pre.driver_deps "
                      "and pre.graphics_deps");
    return true;
}

// The next entry of a comma-separated list, trimmed; null at the end.
char *next_entry(char **cursor)
{
    // After the last entry the cursor becomes null, so the next call ends the loop. "a, ,b" yields
    // "a", "" and "b", and an empty list yields one "" entry.
    if (*cursor == nullptr)
        return nullptr;
    char *entry = *cursor;
    char *comma = strchr(entry, ',');
    if (comma != nullptr) {
        *comma = '\0';
        *cursor = comma + 1;
    } else {
        *cursor = nullptr;
    }
    return trim(entry);
}

int device_for_code(const KitItems *items, const char *code)
{
    // Compares only gfx_code_length bytes of the code found inside the item name. The equal-length
    // test stops "ab" from matching a longer code that starts with "ab".
    size_t wanted = strlen(code);
    for (int i = 0; i < items->deviceCount; ++i) {
        const char *name = items->devices[i];
        if (is_skippable_item_name(name))
            continue;
        const char *itemCode = extract_gfx_code(name);
        if (itemCode != nullptr && gfx_code_length(itemCode) == wanted &&
            strncmp(itemCode, code, wanted) == 0)
            return i;
    }
    return -1;
}

bool apply_devices(const Answers *answers, const KitItems *items, OrimConfig *orim,
                   AnswersFault *fault)
{
    int line = answers->lines[ANSWER_ORIM_DEVICES];
    // Filled only for the first deviceCount rows; selected starts all false, so every device not
    // named stays unchosen.
    const char *names[ITEM_FILE_ROWS] = {};
    bool selected[ITEM_FILE_ROWS] = {};
    for (int i = 0; i < items->deviceCount; ++i)
        names[i] = items->devices[i];
    // The list is split in a copy, because next_entry writes terminators and answers is const.
    char list[sizeof answers->devices];
    orim::copy_text(list, answers->devices);
    char *cursor = list;
    int chosen = 0;
    for (char *code = next_entry(&cursor); code != nullptr; code = next_entry(&cursor)) {
        // An empty entry is accepted only as the whole list, being the last entry with nothing
        // chosen before it. An empty value chooses no device, while "a," and "a,,b" are refused.
        if (code[0] == '\0') {
            if (cursor == nullptr && chosen == 0)
                break; // an empty list: no device chosen
            return refuse(fault, line, "orim.devices: an empty entry in the list");
        }
        int index = device_for_code(items, code);
        if (index < 0)
            return refuse(fault, line, "orim.devices: '%s' is not a device code this kit lists",
                          code);
        selected[index] = true;
        ++chosen;
    }
    // When the kit lists an item standing for every device (index 0 or more), that item may not be
    // chosen together with any other.
    int all = orim_device_all_index(names, items->deviceCount);
    if (all >= 0 && selected[all] && chosen > 1)
        return refuse(fault, line,
                      "orim.devices: 'all' stands for every device and is chosen alone");
    // Helpers from the device menu's header build gfxList and gpuName from the chosen flags.
    orim_device_list(names, selected, items->deviceCount, orim->gfxList);
    orim_device_gpu_name(names, selected, items->deviceCount, orim->gpuName);
    return true;
}

bool apply_components(const Answers *answers, const KitItems *items, OrimConfig *orim,
                      AnswersFault *fault)
{
    int line = answers->lines[ANSWER_ORIM_COMPONENTS];
    const char *names[ITEM_FILE_ROWS] = {};
    bool selected[ITEM_FILE_ROWS] = {};
    // Copies for matching: trim cuts in place, and the kit's own rows, which names points at for
    // orim_component_list, must stay as read.
    char trimmed[ITEM_FILE_ROWS][ITEM_FILE_COLS];
    for (int i = 0; i < items->componentCount; ++i) {
        names[i] = items->components[i];
        orim::copy_text(trimmed[i], items->components[i]);
    }
    char list[sizeof answers->components];
    orim::copy_text(list, answers->components);
    char *cursor = list;
    int chosen = 0;
    for (char *name = next_entry(&cursor); name != nullptr; name = next_entry(&cursor)) {
        if (name[0] == '\0') {
            if (cursor == nullptr && chosen == 0)
                break;
            return refuse(fault, line, "orim.components: an empty entry in the list");
        }
        int index = -1;
        for (int i = 0; i < items->componentCount && index < 0; ++i) {
            // Names match exactly once both sides are trimmed. Trimming an already trimmed copy
            // again changes nothing, so later entries can rescan the table.
            if (strcmp(trim(trimmed[i]), name) == 0)
                index = i;
        }
        if (index < 0)
            return refuse(fault, line, "orim.components: '%s' is not a component this kit lists",
                          name);
        selected[index] = true;
        ++chosen;
    }
    // When orim_component_lock_applies holds for the kit and the lock item is chosen, choosing any
    // of the first ORIM_COMPO_LOCKED_ITEMS items as well is refused, since they are part of it.
    if (orim_component_lock_applies(items->componentCount, selected[ORIM_COMPO_LOCK_ITEM])) {
        for (int i = 0; i < ORIM_COMPO_LOCKED_ITEMS; ++i) {
            if (selected[i])
                return refuse(fault, line, "orim.components: '%s' is part of '%s', chosen too",
                              trim(trimmed[i]), trim(trimmed[ORIM_COMPO_LOCK_ITEM]));
        }
    }
    orim_component_list(names, selected, items->componentCount, orim->componentList);
    return true;
}

} // namespace

const char *answer_key_name(AnswerKey key)
{
    // A key outside the table gives an empty name instead of an index past the table.
    return key >= 0 && key < ANSWER_KEY_COUNT ? KEY_NAMES[key] : "";
}

// Values kept for keys a file leaves out: switches off except orim.setup, path /opt, no GPU
// access. Answers{} also zeroes lines, so no key counts as seen yet.
void answers_defaults(Answers *answers)
{
    *answers = Answers{};
    orim::copy_text(answers->path, "/opt");
    answers->gpuAccess = GPU_ACCESS_NONE;
    answers->orimSetup = true;
}

void answers_from_config(const OfflineConfig *config, Answers *answers)
{
    answers_defaults(answers);
    answers->preOrimDeps = config->preConfig.orimDeps;
    answers->preDriverDeps = config->preConfig.driverDeps;
    answers->preGraphicsDeps = config->preConfig.graphicsDeps;
    // pre.validate is kept only with some category chosen, so a file written from this record
    // passes check_combinations on replay.
    answers->preValidate =
        config->preConfig.depsValidated &&
        (answers->preOrimDeps || answers->preDriverDeps || answers->preGraphicsDeps);
    answers->orimInstall = config->orimConfig.installOrim != 0;
    orim::copy_text(answers->devices, config->orimConfig.gfxList);
    orim::copy_text(answers->components, config->orimConfig.componentList);
    orim::copy_text(answers->path, config->orimConfig.targetPath);
    answers->driverInstall = config->driverConfig.installDriver;
    answers->driverStart = config->driverConfig.startOnInstall;
    // As the install line reads them: the group flag wins.
    if (config->postConfig.addVideoRenderGroup)
        answers->gpuAccess = GPU_ACCESS_USER;
    else if (config->postConfig.addUdevRule)
        answers->gpuAccess = GPU_ACCESS_ALL;
    answers->orimSetup = config->postConfig.postOrimSetup;
}

bool write_answers(FILE *file, const Answers *answers, const char *versionTag)
{
    static const char *const access[] = {"none", "user", "all"};
    // A path with a blank at either end keeps it inside double quotes.
    const char *path = answers->path;
    size_t pathLength = strlen(path);
    // Also quoted when the path starts with '"'. Otherwise a path such as "\"x\"" would lose its
    // outer quotes to unquote on reading; written as "\"\"x\"\"", it reads back unchanged.
    bool quoted =
        pathLength > 0 && (is_blank(path[0]) || is_blank(path[pathLength - 1]) || path[0] == '"');
    int written = fprintf(
        file,
        "# orim_ui answers, written by orim_ui %s.\n"
        "# Replay from the unpacked kit: ./orim_ui --answers FILE [--dry-run]\n"
        "# One 'key = value' a line; yes or no for switches. See the kit's README.\n"
        "\n"
        "# Pre-Install Configuration\n"
        "%s = %s\n%s = %s\n%s = %s\n%s = %s\n"
        "\n"
        "# Orim Options: devices by code, components by name, comma-separated\n"
        "%s = %s\n%s = %s\n%s = %s\n%s = %s%s%s\n"
        "\n"
        "# Driver Options\n"
        "%s = %s\n%s = %s\n"
        "\n"
        "# Post-Install Configuration: gpu_access is none, user or all\n"
        "%s = %s\n%s = %s\n",
        versionTag, KEY_NAMES[ANSWER_PRE_ORIM_DEPS], yes_no(answers->preOrimDeps),
        KEY_NAMES[ANSWER_PRE_DRIVER_DEPS], yes_no(answers->preDriverDeps),
        KEY_NAMES[ANSWER_PRE_GRAPHICS_DEPS], yes_no(answers->preGraphicsDeps),
        KEY_NAMES[ANSWER_PRE_VALIDATE], yes_no(answers->preValidate),
        KEY_NAMES[ANSWER_ORIM_INSTALL], yes_no(answers->orimInstall),
        KEY_NAMES[ANSWER_ORIM_DEVICES], answers->devices, KEY_NAMES[ANSWER_ORIM_COMPONENTS],
        answers->components, KEY_NAMES[ANSWER_ORIM_PATH], quoted ? "\"" : "", path,
        quoted ? "\"" : "", KEY_NAMES[ANSWER_DRIVER_INSTALL], yes_no(answers->driverInstall),
        KEY_NAMES[ANSWER_DRIVER_START], yes_no(answers->driverStart),
        KEY_NAMES[ANSWER_POST_GPU_ACCESS], access[answers->gpuAccess],
        KEY_NAMES[ANSWER_POST_ORIM_SETUP], yes_no(answers->orimSetup));
    // fprintf gives a negative count on an error. A positive count does not show the data reached
    // the disk; fflush and fsync in save_answers check that.
    return written > 0;
}

bool save_answers(const OfflineConfig *config, const char *folder,
                  char (&path)[ANSWERS_PATH_LENGTH], char (&error)[ANSWERS_FAULT_LENGTH])
{
    Answers answers;
    answers_from_config(config, &answers);
    // The temporary file lives in the same folder, so the rename below replaces the answers file
    // in one step: a reader sees the old file or the whole new one.
    char temporary[ANSWERS_PATH_LENGTH];
    error[0] = '\0';
    if (!orim::format_text(path, "%s/%s", folder, SESSION_ANSWERS_NAME) ||
        !orim::format_text(temporary, "%s/.%s.XXXXXX", folder, SESSION_ANSWERS_NAME)) {
        orim::copy_text(error, "the folder name is too long");
        return false;
    }
    // An existing folder is accepted. If the name is taken by something that is not a folder,
    // mkstemp then fails and reports it.
    if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
        orim::format_text(error, "%s: %s", folder, strerror(errno));
        return false;
    }
    // mkstemp replaces the XXXXXX with a unique suffix and creates the file for the owner alone;
    // fchmod below opens it to reading by all.
    int fd = mkstemp(temporary);
    if (fd < 0) {
        orim::format_text(error, "%s: %s", folder, strerror(errno));
        return false;
    }
    FILE *file = fdopen(fd, "w");
    // Each step runs only if the one before succeeded. The fsync comes before the rename, so the
    // renamed file's contents are already on disk.
    bool written = file != nullptr && fchmod(fd, 0644) == 0 &&
                   write_answers(file, &answers, version_tag(config).text) && fflush(file) == 0 &&
                   fsync(fd) == 0;
    // errno is saved at once, because fclose, close and unlink below may change it.
    int saved = errno;
    if (file != nullptr) {
        if (fclose(file) != 0 && written) {
            written = false;
            saved = errno;
        }
    } else {
        // If fdopen failed, the descriptor was never handed to a stream and is closed directly;
        // otherwise fclose closes it.
        close(fd);
    }
    if (written && rename(temporary, path) != 0) {
        written = false;
        saved = errno;
    }
    // On any failure the temporary is removed, and the earlier answers file at path, if one
    // exists, stays as it was.
    if (!written) {
        (void)unlink(temporary);
        orim::format_text(error, "%s: %s", path, strerror(saved));
    }
    return written;
}

bool read_answers_stream(FILE *file, Answers *answers, AnswersFault *fault)
{
    // Defaults first, so every key the file leaves out keeps its default.
    answers_defaults(answers);
    *fault = AnswersFault{};
    char *text = nullptr;
    size_t capacity = 0;
    int line = 0;
    bool good = true;
    ssize_t length;
    // getline grows the buffer as needed, so every line is read whole before its length is judged.
    // The loop stops at the first faulty line, whose number is then in the fault.
    while (good && (length = getline(&text, &capacity, file)) >= 0) {
        ++line;
        // The line end is removed and then a carriage return, so files with CRLF line ends read
        // the same.
        if (length > 0 && text[length - 1] == '\n')
            text[--length] = '\0';
        if (length > 0 && text[length - 1] == '\r')
            text[--length] = '\0';
        // getline's count includes any bytes after an embedded NUL, so a shorter strlen reveals
        // one.
        if (static_cast<size_t>(length) != strlen(text))
            good = refuse(fault, line, "the line holds a NUL byte");
        else if (length > ANSWERS_LINE_MAX)
            good = refuse(fault, line, "the line is longer than %d characters", ANSWERS_LINE_MAX);
        else
            good = read_line(text, line, answers, fault);
    }
    // The error is placed on the line after the last one read completely.
    if (good && ferror(file))
        good = refuse(fault, line + 1, "cannot be read: %s", strerror(errno));
    free(text);
    // The combinations are checked only when every line was read without fault.
    return good && check_combinations(answers, fault);
}

bool read_answers(const char *path, Answers *answers, AnswersFault *fault)
{
    answers_defaults(answers);
    *fault = AnswersFault{};
    struct stat info {
    };
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode))
        return refuse(fault, 0, "cannot be read: it is a directory");
    FILE *file = orim::open_regular_file(path);
    if (file == nullptr)
        return refuse(fault, 0, "cannot be read: %s",
                      errno == EINVAL ? "not a regular file" : strerror(errno));
    bool good = read_answers_stream(file, answers, fault);
    fclose(file);
    return good;
}

bool read_kit_items(KitItems *items, AnswersFault *fault)
{
    *fault = AnswersFault{};
    items->deviceCount = 0;
    items->componentCount = 0;
    const char *paths[] = {DEVICE_ITEMS, COMPONENT_ITEMS};
    int *counts[] = {&items->deviceCount, &items->componentCount};
    char(*tables[])[ITEM_FILE_COLS] = {items->devices, items->components};
    for (int i = 0; i < 2; ++i) {
        // A missing item file leaves its count at 0, while a file that exists but cannot be read
        // is refused.
        if (access(paths[i], F_OK) != 0)
            continue; // the menu would list nothing, and say so
        int count = read_file_for_items(paths[i], tables[i]);
        if (count < 0)
            return refuse(fault, 0, "the kit's item file %s cannot be read", paths[i]);
        *counts[i] = count;
    }
    return true;
}

bool apply_answers(const Answers *answers, const KitItems *items, OfflineConfig *config,
                   AnswersFault *fault)
{
    *fault = AnswersFault{};
    config->preConfig.orimDeps = answers->preOrimDeps;
    config->preConfig.driverDeps = answers->preDriverDeps;
    config->preConfig.graphicsDeps = answers->preGraphicsDeps;
    // Not taken from the answers: it starts false whatever pre.validate says.
    config->preConfig.depsValidated = false;

    OrimConfig &orim = config->orimConfig;
    orim.installOrim = answers->orimInstall ? 1 : 0;
    orim.pkgInstallIndex = -1;
    orim.runfileInstallIndex = -1;
    // Devices are applied before components. On a fault the function returns false with the
    // pre-install fields and installOrim already set in config.
    if (!apply_devices(answers, items, &orim, fault) ||
        !apply_components(answers, items, &orim, fault))
        return false;
    // As the path form leaves it: trailing blanks dropped, then checked.
    orim::copy_text(orim.targetPath, answers->path);
    remove_end_spaces(orim.targetPath, ORIM_TARGET_PATH_MAX);
    // An unusable path is not refused here; targetPathValid records whether orim_target_problem
    // found nothing wrong with it.
    orim.targetPathValid = orim_target_problem(orim.targetPath) == OrimTargetProblem::None ? 1 : 0;

    config->driverConfig.installDriver = answers->driverInstall;
    config->driverConfig.startOnInstall = answers->driverStart;
    // Each GPU access value sets at most one flag: none sets neither, user the group flag, all the
    // udev rule. answers_from_config maps them back the same way.
    config->postConfig.addVideoRenderGroup = answers->gpuAccess == GPU_ACCESS_USER;
    config->postConfig.addUdevRule = answers->gpuAccess == GPU_ACCESS_ALL;
    config->postConfig.postOrimSetup = answers->orimSetup;
    return true;
}
