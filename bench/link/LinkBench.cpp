// Round trips of one drive message through the serial transport over a pty,
// against the drive simulator: at full speed (round trips per second) and
// with the simulator pacing its bytes at 115200 baud (measured time against
// the time the bytes need on a wire). The comm gateway has no round trip of
// its own here: through the test rig's pump it would time the pump's
// polling, not the link.

#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/e2e/link/LinkRig.h"

namespace {

using linkrig::Path;

constexpr std::uint8_t kIndex = 0x30;

void RoundTrips(benchmark::State& state, Path path, std::int32_t baud)
{
    const std::size_t blockSize = static_cast<std::size_t>(state.range(0));
    linkrig::Rig rig(path, 1000, {.paceBaud = baud});
    if (rig.SetupCode() != INTERFACE_OK) {
        state.SkipWithError("link did not come up");
        return;
    }
    rig.Sim().SetBlockImage(kIndex, linkrig::Bytes(blockSize, 0x5A));
    const linkrig::Bytes request = linkrig::ReadRequest(kIndex, blockSize);
    const std::int32_t expected = static_cast<std::int32_t>(blockSize) + 5;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const linkrig::Reply reply = rig.Exchange(request, expected);
        if (reply.code != INTERFACE_OK) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply.bytes.data());
    }
    const double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (baud > 0 && state.iterations() > 0) {
        // Request frame (header only) plus answer frame, ten bits a byte.
        const double wireBytes = 8.0 + static_cast<double>(expected) + 5.0;
        const double wireSeconds = wireBytes * 10.0 / baud * static_cast<double>(state.iterations());
        state.counters["measured_over_wire"] = measured / wireSeconds;
        // What each round trip takes beyond its bytes' wire time: both
        // sides' turnaround, the wake-ups of the two ends included.
        state.counters["turnaround_us_per_message"] =
            (measured - wireSeconds) / static_cast<double>(state.iterations()) * 1e6;
    }
}

void BM_PtyFullSpeed(benchmark::State& state)
{
    RoundTrips(state, Path::Rs232, 0);
}

void BM_PtyRs485EchoFullSpeed(benchmark::State& state)
{
    RoundTrips(state, Path::Rs485Echo, 0);
}

void BM_Pty115200(benchmark::State& state)
{
    RoundTrips(state, Path::Rs232, 115200);
}

}  // namespace

BENCHMARK(BM_PtyFullSpeed)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PtyRs485EchoFullSpeed)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Pty115200)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
