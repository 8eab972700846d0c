// Round trips of one drive message over USB and Ethernet against the drive
// simulator. USB: through a virtual adapter whose byte stream is the
// simulator's pty, at full speed and with the simulator pacing its bytes at
// 115200 baud (measured time against the frames' time on a wire).
// Ethernet: UDP datagrams on a loopback address (round trips per second).

#include <benchmark/benchmark.h>

#include <chrono>

#include "server/link/UDPInterface.h"
#include "tests/e2e/link/LinkRig.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/UdpDrivePort.h"

namespace {

using linkrig::Bytes;

constexpr std::uint8_t kIndex = 0x30;

void UsbRoundTrips(benchmark::State& state, std::int32_t baud)
{
    const std::size_t blockSize = static_cast<std::size_t>(state.range(0));
    linkrig::Rig rig(linkrig::Path::Usb, 1000, {.paceBaud = baud});
    if (rig.SetupCode() != INTERFACE_OK) {
        state.SkipWithError("link did not come up");
        return;
    }
    rig.Sim().SetBlockImage(kIndex, Bytes(blockSize, 0x5A));
    const Bytes request = linkrig::ReadRequest(kIndex, blockSize);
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

void BM_UsbFullSpeed(benchmark::State& state)
{
    UsbRoundTrips(state, 0);
}

void BM_Usb115200(benchmark::State& state)
{
    UsbRoundTrips(state, 115200);
}

void BM_UdpLoopback(benchmark::State& state)
{
    const std::size_t blockSize = static_cast<std::size_t>(state.range(0));
    drivesim::DriveSimulator sim;
    drivesim::UdpDrivePort drive(sim);
    sim.SetBlockImage(kIndex, Bytes(blockSize, 0x5A));
    CUDPInterface link;
    link.SetComPort(drive.PortText());
    link.SetRxTimeOut(1000);
    const Bytes request = linkrig::ReadRequest(kIndex, blockSize);
    const std::int32_t expected = static_cast<std::int32_t>(blockSize) + 5;
    Bytes answer(static_cast<std::size_t>(expected));
    for (auto _ : state) {
        std::int32_t count = 0;
        if (link.SendByteArray(static_cast<std::int32_t>(request.size()), request.data()) != INTERFACE_OK ||
            link.GetByteArray(expected, &count, answer.data(), expected) != INTERFACE_OK || count != expected) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(answer.data());
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_UsbFullSpeed)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Usb115200)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UdpLoopback)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
