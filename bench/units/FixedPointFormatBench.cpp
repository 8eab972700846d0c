// Lookups of shared fixed-point formats, as the transfers make them for every
// value they convert. The "allocations" counter is the number of heap
// allocations made inside the timed loop, after each format's first use; it
// must stay 0.

#include "app/units/FixedPointFormat.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> g_allocations{0};

void* CountedAllocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

struct Format {
    bool isSigned;
    int totalBits;
    int fractionBits;
};

// The kinds of formats a drive model uses.
constexpr Format kFormats[] = {
    {true, 16, 0},  {false, 16, 0}, {true, 32, 0},   {false, 32, 0},
    {true, 16, 15}, {true, 32, 16}, {false, 32, 16}, {true, 32, 31},
};

void ReportAllocations(benchmark::State& state, std::uint64_t before)
{
    state.counters["allocations"] = static_cast<double>(g_allocations.load() - before);
}

// One format, looked up again and again.
void BM_GetFixedPointFormat_Same(benchmark::State& state)
{
    benchmark::DoNotOptimize(GetFixedPointFormat(true, 32, 16));  // first use
    const std::uint64_t before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(GetFixedPointFormat(true, 32, 16));
    ReportAllocations(state, before);
}
BENCHMARK(BM_GetFixedPointFormat_Same);

// Eight formats in turn, then a value quantised through each.
void BM_GetFixedPointFormat_Mixed(benchmark::State& state)
{
    for (const Format& f : kFormats)
        benchmark::DoNotOptimize(GetFixedPointFormat(f.isSigned, f.totalBits, f.fractionBits));
    const std::uint64_t before = g_allocations.load();
    double value = 12.345;
    for (auto _ : state) {
        for (const Format& f : kFormats) {
            const FixedPointFormat* format = GetFixedPointFormat(f.isSigned, f.totalBits, f.fractionBits);
            benchmark::DoNotOptimize(format->QuantizeScaled(value, 0.001, 1.0));
        }
        value += 0.001;
    }
    ReportAllocations(state, before);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kFormats)));
}
BENCHMARK(BM_GetFixedPointFormat_Mixed);

}  // namespace

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}

void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

BENCHMARK_MAIN();
