// SDO transfers through the CAN transport against the simulator's CANopen
// node on a virtual bus of the benchmark's own: expedited round trips per
// second with the bus unpaced, and a 510-byte segmented upload with every
// frame taking its wire time at 1 Mbit/s (measured time against the frames'
// wire time).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "interfaces/PellixTypes.h"
#include "platform/can/CanLib.h"
#include "platform/can/VirtualCanBus.h"
#include "server/link/CanInterface.h"
#include "tools/drivesim/CanOpenNode.h"

namespace {

constexpr std::uint8_t kNode = 5;

class Bus {
public:
    Bus()
    {
        char pattern[] = "/tmp/qvx-canbench-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            folder_ = pattern;
        qvx::can::SetVirtualCanFolder(folder_);
        node_.SetObject(0x2000, 1, std::vector<std::uint8_t>(4, 0x5A));
        node_.SetObject(0x2001, 1, std::vector<std::uint8_t>(510, 0xA5));
        ok_ = !folder_.empty() && node_.Start(0, canBITRATE_1M) && transport_.SetBaudRate(1000000) == INTERFACE_OK &&
              transport_.InitializeComPort() == INTERFACE_OK;
    }
    ~Bus()
    {
        transport_.CloseComPort();
        node_.Stop();
        qvx::can::SetVirtualCanPaced(false);
        qvx::can::SetVirtualCanFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool Ok() const { return ok_; }
    std::int32_t Upload(std::uint16_t object, std::int32_t size)
    {
        buffer_.assign(static_cast<std::size_t>(size) + 8, 0);
        buffer_[0] = kNode;
        buffer_[2] = static_cast<std::uint8_t>(object);
        buffer_[3] = static_cast<std::uint8_t>(object >> 8);
        buffer_[4] = 1;
        std::int32_t count = 0;
        return transport_.GetByteArray(size, &count, buffer_.data(), static_cast<std::int32_t>(buffer_.size()));
    }

private:
    std::string folder_;
    drivesim::CanOpenNode node_{nullptr, kNode, 1};
    CCanInterface transport_;
    std::vector<std::uint8_t> buffer_;
    bool ok_ = false;
};

void BM_CanSdoRoundTrips(benchmark::State& state)
{
    Bus bus;
    if (!bus.Ok()) {
        state.SkipWithError("the bus did not come up");
        return;
    }
    for (auto _ : state) {
        if (bus.Upload(0x2000, 4) != INTERFACE_OK) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.counters["round_trips_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CanSegmentedUpload510Paced(benchmark::State& state)
{
    Bus bus;
    if (!bus.Ok()) {
        state.SkipWithError("the bus did not come up");
        return;
    }
    qvx::can::SetVirtualCanPaced(true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (bus.Upload(0x2001, 510) != INTERFACE_OK) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    const double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The initiate and 73 segments, each a request and an answer of 8 bytes.
    const double frames = 2.0 * (1 + (510 + 6) / 7);
    const double wire = frames * static_cast<double>(qvx::can::VirtualCanBus::WireTimeNs(8, 1000000)) * 1e-9 *
                        static_cast<double>(state.iterations());
    if (state.iterations() > 0) {
        state.counters["measured_over_wire"] = measured / wire;
        // What each segment's request and answer take beyond their frames'
        // wire time: the two sides' turnaround (target: the ratio at most 1.20).
        const double segments = (1 + (510 + 6) / 7) * static_cast<double>(state.iterations());
        state.counters["turnaround_us_per_segment"] = (measured - wire) / segments * 1e6;
    }
}

}  // namespace

BENCHMARK(BM_CanSdoRoundTrips)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CanSegmentedUpload510Paced)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
