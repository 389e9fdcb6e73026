// The telemetry parser explains a rejected snapshot only by writing to
// standard error. The tool promises one line per failure, so it catches that
// text and puts it into its own line.
#ifndef KAVSMI_TOOL_STDERR_CAPTURE_H
#define KAVSMI_TOOL_STDERR_CAPTURE_H

#include <functional>
#include <string>

namespace kavsmi_tool
{

// Runs `work` with file descriptor 2 sent to a memory file; `caught` gets the
// first line written there (at most 1 KiB, without its line end). When the
// capture cannot be set up, `work` still runs and writes where it always does.
void run_catching_stderr(const std::function<void()> &work, std::string &caught);

} // namespace kavsmi_tool

#endif
