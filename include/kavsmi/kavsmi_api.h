/* What every public header of the management library shares.
 *
 * The library is built with hidden symbols: only declarations marked with
 * KAVSMI_API leave the shared object, so a program can rely on exactly what
 * the headers declare and nothing that happens to be linked beside it.
 *
 * C callers need C11 (the telemetry records hold a struct timespec, the CPU
 * header checks its record size with _Static_assert); C++ callers need C++17. */
#ifndef KAVSMI_API_H
#define KAVSMI_API_H

#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 201112L)
#error "the kavsmi headers need C11 or later (for example -std=c11)"
#endif

#if defined(__GNUC__) || defined(__clang__)
#define KAVSMI_API __attribute__((visibility("default")))
#else
#define KAVSMI_API
#endif

#endif
