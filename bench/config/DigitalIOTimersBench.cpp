// The user-interface time of one tick of the Digital Inputs view's state
// poll (timer 150: the live input and output words read, the icons set) and
// of its capture pane's value poll (timer 140: the capture channel read
// again, its raw and scaled value shown), each every 500 ms, the program on
// the real server connected over a pty to the simulated drive paced at
// 115200 baud. The drive's control board has a capture input, so the pane
// opens for capture channel 0 as a selected capture line opens it. Each tick
// is reported as a fraction of its period: the share of the user-interface
// thread it takes.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "ShellFixture.h"
#include "app/config/IO_ConfCapturePane.h"
#include "app/config/IO_DigitalInputsView.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr UINT kDigitalInputsView = 639;

// The test start-up of the program, run outside a test.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartWithProjectOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

enum class Timer { kInputStates, kCaptureValue };

std::map<std::string, double> worst;

void BM_Tick(benchmark::State& state, Timer which)
{
    Rig rig;
    rig.SetUp();
    // The whole drive, as the simulator program builds it, with a control
    // board that has a capture input.
    drivesim::DriveSetup setup;
    setup.board = drivesim::BoardOptions::Full();
    drivesim::SimulatedDrive drive(setup);
    drivesim::DriveSimulator& sim = drive.Sim();
    auto app = rig.StartWithProjectOnPort(sim.StartPty());
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    if (!app->IsServerReady()) {
        state.SkipWithError("the program did not read the simulated drive");
        finish();
        return;
    }
    auto* view = dynamic_cast<CIO_DigitalInputsView*>(app->OpenView(kDigitalInputsView));
    if (view == nullptr) {
        state.SkipWithError("the view did not open");
        finish();
        return;
    }
    CIO_ConfCapturePane* pane = nullptr;
    if (which == Timer::kCaptureValue) {
        view->OpenCapturePane(0);
        shell_test::PumpEvents();
        pane = view->GetCapturePane();
        if (pane == nullptr) {
            state.SkipWithError("the capture pane did not open");
            finish();
            return;
        }
    }
    const UINT period = which == Timer::kInputStates ? CDigitalIOView::kPollPeriod : CIO_ConfCapturePane::kValuePeriod;
    sim.SetPaceBaud(kPaceBaud);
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
        if (pane != nullptr)
            pane->OnTimer(CIO_ConfCapturePane::kValueTimer);
        else
            view->OnTimer(CDigitalIOView::kPollTimer);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += took;
        slowest = std::max(slowest, took);
        ++ticks;
    }
    state.counters["period_ms"] = period;
    state.counters["share_of_period"] = ticks ? total / static_cast<double>(ticks) / period : 0;
    state.counters["slowest_share"] = slowest / period;
    worst[which == Timer::kInputStates ? "digital inputs states (timer 150)" : "capture value (timer 140)"] =
        slowest / period;
    finish();
}

BENCHMARK_CAPTURE(BM_Tick, digital_inputs_states, Timer::kInputStates)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Tick, capture_pane_value, Timer::kCaptureValue)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, share] : worst)
        std::printf("%s: slowest tick %.1f%% of its period (aim below 10%%)\n", name.c_str(), 100.0 * share);
    benchmark::Shutdown();
    return 0;
}
