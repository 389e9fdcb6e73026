/* The sizes and field offsets of the public telemetry records, listed once so
 * the C build and the C++ build measure exactly the same things. Include after
 * the public headers and <stddef.h>. */
#ifndef KAVSMI_TESTS_TELEMETRY_RECORD_LAYOUT_H
#define KAVSMI_TESTS_TELEMETRY_RECORD_LAYOUT_H

#define TELEMETRY_RECORD_LAYOUT                                                                    \
    sizeof(zuror_item_t), offsetof(zuror_item_t, id), offsetof(zuror_item_t, value),               \
        sizeof(zuror_instance_t), offsetof(zuror_instance_t, name),                                \
        offsetof(zuror_instance_t, number), offsetof(zuror_instance_t, item_count),                \
        offsetof(zuror_instance_t, items), sizeof(zuror_dataset_t),                                \
        offsetof(zuror_dataset_t, desc_attr), offsetof(zuror_dataset_t, header_value),             \
        offsetof(zuror_dataset_t, timestamp), offsetof(zuror_dataset_t, instance_count),           \
        offsetof(zuror_dataset_t, instances)

#endif
