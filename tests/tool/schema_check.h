// Checks the tool's JSON output against the schema files of the repository
// with Debian's python3-jsonschema, and reads single values back through jq,
// the way a script would.
#ifndef KAVSMI_TESTS_TOOL_SCHEMA_CHECK_H
#define KAVSMI_TESTS_TOOL_SCHEMA_CHECK_H

#include <string>

#include "tool_process.h"

namespace tool_test
{

// "" when every JSON document in `output` (one, or one per line) matches
// schema/<schema_name>; otherwise the checker's first complaint.
inline std::string schema_problem(const std::string &output, const std::string &schema_name)
{
    ToolProcess checker;
    checker.set_program("/usr/bin/python3");
    if (!checker.start({KAVSMI_SCHEMA_CHECKER, std::string(KAVSMI_SCHEMA_DIR) + "/" + schema_name},
                       output))
        return "cannot start /usr/bin/python3";
    Result result = checker.finish();
    if (result.status == 0)
        return "";
    return "status " + std::to_string(result.status) + ": " + result.err;
}

// What `jq -r FILTER` prints for `json`, without the final line end.
inline std::string jq_text(const std::string &json, const std::string &filter)
{
    ToolProcess jq;
    jq.set_program("/usr/bin/jq");
    if (!jq.start({"-r", filter}, json))
        return "cannot start /usr/bin/jq";
    Result result = jq.finish();
    if (result.status != 0)
        return "jq status " + std::to_string(result.status) + ": " + result.err;
    if (!result.out.empty() && result.out.back() == '\n')
        result.out.pop_back();
    return result.out;
}

} // namespace tool_test

#endif
