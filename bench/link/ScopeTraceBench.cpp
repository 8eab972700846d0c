// The oscilloscope's trace in the server, beside the wire time of the
// largest trace packet (a 515-byte reply at 115200 baud, 10 bits a byte):
//  - GetTraceData of 100 rows of 8 sixteen-bit channels (1600 bytes taken
//    from the sample list and converted to user units);
//  - the unpacking of one 252-word packet reply into the packet list and
//    its append to the sample list.
// Each reports wire_ms (the reply's wire time) and wire_ratio (wire time
// over the measured time of one operation).

#include <benchmark/benchmark.h>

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

void Report(benchmark::State& state)
{
    state.counters["wire_ms"] = kWireSeconds * 1000.0;
    state.counters["wire_ratio"] =
        benchmark::Counter(kWireSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
    for (auto _ : state) {
        if (trace->SampleByteCount() < kRowBytes * kRows) {
            state.PauseTiming();
            trace->sampleList = batch;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(view->GetScaledTraceData(static_cast<int32_t>(kRows), out.data()));
    }
    Report(state);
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
    for (auto _ : state) {
        trace.UnpackValues(reply, 0x40089, 0, units);
        if (++appended == 1000) {
            state.PauseTiming();
            trace.ClearSamples(0);
            appended = 0;
            state.ResumeTiming();
        }
    }
    Report(state);
}
BENCHMARK(BM_Append252WordPacket);

}  // namespace

BENCHMARK_MAIN();
