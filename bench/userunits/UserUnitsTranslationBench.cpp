// The scope shows every sample it captures through the application's
// user-units translation: 8 channels of 4096 samples a capture. This measures
// conversions per second of ToDisplayPosition and ToDisplayVelocity over such
// a batch, with one thread and with two threads converting at once through
// the same translation (each conversion takes the translation's lock); and
// the same frame converted a channel at a time under one lock.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

#include "UserUnitsFixture.h"

namespace {

constexpr std::size_t kChannels = 8;
constexpr std::size_t kSamples = 4096;

// One translation for every benchmark thread: the worked example's "rev" and
// "rpm" on an encoder of 4000 counts per "rev".
userunits_test::UnitsRig& Rig()
{
    static userunits_test::UnitsRig* rig = [] {
        auto* r = new userunits_test::UnitsRig;
        r->Start();
        r->RevAndRpm();
        return r;
    }();
    return *rig;
}

const std::vector<double>& Samples()
{
    static const std::vector<double> samples = [] {
        std::vector<double> s(kChannels * kSamples);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<double>(i % 8000) - 4000.0;
        return s;
    }();
    return samples;
}

// A thread's time for one frame against one 60 Hz frame (16 ms): below 1
// keeps up with the scope.
void CountFrameTime(benchmark::State& state)
{
    state.counters["of_16ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.016 * static_cast<double>(state.threads()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert | benchmark::Counter::kAvgThreads);
}

void ConvertBatch(benchmark::State& state)
{
    static std::once_flag once;
    std::call_once(once, [] {
        Rig();
        Samples();
    });
    CUserUnitsTranslation& translation = Rig().translation;
    if (translation.ToDisplayPosition(8000) != 2.0) {
        state.SkipWithError("the translation is not set up: 8000 counts are not 2 rev");
        return;
    }
    const std::vector<double>& samples = Samples();
    std::vector<double> shown(samples.size());
    for (auto _ : state) {
        // Half the channels are positions, half velocities, as a scope
        // capture of feedback and command signals would be.
        for (std::size_t channel = 0; channel < kChannels; ++channel) {
            const std::size_t first = channel * kSamples;
            for (std::size_t i = first; i < first + kSamples; ++i)
                shown[i] = channel % 2 == 0 ? translation.ToDisplayPosition(samples[i])
                                            : translation.ToDisplayVelocity(samples[i]);
        }
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
    state.counters["conversions"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(samples.size()), benchmark::Counter::kIsRate);
    CountFrameTime(state);
}

// The same frame converted a channel at a time, each channel under one lock
// (ToDisplayPositions, ToDisplayVelocities).
void ConvertFrame(benchmark::State& state)
{
    static std::once_flag once;
    std::call_once(once, [] {
        Rig();
        Samples();
    });
    CUserUnitsTranslation& translation = Rig().translation;
    const std::vector<double>& samples = Samples();
    std::vector<double> shown(samples.size());
    for (auto _ : state) {
        for (std::size_t channel = 0; channel < kChannels; ++channel) {
            const std::span<const double> in(samples.data() + channel * kSamples, kSamples);
            const std::span<double> out(shown.data() + channel * kSamples, kSamples);
            if (channel % 2 == 0)
                translation.ToDisplayPositions(in, out);
            else
                translation.ToDisplayVelocities(in, out);
        }
        benchmark::DoNotOptimize(shown.data());
        benchmark::ClobberMemory();
    }
    // One sample of a position channel (even) and one of a velocity channel (odd).
    const std::size_t position = 100;
    const std::size_t velocity = kSamples + 100;
    if (shown[position] != translation.ToDisplayPosition(samples[position]) ||
        shown[velocity] != translation.ToDisplayVelocity(samples[velocity]))
        state.SkipWithError("a frame converts otherwise than its samples");
    state.counters["conversions"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(samples.size()), benchmark::Counter::kIsRate);
    CountFrameTime(state);
}

}  // namespace

// Threads(1): uncontended. Threads(2): a second thread converts at the same
// time; the rate is per thread, summed over both.
BENCHMARK(ConvertBatch)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertFrame)->Threads(1)->Threads(2)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
