// The user-interface time of one tick of the current loop view's poll (timer
// 70, 500 ms) while the view may not edit: the view takes the server's cached
// current-loop values, shows them and asks for the next read of the drive's
// current loop control block. The program runs on the real server connected
// over a pty to the simulated drive paced at 115200 baud. The tick is
// reported as a share of its period and beside the wire time of the read it
// asks for (the frames of the request and of the answer, ten bits a byte).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ShellFixture.h"
#include "app/loops/CurrentLoopView.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr UINT kCurrentLoopCommand = 1019;
// A serial frame: its header, and a checksum after any data.
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;

double FrameBytes(std::size_t data)
{
    return kFrameOverhead + (data == 0 ? 0.0 : static_cast<double>(data) + kDataChecksum);
}

// The test start-up of the program, run outside a test.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

struct Result {
    double tickMs = 0;
    double wireMs = 0;
    double slowestMs = 0;
};
Result g_result;

void BM_CurrentLoopPoll(benchmark::State& state)
{
    Rig rig;
    rig.SetUp();
    // The profile's images alone: the poll reads the blocks as the firmware lays them out.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly({}));
    drivesim::DriveSimulator& sim = drive.Sim();
    const std::string port = sim.StartPty();
    auto app = rig.StartConnectedOnPort(port);
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    if (!app->IsServerReady() || app->Frame() == nullptr) {
        state.SkipWithError("the program did not connect to the simulated drive");
        finish();
        return;
    }
    // Read access only: the view polls.
    app->SetAccessLevel(1);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, kCurrentLoopCommand);
    shell_test::PumpEvents();
    auto* view = dynamic_cast<CCurrentLoopView*>(app->FindOpenView("Current Loop"));
    if (view == nullptr || !view->IsTimerRunning()) {
        state.SkipWithError("the current loop view does not poll");
        finish();
        return;
    }
    sim.SetPaceBaud(kPaceBaud);

    double total = 0;
    double slowest = 0;
    double wire = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The period passes (the read the last tick asked for drains).
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(CCurrentLoopView::kTimerPeriod));
        shell_test::PumpEvents();
        sim.ClearJournal();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->SendMessage(WM_TIMER, CCurrentLoopView::kTimerId, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The read the tick asked for, on the wire.
        sim.WaitForRequests(1, std::chrono::milliseconds(2000));
        for (const drivesim::JournalEntry& e : sim.Journal()) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(std::vector<std::uint8_t>{}).size();
            const double bytes = FrameBytes(e.request.data.size()) +
                                 (e.request.operation == drivesim::kOperationRead ? FrameBytes(image) : FrameBytes(0));
            wire += bytes * 10.0 * 1000.0 / kPaceBaud;
        }
        state.ResumeTiming();
        total += took;
        slowest = std::max(slowest, took);
        ++ticks;
    }
    const double tick = ticks ? total / static_cast<double>(ticks) : 0;
    const double wirePerTick = ticks ? wire / static_cast<double>(ticks) : 0;
    state.counters["tick_ms"] = tick;
    state.counters["share_of_period"] = tick / CCurrentLoopView::kTimerPeriod;
    state.counters["wire_ms"] = wirePerTick;
    state.counters["tick_over_wire"] = wirePerTick > 0 ? tick / wirePerTick : 0;
    g_result = {tick, wirePerTick, slowest};
    finish();
}

BENCHMARK(BM_CurrentLoopPoll)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("timer 70: a tick takes %.2f ms (%.1f%% of its %u ms period, slowest %.2f ms); the read it asks "
                "for needs %.2f ms on the wire (tick / wire = %.2f)\n",
                g_result.tickMs, 100.0 * g_result.tickMs / CCurrentLoopView::kTimerPeriod,
                CCurrentLoopView::kTimerPeriod, g_result.slowestMs, g_result.wireMs,
                g_result.wireMs > 0 ? g_result.tickMs / g_result.wireMs : 0.0);
    benchmark::Shutdown();
    return 0;
}
