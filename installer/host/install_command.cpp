// The argument line of the kit's installer script and the run that ends the
// installer.
#include "host/install_command.h"

#include "common/bounded_copy.h"
#include "host/install_path.h"
#include "host/run_command.h"
#include "host/shell_quote.h"
#include "host/text_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// "name=value", with the value single-quoted when the shell would otherwise split
// it at a blank or read a mark in it: the install line goes through the shell,
// and a path like "/home/user/my stack" must not install into "/home/user/my".
// False when the word did not fit `size` whole.
bool format_value_word(char *word, size_t size, const char *name, const char *value)
{
    if (!needs_shell_quoting(value))
        return orim::format_text(word, size, "%s=%s", name, value);
    if (!orim::format_text(word, size, "%s=", name))
        return false;
    size_t used = strlen(word);
    return quote_for_shell(value, word + used, size - used);
}

// Appends `word` and tells whether it arrived whole.
bool append_whole(char *line, size_t size, const char *word)
{
    if (word[0] == '\0')
        return true;
    size_t before = strnlen(line, size);
    append_token(line, size, word);
    size_t wanted = before + (before > 0 ? 1 : 0) + strlen(word);
    return wanted < size && strnlen(line, size) == wanted;
}

} // namespace

void append_token(char *line, size_t size, const char *word)
{
    if (line == nullptr || size == 0 || word == nullptr || word[0] == '\0')
        return;
    size_t used = strnlen(line, size);
    if (used >= size) { // not terminated: end it at the last byte
        line[size - 1] = '\0';
        return;
    }
    if (used > 0 && used < size - 1)
        line[used++] = ' ';
    line[used] = '\0';
    orim::append_text(line, size, word);
}

bool build_install_line(const OfflineConfig *config, char *line, size_t size)
{
    if (line == nullptr || size == 0)
        return false;
    line[0] = '\0';
    if (config == nullptr)
        return true;
    const OrimConfig &orim = config->orimConfig;
    const DriverConfig &driver = config->driverConfig;
    const PostConfig &post = config->postConfig;

    char group[INSTALL_GROUP_LENGTH] = {};
    char target[INSTALL_TARGET_WORD_LENGTH] = {};
    char gfx[INSTALL_GFX_WORD_LENGTH] = {};
    char components[INSTALL_COMPO_WORD_LENGTH] = {};
    bool whole = true;
    char noPost[INSTALL_GROUP_LENGTH] = {};
    char access[INSTALL_GROUP_LENGTH] = {};

    if (orim.installOrim || driver.installDriver) {
        if (orim.installOrim)
            orim::append_text(group, "orim");
        if (driver.installDriver) {
            orim::append_text(group, " vazire");
            if (driver.startOnInstall)
                orim::append_text(group, " vazire-start");
        }
    }
    if (orim.installOrim) {
        whole = format_value_word(target, sizeof target, "target", orim.targetPath) && whole;
        if (orim.gfxList[0] != '\0')
            whole = format_value_word(gfx, sizeof gfx, "gfx", orim.gfxList) && whole;
        if (orim.componentList[0] != '\0')
            whole = format_value_word(components, sizeof components, "compo", orim.componentList) &&
                    whole;
        if (!post.postOrimSetup)
            orim::copy_text(noPost, "nopostorim");
    }
    if (post.addVideoRenderGroup)
        orim::copy_text(access, "gpu-access=user");
    else if (post.addUdevRule)
        orim::copy_text(access, "gpu-access=all");

    const char *words[] = {group, target, gfx, components, noPost, access};
    for (const char *word : words)
        whole = append_whole(line, size, word) && whole;
    return whole;
}

void config_install(char line[INSTALL_LINE_LENGTH])
{
    build_install_line(g_pConfig, line, INSTALL_LINE_LENGTH);
}

int run_install_script(const OfflineConfig *config, const char *script)
{
    char line[INSTALL_LINE_LENGTH] = {};
    char command[INSTALL_COMMAND_LENGTH] = {};
    clear_str(line);
    clear_str(command);

    if (config->orimConfig.installOrim && !validate_install_path(config->orimConfig.targetPath)) {
        fputs("ERROR: Install path contains invalid characters. Aborting.\n", stderr);
        return 1;
    }
    if (!build_install_line(config, line, sizeof line) ||
        !orim::format_text(command, "%s %s", script, line)) {
        fputs("ERROR: Install command too long. Aborting.\n", stderr);
        return 1;
    }
    printf("Running: %s\n", command);
    // The script's output follows on the same terminal: ours must come first.
    fflush(stdout);
    int waitStatus = system(command);
    if (waitStatus == -1) {
        perror("system");
        return 1;
    }
    int status = command_exit_status(waitStatus);
    if (status != 0)
        fprintf(stderr, "ERROR: %s ended with exit status %d; the installation is not complete.\n",
                script, status);
    return status;
}

int run_install_command()
{
    return run_install_script(g_pConfig, "./orim-installer.sh");
}
