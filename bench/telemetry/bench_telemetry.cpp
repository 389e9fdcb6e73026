// Parsing a full snapshot (8 categories, 144 instances of 167 items) against a
// plain memcpy of the same output bytes. The parse should cost at most three
// times the copy; the combined benchmark reports both rates and their ratio
// from one run so the machine's state is the same for both.
#include "kavsmi/link_telemetry.h"
#include "snapshot_builder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{

constexpr size_t kInstances = static_cast<size_t>(ZUROR_CATEGORY_COUNT) * ZUROR_MAX_INSTANCES;
constexpr size_t kItems = kInstances * ZUROR_MAX_ITEMS;
// The bytes the parse writes that a copy of the result would also write.
constexpr size_t kOutputBytes = kItems * sizeof(zuror_item_t);

struct Fixture {
    std::vector<unsigned char> snapshot;
    std::vector<zuror_item_t> items = std::vector<zuror_item_t>(kItems);
    std::vector<zuror_instance_t> instances = std::vector<zuror_instance_t>(kInstances);
    zuror_dataset_t datasets[ZUROR_CATEGORY_COUNT] = {};
    zuror_dataset_t *pointers[ZUROR_CATEGORY_COUNT] = {};
    std::vector<zuror_item_t> copy_source = std::vector<zuror_item_t>(kItems);

    Fixture() : snapshot(snapshot::build(snapshot::full_shape()).bytes)
    {
        for (size_t k = 0; k < kInstances; ++k)
            instances[k].items = &items[k * ZUROR_MAX_ITEMS];
        for (int i = 0; i < ZUROR_CATEGORY_COUNT; ++i) {
            datasets[i].instances = &instances[static_cast<size_t>(i) * ZUROR_MAX_INSTANCES];
            pointers[i] = &datasets[i];
        }
        for (size_t j = 0; j < kItems; ++j)
            copy_source[j] = zuror_item_t{j, ~j};
    }

    bool parse()
    {
        return link_telemetry_parse(snapshot.data(), snapshot.size(), 0xFF, pointers) == 0;
    }

    void copy()
    {
        memcpy(items.data(), copy_source.data(), kOutputBytes);
        benchmark::ClobberMemory();
    }

    bool complete() const
    {
        for (const zuror_dataset_t &dataset : datasets)
            if (dataset.instance_count != ZUROR_MAX_INSTANCES ||
                dataset.instances[ZUROR_MAX_INSTANCES - 1].item_count != ZUROR_MAX_ITEMS)
                return false;
        return true;
    }
};

void BM_ParseFullSnapshot(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state) {
        if (!fixture.parse()) {
            state.SkipWithError("snapshot refused");
            break;
        }
        benchmark::ClobberMemory();
    }
    if (!fixture.complete())
        state.SkipWithError("snapshot not fully parsed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_ParseFullSnapshot);

void BM_MemcpyOutputBytes(benchmark::State &state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.copy();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutputBytes));
}
BENCHMARK(BM_MemcpyOutputBytes);

// This thread's processor time in seconds: other processes on a busy machine
// do not count against either side.
double thread_seconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both operations alternate within each iteration, each timed on its own.
void BM_ParseVersusMemcpy(benchmark::State &state)
{
    Fixture fixture;
    double parse_seconds = 0;
    double copy_seconds = 0;
    for (auto _ : state) {
        const double start = thread_seconds();
        const bool parsed = fixture.parse();
        benchmark::ClobberMemory();
        const double middle = thread_seconds();
        fixture.copy();
        const double end = thread_seconds();
        if (!parsed) {
            state.SkipWithError("snapshot refused");
            break;
        }
        parse_seconds += middle - start;
        copy_seconds += end - middle;
    }
    if (parse_seconds <= 0 || copy_seconds <= 0)
        return;
    const double bytes = static_cast<double>(state.iterations()) * kOutputBytes;
    state.counters["parse_bytes_per_second"] = benchmark::Counter(bytes / parse_seconds);
    state.counters["memcpy_bytes_per_second"] = benchmark::Counter(bytes / copy_seconds);
    state.counters["parse_time_per_memcpy_time"] = benchmark::Counter(parse_seconds / copy_seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseVersusMemcpy);

} // namespace

BENCHMARK_MAIN();
