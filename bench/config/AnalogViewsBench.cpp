// The user-interface time of one tick of the Analog Inputs view's live values
// (four analog inputs) and of the Analog Outputs view's output readings (two
// outputs), each every 500 ms, the program on the real server connected over
// a pty to the simulated drive paced at 115200 baud. Each tick is reported as
// a fraction of its period: the share of the user-interface thread it takes.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "ShellFixture.h"
#include "app/config/IOConfAnalogInputsView.h"
#include "app/config/IOConfAnalogOuputsView.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr int kPeriodMs = 500;

// The test start-up of the program, run outside a test.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

enum class View { kInputs, kOutputs };

std::map<std::string, double> worst;

void BM_Tick(benchmark::State& state, View which)
{
    Rig rig;
    rig.SetUp();
    drivesim::DriveProfile profile;
    profile.analogInputs = 4;
    profile.analogOutputs = 2;
    // The profile's images alone: the views poll the analog blocks as the
    // firmware lays them out.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly(profile));
    drivesim::DriveSimulator& sim = drive.Sim();
    auto app = rig.StartConnectedOnPort(sim.StartPty());
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    LONG result = 0;
    if (!app->IsServerReady() || !pellix || FAILED(pellix->ReadProjectFromDrive(&result)) || result != 1) {
        state.SkipWithError("the program did not read the simulated drive");
        finish();
        return;
    }
    app->SetProjectActive(1);
    app->SetAccessLevel(0);
    CView* view = app->OpenView(which == View::kInputs ? 637 : 638);
    auto* inputs = dynamic_cast<CIOConfAnalogInputsView*>(view);
    auto* outputs = dynamic_cast<CIOConfAnalogOuputsView*>(view);
    if (!inputs && !outputs) {
        state.SkipWithError("the view did not open");
        finish();
        return;
    }
    sim.SetPaceBaud(kPaceBaud);
    double total = 0;
    double slowest = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The period passes (the server's reads of the last tick drain),
        // then the one tick runs on this thread.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
        shell_test::PumpEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (inputs)
            inputs->ReadLiveValues();
        else
            outputs->ReadOutputs();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += took;
        slowest = std::max(slowest, took);
        ++ticks;
    }
    state.counters["period_ms"] = kPeriodMs;
    state.counters["share_of_period"] = ticks ? total / static_cast<double>(ticks) / kPeriodMs : 0;
    state.counters["slowest_share"] = slowest / kPeriodMs;
    worst[which == View::kInputs ? "analog inputs (4)" : "analog outputs (2)"] = slowest;
    finish();
}

BENCHMARK_CAPTURE(BM_Tick, analog_inputs_live_values, View::kInputs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Tick, analog_outputs_readings, View::kOutputs)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, ms] : worst)
        std::printf("%s: slowest tick %.2f ms of its %d ms period (%.1f%%)\n", name.c_str(), ms, kPeriodMs,
                    100.0 * ms / kPeriodMs);
    benchmark::Shutdown();
    return 0;
}
