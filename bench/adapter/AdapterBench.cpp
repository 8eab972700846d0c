// Verified writes through the program's drive adapter against the server's
// own verified write round trip (ticket, then a deadline wait for its
// status), alternating in one run, with the simulated drive at full speed
// over a pty. Prints the mean time of each, what the adapter adds per
// message, and their ratio: the adapter should add well under a millisecond
// and have no floor of its own (the old adapter slept 30 ms before each
// status poll).

#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/e2e/adapter/AdapterRig.h"

namespace {

using Clock = std::chrono::steady_clock;

void VerifiedWrites(benchmark::State& state)
{
    adapterrig::AdapterRig rig;
    if (!rig.Connect() || !rig.adapter->SetParameterValueInt(adapterrig::kGearInputCount, 0x1234)) {
        state.SkipWithError("no connection to the simulated drive");
        return;
    }
    IPellix* pellix = rig.pellix.p;
    Clock::duration adapterTime{}, serverTime{};
    std::int64_t messages = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool written = rig.adapter->WriteParameterToDrive(adapterrig::kGearInputCount, true);
        const auto t1 = Clock::now();
        ULONG handle = 0, status = 0, sent = 0;
        LONG queued = 0;
        pellix->WriteParameterVerifiedToDrive(adapterrig::kGearInputCount, &handle, &queued);
        pellix->MessageVerifiedSentStatus(handle, &status, 5000, &sent);
        const auto t2 = Clock::now();
        if (!written || queued != 1 || sent != 1 || status != 1) {
            state.SkipWithError("a verified write failed");
            break;
        }
        adapterTime += t1 - t0;
        serverTime += t2 - t1;
        ++messages;
    }
    if (messages == 0)
        return;
    using Ms = std::chrono::duration<double, std::milli>;
    const double adapterMs = Ms(adapterTime).count() / static_cast<double>(messages);
    const double serverMs = Ms(serverTime).count() / static_cast<double>(messages);
    state.counters["adapter_ms"] = adapterMs;
    state.counters["server_ms"] = serverMs;
    state.counters["added_ms"] = adapterMs - serverMs;
    state.counters["adapter_per_server"] = adapterMs / serverMs;
}
BENCHMARK(VerifiedWrites)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
