// The user-interface time of one tick of the main frame's drive status timer
// (180, 400 ms), its drive state timer (190, 900 ms) and the Drive Status
// pane's poll (280, 500 ms), the program on the real server connected over a
// pty to the simulated drive paced at 115200 baud. Each tick is reported as a
// fraction of its period: the share of the user-interface thread it takes.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

#include "ShellFixture.h"
#include "app/shell/Status.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;

// The test start-up of the program, run outside a test.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

enum class Tick { kDriveStatus, kDriveState, kStatusPane };

struct Worst {
    double ms = 0;
    UINT period = 0;
};
std::map<UINT, Worst> worst;

void BM_Tick(benchmark::State& state, Tick tick)
{
    Rig rig;
    rig.SetUp();
    // The profile's images alone: the timers read the blocks as the firmware lays them out.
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
    shell_test::TestMainFrame* frame = app->Frame();
    if (!app->IsServerReady() || !frame) {
        state.SkipWithError("the program did not connect to the simulated drive");
        finish();
        return;
    }
    sim.SetPaceBaud(kPaceBaud);
    frame->ResumeDriveData(true);
    CStatus& pane = frame->GetDriveStatusPane();
    pane.ResumeDriveData(true);
    // The drive status tick finds the drive connected; the drive state tick
    // reads the status words only then.
    frame->SendMessage(WM_TIMER, CMainFrame::kDriveStatusTimer, 0);
    if (!frame->IsConnectedFlag()) {
        state.SkipWithError("the frame does not see the drive connected");
        finish();
        return;
    }

    CWnd* target = tick == Tick::kStatusPane ? static_cast<CWnd*>(&pane) : frame;
    const UINT id = tick == Tick::kDriveStatus  ? CMainFrame::kDriveStatusTimer
                    : tick == Tick::kDriveState ? CMainFrame::kDriveStateTimer
                                                : CStatus::kPollTimer;
    const UINT period = rig.clock->Interval(target->GetSafeHwnd(), id);
    double total = 0;
    double slowest = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The period passes (the server's reads of the last tick drain),
        // then the one tick runs on this thread.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(period));
        shell_test::PumpEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        target->SendMessage(WM_TIMER, id, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += took;
        slowest = std::max(slowest, took);
        ++ticks;
    }
    state.counters["period_ms"] = period;
    state.counters["share_of_period"] = ticks && period ? total / static_cast<double>(ticks) / period : 0;
    state.counters["slowest_share"] = period ? slowest / period : 0;
    worst[id] = {slowest, period};

    frame->SuspendDriveData();
    pane.SuspendDriveData();
    finish();
}

BENCHMARK_CAPTURE(BM_Tick, drive_status_timer_180, Tick::kDriveStatus)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Tick, drive_state_timer_190, Tick::kDriveState)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Tick, status_pane_timer_280, Tick::kStatusPane)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [id, w] : worst)
        std::printf("timer %u: slowest tick %.2f ms of its %u ms period (%.1f%%)\n", id, w.ms, w.period,
                    w.period ? 100.0 * w.ms / w.period : 0.0);
    benchmark::Shutdown();
    return 0;
}
