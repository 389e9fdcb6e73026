/* Status codes of the management library's object-style entry points. */
#ifndef KAVSMI_STATUS_H
#define KAVSMI_STATUS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    KAVSMI_STATUS_SUCCESS = 0,          /* the call did what was asked */
    KAVSMI_STATUS_INVALID_ARGUMENT = 1, /* no record given; an index out of range */
    KAVSMI_STATUS_NOT_SUPPORTED = 2,    /* the host or the setting lacks what the call needs */
    KAVSMI_STATUS_REQUEST_FAILED = 7,   /* a request to another component failed or got no answer */
    KAVSMI_STATUS_NO_PERMISSION = 10    /* read-only, or the caller lacks the rights */
} kavsmi_status_t;

#ifdef __cplusplus
}
#endif

#endif
