/* Processor types of the management library's object model. The meaning of
 * each value is fixed by the processor detection; a socket keeps one list
 * for each of the types 1, 2, 5, 7, 8 and 9. */
#ifndef KAVSMI_PROCESSOR_TYPE_H
#define KAVSMI_PROCESSOR_TYPE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef enum {
    KAVSMI_PROCESSOR_TYPE_0 = 0,
    KAVSMI_PROCESSOR_TYPE_1 = 1,
    KAVSMI_PROCESSOR_TYPE_2 = 2,
    KAVSMI_PROCESSOR_TYPE_3 = 3,
    KAVSMI_PROCESSOR_TYPE_4 = 4,
    KAVSMI_PROCESSOR_TYPE_5 = 5,
    KAVSMI_PROCESSOR_TYPE_6 = 6,
    KAVSMI_PROCESSOR_TYPE_7 = 7,
    KAVSMI_PROCESSOR_TYPE_8 = 8,
    KAVSMI_PROCESSOR_TYPE_9 = 9
} kavsmi_processor_type_t;

#ifdef __cplusplus
}
#endif

#endif
