/* The management library's message switch.
 *
 * Library code stays silent unless this switch is nonzero; the telemetry parser
 * then writes one line to the standard error stream for every failure. It is
 * off by default. A caller turns it on or off by assigning it; it is read at
 * each failure, so a change takes effect at the next call.
 *
 * Environment: when the library is loaded, KAVSMI_LOG set to a nonempty value
 * other than "0" turns the switch on, so a program's messages can be enabled
 * without rebuilding it. The caller's own assignment afterwards still wins.
 */
#ifndef KAVSMI_ZUROR_LOG_H
#define KAVSMI_ZUROR_LOG_H

#include "kavsmi/kavsmi_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Name of the environment variable read at load time. */
#define ZUROR_LOG_ENVIRONMENT "KAVSMI_LOG"

/* Nonzero: failures are reported on the standard error stream. */
KAVSMI_API extern int zuror_log_enabled;

/* Sets zuror_log_enabled from KAVSMI_LOG: on when the variable holds a nonempty
 * value other than "0", off when it holds "" or "0"; left unchanged when the
 * variable is not set. Called once when the library is loaded; callers may
 * call it again after changing their environment. */
KAVSMI_API void zuror_log_apply_environment(void);

#ifdef __cplusplus
}
#endif

#endif
