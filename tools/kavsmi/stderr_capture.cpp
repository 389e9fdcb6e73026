/*
 * Sends descriptor 2 to an anonymous memory file for one call, then restores it and reads back the
 * first line written.
 */
#include "stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace kavsmi_tool
{

void run_catching_stderr(const std::function<void()> &work, std::string &caught)
{
    caught.clear();
    // Flushed first, so text already buffered for the real standard error is not caught.
    std::fflush(stderr);
    int memory = memfd_create("kavsmi-caught-stderr", MFD_CLOEXEC);
    int saved = memory >= 0 ? dup(STDERR_FILENO) : -1;
    // Any setup failure leaves `caught` empty and runs `work` uncaptured.
    if (saved < 0 || dup2(memory, STDERR_FILENO) < 0) {
        if (saved >= 0)
            close(saved);
        if (memory >= 0)
            close(memory);
        work();
        return;
    }
    work();
    std::fflush(stderr);
    // Without its own standard error back the tool could report nothing more;
    // that is the one failure left unreported.
    if (dup2(saved, STDERR_FILENO) < 0)
        caught = "(the parser's reason is lost: standard error could not be restored)";
    close(saved);
    char text[1024];
    // pread from offset 0, since the write offset sits at the end; one byte is kept spare.
    ssize_t got = pread(memory, text, sizeof text - 1, 0);
    close(memory);
    // When the restore failed, `caught` keeps that notice.
    if (got <= 0 || !caught.empty())
        return;
    caught.assign(text, static_cast<size_t>(got));
    size_t line_end = caught.find('\n');
    if (line_end != std::string::npos)
        caught.resize(line_end);
}

} // namespace kavsmi_tool
