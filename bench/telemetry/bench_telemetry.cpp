// Parsing a full snapshot (8 categories, 144 instances of 167 items) against a
// plain memcpy of the same output bytes. The parse should cost at most three
// times the copy; the combined benchmark reports both rates and their ratio
// from one run so the machine's state is the same for both.
#include "kavsmi/link_telemetry.h"
#include "snapshot_builder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

    Fixture() : snapshot(snapshot::build(snapshot::full_spec()).bytes)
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

// Both operations alternate within each iteration, each timed on its own.
void BM_ParseVersusMemcpy(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Fixture fixture;
    Clock::duration parse_time{};
    Clock::duration copy_time{};
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool parsed = fixture.parse();
        benchmark::ClobberMemory();
        const auto middle = Clock::now();
        fixture.copy();
        const auto end = Clock::now();
        if (!parsed) {
            state.SkipWithError("snapshot refused");
            break;
        }
        parse_time += middle - start;
        copy_time += end - middle;
    }
    const double parse_seconds = std::chrono::duration<double>(parse_time).count();
    const double copy_seconds = std::chrono::duration<double>(copy_time).count();
    if (parse_seconds <= 0 || copy_seconds <= 0)
        return;
    const double bytes = static_cast<double>(state.iterations()) * kOutputBytes;
    state.counters["parse_bytes_per_second"] = benchmark::Counter(bytes / parse_seconds);
    state.counters["memcpy_bytes_per_second"] = benchmark::Counter(bytes / copy_seconds);
    state.counters["parse_to_memcpy_time"] = benchmark::Counter(parse_seconds / copy_seconds);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ParseVersusMemcpy);

} // namespace

BENCHMARK_MAIN();
