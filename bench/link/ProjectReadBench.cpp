// A whole project read (every block of the drive, as ReadAllBlocksFromDrive
// reads it) from the drive simulator pacing its bytes at 115200 baud. It
// prints the measured time over the time the frames need on a wire (ten
// bits a byte, both directions); the target is 1.10 or less. What remains
// beyond the wire time is shown apart, per message: the turnaround of the
// host and the simulator between one frame and the next. The engine makes
// no mandated pause on this path (its only fixed waits follow a failed
// try), so none is counted.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "tests/e2e/session/SessionRig.h"

namespace {

using namespace sessionrig;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kBaud = 115200;
// A frame: start byte, five header bytes, two header checksum bytes; data
// and two data checksum bytes when it carries data.
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;

double FrameBytes(std::size_t data)
{
    return kFrameOverhead + (data == 0 ? 0.0 : static_cast<double>(data) + kDataChecksum);
}

// The bytes of every request the drive took and of its answer.
double WireBytes(drivesim::DriveSimulator& sim, std::size_t* messages)
{
    double bytes = 0.0;
    const std::vector<drivesim::JournalEntry> journal = sim.Journal();
    for (const drivesim::JournalEntry& e : journal) {
        bytes += FrameBytes(e.request.data.size());
        if (e.request.operation == drivesim::kOperationRead) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(Bytes{}).size();
            const std::size_t asked = std::size_t{e.request.words} * 2;
            bytes += FrameBytes(asked < image && asked + 1 != image ? asked : image);
        } else {
            bytes += FrameBytes(0);
        }
    }
    *messages = journal.size();
    return bytes;
}

void BM_WholeProjectRead115200(benchmark::State& state)
{
    SessionRig rig;
    if (rig.SetupCode() != INTERFACE_OK || !rig.Connect()) {
        state.SkipWithError("no drive");
        return;
    }
    CCommunicationManager& manager = rig.Session().Manager();
    manager.SetBaudRate(std::to_string(kBaud));
    rig.Sim().SetPaceBaud(kBaud);

    double measured = 0.0;
    double wire = 0.0;
    std::size_t messages = 0;
    for (auto _ : state) {
        rig.Sim().ClearJournal();
        const Clock::time_point start = Clock::now();
        const std::int32_t result = manager.ReadAllBlocksFromDrive();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (result != 1) {
            state.SkipWithError("the project read failed");
            return;
        }
        std::size_t count = 0;
        const double bytes = WireBytes(rig.Sim(), &count);
        measured += seconds;
        wire += bytes * 10.0 / kBaud;
        messages += count;
    }
    if (wire <= 0.0 || messages == 0)
        return;
    state.counters["messages"] = static_cast<double>(messages) / static_cast<double>(state.iterations());
    state.counters["wire_ms"] = wire * 1000.0 / static_cast<double>(state.iterations());
    state.counters["measured_over_wire"] = measured / wire;
    state.counters["turnaround_us_per_message"] = (measured - wire) * 1e6 / static_cast<double>(messages);
    state.counters["mandated_waits_ms"] = 0.0;
    std::printf("whole project read at %d baud: measured / wire = %.3f (target <= 1.10); turnaround %.0f us a "
                "message over %zu messages; no mandated waits\n",
                kBaud, measured / wire, (measured - wire) * 1e6 / static_cast<double>(messages),
                messages / static_cast<std::size_t>(state.iterations()));
}

}  // namespace

BENCHMARK(BM_WholeProjectRead115200)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
