// The oscilloscope's trace in the server, beside the wire time of the
// largest trace packet (a 515-byte reply at 115200 baud, 10 bits a byte):
//  - GetTraceData of 100 rows of 8 sixteen-bit channels (1600 bytes taken
//    from the sample list and converted to user units);
//  - the unpacking of one 252-word packet reply into the packet list and
//    its append to the sample list.
// Each reports wire_ms (the reply's wire time), op_us (one operation) and
// wire_ratio (wire time over the time of one operation).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/blocks/ScopeTraceData.h"
#include "server/blocks/ScopeUserData.h"
#include "server/store/DriveParameterStore.h"

namespace {

constexpr double kWireSeconds = 515.0 * 10.0 / 115200.0;
constexpr std::size_t kRowBytes = 16;  // eight 16-bit channels
constexpr std::size_t kRows = 100;
// A firmware of feature level 54 as the store takes its text.
constexpr const char* kFirmware = "X 2304.0";

using Clock = std::chrono::steady_clock;

// `spent`: the time of the operations alone (refills left out).
void Report(benchmark::State& state, Clock::duration spent)
{
    const double perOperation = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["wire_ms"] = kWireSeconds * 1000.0;
    state.counters["op_us"] = perOperation * 1e6;
    state.counters["wire_ratio"] = perOperation > 0.0 ? kWireSeconds / perOperation : 0.0;
}

void BM_GetTraceData100RowsOf8Channels(benchmark::State& state)
{
    CDriveParameterStore store;
    if (store.ApplyFirmwareVersion(kFirmware, true) != 1) {
        state.SkipWithError("no layout for the firmware");
        return;
    }
    const int32_t signals[] = {3, 4, 8, 9, 13, 14, 15, 49};
    for (int32_t k = 0; k < 8; ++k)
        store.SetParameterValueInt(0x60008 + k, signals[k]);
    auto* trace = dynamic_cast<CScopeTraceData*>(store.BlockAt(0x04));
    auto* view = dynamic_cast<CScopeUserData*>(store.ViewAt(0x8000));
    if (trace == nullptr || view == nullptr || view->TraceChannelCount() != 8) {
        state.SkipWithError("no eight channels");
        return;
    }
    ByteList batch(kRowBytes * kRows * 200);
    for (std::size_t i = 0; i < batch.size(); ++i)
        batch[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<double> out(8 * kRows);
    Clock::duration spent{};
    for (auto _ : state) {
        if (trace->SampleByteCount() < kRowBytes * kRows) {
            state.PauseTiming();
            trace->sampleList = batch;
            state.ResumeTiming();
        }
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(view->GetScaledTraceData(static_cast<int32_t>(kRows), out.data()));
        spent += Clock::now() - start;
    }
    Report(state, spent);
}
BENCHMARK(BM_GetTraceData100RowsOf8Channels);

void BM_Append252WordPacket(benchmark::State& state)
{
    CScopeTraceData trace;
    trace.ApplySectionLayout(47, true);
    const UnitScalingTable units;
    ByteList reply = {0, 0, 0xFC, 0x00, 252, 0};  // status word, count word
    for (std::size_t i = 0; i < 252; ++i) {
        reply.push_back(static_cast<uint8_t>(i));
        reply.push_back(static_cast<uint8_t>(i >> 8));
    }
    std::size_t appended = 0;
    Clock::duration spent{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        trace.UnpackValues(reply, 0x40089, 0, units);
        spent += Clock::now() - start;
        if (++appended == 1000) {
            state.PauseTiming();
            trace.ClearSamples(0);
            appended = 0;
            state.ResumeTiming();
        }
    }
    Report(state, spent);
}
BENCHMARK(BM_Append252WordPacket);

}  // namespace

BENCHMARK_MAIN();
