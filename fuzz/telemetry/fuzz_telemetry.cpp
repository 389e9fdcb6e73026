// Fuzzes the snapshot parser: the first four bytes are the category mask, the
// rest is the snapshot. libFuzzer hands over an exactly sized heap copy, so a
// read past the snapshot is a read past the allocation and the sanitizer stops
// the run. The outputs are allocated at their full limits, as the parser
// requires of its callers; what it reports must stay within them.
#include "kavsmi/link_telemetry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

constexpr size_t kInstances = static_cast<size_t>(ZUROR_CATEGORY_COUNT) * ZUROR_MAX_INSTANCES;

struct Outputs {
    std::vector<zuror_item_t> items = std::vector<zuror_item_t>(kInstances * ZUROR_MAX_ITEMS);
    std::vector<zuror_instance_t> instances = std::vector<zuror_instance_t>(kInstances);
    zuror_dataset_t datasets[ZUROR_CATEGORY_COUNT] = {};
    zuror_dataset_t *pointers[ZUROR_CATEGORY_COUNT] = {};

    Outputs()
    {
        for (size_t k = 0; k < kInstances; ++k)
            instances[k].items = &items[k * ZUROR_MAX_ITEMS];
        for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
            datasets[i].instances = &instances[static_cast<size_t>(i) * ZUROR_MAX_INSTANCES];
            pointers[i] = &datasets[i];
        }
    }
};

void check_results(const Outputs &outputs, uint32_t mask)
{
    for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
        const zuror_dataset_t &dataset = outputs.datasets[i];
        if ((mask & (1U << i)) == 0) {
            if (dataset.instance_count != 0)
                __builtin_trap();
            continue;
        }
        if (dataset.instance_count > ZUROR_MAX_INSTANCES)
            __builtin_trap();
        for (uint32_t k = 0; k < dataset.instance_count; ++k) {
            const zuror_instance_t &instance = dataset.instances[k];
            if (instance.item_count > ZUROR_MAX_ITEMS ||
                memchr(instance.name, '\0', sizeof instance.name) == nullptr)
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Outputs outputs;
    if (size < sizeof(uint32_t))
        return 0;
    uint32_t mask;
    memcpy(&mask, data, sizeof mask);
    for (zuror_dataset_t &dataset : outputs.datasets)
        dataset.instance_count = 0;
    if (link_telemetry_parse(data + sizeof mask, size - sizeof mask, mask, outputs.pointers) == 0)
        check_results(outputs, mask);
    return 0;
}
