// The shortest point period the PVT spooler sustains over a pty with the
// default polling interval, paced at 115200 baud and unpaced: streams of
// points of shorter and shorter periods run through the simulator's 16-point
// generator until its buffer runs empty during a motion. Printed against the
// wire time the frames of one point need within a full spooler pass (16
// point writes, the poll and the three status reads, with their answers, ten
// bits a byte), all measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/e2e/session/OnlyBehaviours.h"
#include "tests/e2e/session/SessionRig.h"
#include "tools/drivesim/PvtGenerator.h"

namespace {

using namespace sessionrig;

constexpr double kSamplingKhz = 8.0;
constexpr double kStepsPerSecond = kSamplingKhz * 500.0;
constexpr std::size_t kPoints = 200;
// Periods tried, in steps of the time base (a quarter millisecond), longest
// first.
constexpr std::uint16_t kPeriods[] = {80, 40, 24, 16, 12, 10, 8, 6, 4, 3, 2};

// A frame: start byte, five header bytes, two header checksum bytes; data
// and two data checksum bytes when it carries data.
double FrameBytes(std::size_t data)
{
    return 8.0 + (data == 0 ? 0.0 : static_cast<double>(data) + 2.0);
}

// The frames of one full pass and their answers: 16 point writes (16 data
// bytes, answered by a header), the poll and three status-word reads (one
// word each way).
double PassWireSeconds(std::int32_t baud, std::size_t points)
{
    const double write = FrameBytes(16) + FrameBytes(0);
    const double read = FrameBytes(0) + FrameBytes(2);
    return (static_cast<double>(points) * write + 4.0 * read) * 10.0 / baud;
}

template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// One stream of kPoints points of `period` steps ending in an end point:
// whether it ran without the buffer running empty.
bool Sustained(SessionRig& rig, std::uint16_t period, bool* ran)
{
    // The drive's own generator: what earlier streams left in its counts
    // does not count.
    drivesim::PvtGenerator& generator = *rig.Drive().Pvt();
    const std::size_t consumed = generator.Consumed().size();
    const std::size_t underruns = generator.Underruns();
    const std::size_t rejected = generator.Rejected();
    CDriveSession& session = rig.Session();
    std::vector<PvtDataStruct> points(kPoints + 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
        PvtDataStruct& p = points[i];
        p.Position_Abs = static_cast<double>(i) * 10.0;
        p.Velocity = 100.0;
        p.Time = i + 1 < points.size() ? period / kStepsPerSecond : 0.0;
        p.PvtState = static_cast<PVT_STATE>(i + 1 < points.size() ? 5 : 3);
    }
    *ran = false;
    if (session.SendPvtPointsToDrive(points.data(), static_cast<int32_t>(points.size())) != SPOOLER_OK)
        return false;
    // After a stream that reached its end point only the start switches the
    // spooler on again; it lets the buffer fill before the start goes out.
    session.StartPvtMotion(0);
    const auto limit = std::chrono::milliseconds(20000 + kPoints * period);
    *ran = generator.WaitConsumed(consumed + points.size(), limit) &&
           WaitFor([&] { return !session.Manager().IsPollingEnabled(); }, std::chrono::seconds(20));
    session.ClearPvtBuffer(false, true);
    session.Manager().WaitForIdle(std::chrono::seconds(20));
    return *ran && generator.Underruns() == underruns && generator.Rejected() == rejected;
}

void ShortestPeriod(benchmark::State& state, std::int32_t baud)
{
    // The drive's PVT generator alone, on the clock of the sampling rate.
    SessionRig rig({}, {}, Only(&drivesim::DriveBehaviours::pvt), kStepsPerSecond);
    if (rig.SetupCode() != INTERFACE_OK || !rig.Connect()) {
        state.SkipWithError("link did not come up");
        return;
    }
    rig.Store().SetParameterValueDouble(0x190023, kSamplingKhz);
    rig.Sim().SetPaceBaud(baud);
    double shortest = 0.0;
    for (auto _ : state) {
        shortest = 0.0;
        for (const std::uint16_t period : kPeriods) {
            bool ran = false;
            if (!Sustained(rig, period, &ran)) {
                if (!ran)
                    state.SkipWithError("a stream did not run to its end");
                break;
            }
            shortest = period / kStepsPerSecond;
        }
    }
    rig.Sim().SetPaceBaud(0);
    state.counters["shortest_period_ms"] = shortest * 1000.0;
    state.counters["polling_interval_ms"] = GetSpoolerPollingInterval();
    if (baud > 0) {
        const double perPoint = PassWireSeconds(baud, 16) / 16.0;
        state.counters["pass_wire_ms"] = PassWireSeconds(baud, 16) * 1000.0;
        state.counters["period_over_wire_per_point"] = perPoint > 0.0 ? shortest / perPoint : 0.0;
    }
    std::printf("%s: shortest sustained period %.2f ms\n", baud > 0 ? "paced 115200" : "unpaced", shortest * 1000.0);
}

void BM_PvtPeriodPaced115200(benchmark::State& state)
{
    ShortestPeriod(state, 115200);
}

void BM_PvtPeriodUnpaced(benchmark::State& state)
{
    ShortestPeriod(state, 0);
}

}  // namespace

BENCHMARK(BM_PvtPeriodPaced115200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PvtPeriodUnpaced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
