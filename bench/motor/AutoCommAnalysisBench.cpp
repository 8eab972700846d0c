// The whole auto-commutation analysis of a 32-pole motor's trace ((32 + 1)
// * 720 samples from the simulator's motor model, 120-degree halls, one
// index pulse a revolution), beside the time the drive takes to record that
// trace at the normal pace: a sample every 199 generator updates at 500
// updates a second per kHz of a 20 kHz switching frequency (19.9 ms). The
// results page waits for the analysis after the capture, so it must stay a
// small share of it.
// Reports samples, capture_s (the recording's time), analysis_ms (one
// analysis) and analysis_share (analysis time over capture time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/motor/AutoCommAnalysis.h"
#include "tools/drivesim/MotorModel.h"

namespace {

constexpr std::uint32_t kPoles = 32;
constexpr double kSampleSeconds = 199.0 / (500.0 * 20.0);

std::vector<double> TraceOfA32PoleMotor()
{
    drivesim::MotorModel::Config c;
    c.polePairs = kPoles / 2;
    c.countsPerCycle = 4000.0;
    c.hallPhase = 31.0;
    c.indexAngles = {2.5625};
    c.encoderNoise = 1;
    drivesim::MotorModel motor(c);
    const std::size_t length = (kPoles + 1) * 720;
    return drivesim::TraceValues(drivesim::RunSweep(motor, {0.0, 360.0 * 199.0 / 36000.0, length / 2, length}),
                                 drivesim::MotorTraceLayout::Full);
}

void BM_AnalyseA32PoleTrace(benchmark::State& state)
{
    const std::vector<double> values = TraceOfA32PoleMotor();
    const double samples = static_cast<double>(values.size() / 4);
    using Clock = std::chrono::steady_clock;
    Clock::duration spent{};
    bool clean = true;
    for (auto _ : state) {
        qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(
            qvx_motor::AnalyzeAutoCommutationTrace(values, qvx_motor::TraceLayout::Full, kPoles, record));
        spent += Clock::now() - start;
        benchmark::DoNotOptimize(record);
        clean = clean && record.checkFlags == 0xFFFF && record.checkFlags2 == 0xFFFF && record.countsPerCycle >= 3999 &&
                record.countsPerCycle <= 4001;
    }
    const double analysis = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    const double capture = samples * kSampleSeconds;
    state.counters["samples"] = samples;
    state.counters["capture_s"] = capture;
    state.counters["analysis_ms"] = analysis * 1e3;
    state.counters["analysis_share"] = analysis / capture;
    // 1 when every run found the motor as it is (all checks passed, 4000 counts a cycle).
    state.counters["found_motor"] = clean ? 1.0 : 0.0;
}
BENCHMARK(BM_AnalyseA32PoleTrace)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
