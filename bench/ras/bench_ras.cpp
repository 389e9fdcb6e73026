// Decode throughput of the error-record entry points with a 16-value dump,
// and how many heap allocations one decode costs.
//
// Allocations are counted by this program only: in a plain build by malloc,
// calloc and realloc replacements that forward to the C library's allocator;
// in a sanitizer build (whose runtime owns malloc) through the sanitizer's
// allocation hook.
#include "kavsmi/kavsmi_json.h"
#include "kavsmi/ras_entry.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_RAS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BENCH_RAS_SANITIZED 1
#endif

namespace
{
// The benchmark loop runs on one thread; a plain counter keeps the hook cheap.
uint64_t allocation_count = 0;
} // namespace

#ifdef BENCH_RAS_SANITIZED
#include <sanitizer/allocator_interface.h>

namespace
{
void count_allocation(const volatile void *, size_t)
{
    ++allocation_count;
}
void ignore_free(const volatile void *) {}
const int hooks_installed =
    __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free);
} // namespace
#else
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);

void *malloc(size_t size)
{
    ++allocation_count;
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    ++allocation_count;
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    ++allocation_count;
    return __libc_realloc(pointer, size);
}
}
#endif

namespace
{

// A memory-controller record (uncorrected ECC, known bank and instance) and a
// compute-die record that goes through the per-die table; unused positions
// carry noise so nothing depends on them being zero.
struct Dump {
    const char *name;
    uint64_t registers[16];
};

const Dump dumps[] = {
    {"ordo_ecc",
     {0xAAAA, 0xBC00000000000000ull, 0x1000, 0xBBBB, 0xCCCC, 0x000000C400150001ull, 0x2A, 0x1, 0x2,
      0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9}},
    {"lumo_die_table",
     {0, 0x943A000000000000ull | (0x3Aull << 16), 0x2000, 0, 0, 0x000000B036430401ull, 0x11, 0, 0,
      0, 0, 0, 0, 0, 0, 0}},
};

void report(benchmark::State &state, uint64_t allocations)
{
    state.counters["decodes_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocations_per_decode"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_decode_afid(benchmark::State &state)
{
    const Dump &dump = dumps[state.range(0)];
    state.SetLabel(dump.name);
    uint64_t before = allocation_count;
    for (auto _ : state) {
        int id = decode_afid(dump.registers, 16, 0, 0, RAS_RECORD_KIND_BANK);
        benchmark::DoNotOptimize(id);
    }
    report(state, allocation_count - before);
}

void BM_decode_error_info(benchmark::State &state)
{
    const Dump &dump = dumps[state.range(0)];
    state.SetLabel(dump.name);
    uint64_t before = allocation_count;
    for (auto _ : state) {
        json_value_t *object = decode_error_info(dump.registers, 16, 0, 0, RAS_RECORD_KIND_BANK);
        benchmark::DoNotOptimize(object);
        json_free(object);
    }
    report(state, allocation_count - before);
}

} // namespace

BENCHMARK(BM_decode_afid)->DenseRange(0, 1);
BENCHMARK(BM_decode_error_info)->DenseRange(0, 1);

BENCHMARK_MAIN();
