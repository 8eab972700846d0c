// The message engine against the drive simulator over a pty:
//  - the time from queuing a request on an idle engine to the first byte of
//    its message reaching the drive (the idle thread must wake at once, not
//    at the end of its 20 ms idle wait);
//  - small reads back to back with the simulator pacing its bytes at
//    115200 baud, as the measured time over the time the frames need on a
//    wire.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/e2e/engine/EngineRig.h"

namespace {

using namespace enginerig;
using Clock = std::chrono::steady_clock;

void BM_IdleQueueToFirstByte(benchmark::State& state)
{
    EngineRig rig;
    if (rig.SetupCode() != INTERFACE_OK || !rig.Connect()) {
        state.SkipWithError("link did not come up");
        return;
    }
    CCommunicationManager& m = rig.Manager();
    std::vector<double> latencies;
    for (auto _ : state) {
        // Somewhere inside the thread's idle wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + state.iterations() % 15));
        const std::size_t seen = rig.Sim().Journal().size();
        const Clock::time_point queued = Clock::now();
        const std::uint32_t ticket = m.QueueVerifiedRead(Id(kReadOnlyBlock));
        if (!rig.Sim().WaitForRequests(seen + 1, std::chrono::seconds(5))) {
            state.SkipWithError("no request reached the drive");
            break;
        }
        const double latency = std::chrono::duration<double>(rig.Sim().Journal().back().firstByte - queued).count();
        state.SetIterationTime(latency);
        latencies.push_back(latency);
        if (rig.Status(ticket) != ticket_status::kSuccess) {
            state.SkipWithError("read failed");
            break;
        }
    }
    if (latencies.empty())
        return;
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) { return latencies[static_cast<std::size_t>(q * (latencies.size() - 1))] * 1000.0; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p90_ms"] = at(0.9);
    state.counters["worst_ms"] = latencies.back() * 1000.0;
}

void BM_SmallReads115200(benchmark::State& state)
{
    constexpr std::int32_t kBaud = 115200;
    const int reads = static_cast<int>(state.range(0));
    EngineRig rig({}, {.rs485Echo = false, .paceBaud = kBaud, .serviceVariant = false});
    if (rig.SetupCode() != INTERFACE_OK) {
        state.SkipWithError("link did not come up");
        return;
    }
    CCommunicationManager& m = rig.Manager();
    m.SetBaudRate(std::to_string(kBaud));
    if (!rig.Connect()) {
        state.SkipWithError("no drive");
        return;
    }
    // A two-byte block: an 8-byte request frame, a 12-byte answer frame.
    const double wireSeconds = (8.0 + 12.0) * 10.0 / kBaud;
    double measured = 0.0;
    std::int64_t done = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 1; i < reads; ++i)
            m.QueueRead(Id(kModeBlock) | CCommunicationManager::kNoMerge);
        if (rig.Status(m.QueueVerifiedRead(Id(kModeBlock))) != ticket_status::kSuccess) {
            state.SkipWithError("read failed");
            break;
        }
        measured += std::chrono::duration<double>(Clock::now() - start).count();
        done += reads;
    }
    state.counters["reads_per_s"] = benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
    if (done > 0)
        state.counters["measured_over_wire"] = measured / (wireSeconds * static_cast<double>(done));
}

}  // namespace

BENCHMARK(BM_IdleQueueToFirstByte)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallReads115200)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
