// The user-interface time of one tick of the Advanced Settings view's poll
// (timer 5, 500 ms) while the view may not edit (read access only): the four
// classes 30, 31, 47 and 46 take the server's cached values, are reverted
// over the edits and shown, and the next reads are asked for. The program
// runs on the real server connected over a pty to the simulated drive paced
// at 115200 baud. The tick is reported as a share of its period, beside the
// wire time of the reads it asks for (ten bits a byte).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ShellFixture.h"
#include "app/loops/AdvancedLoopSettingsView.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"

namespace {

constexpr std::int32_t kPaceBaud = 115200;
constexpr UINT kAdvancedCommand = 32910;
constexpr double kFrameMs = 16.0;
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;

double FrameBytes(std::size_t data)
{
    return kFrameOverhead + (data == 0 ? 0.0 : static_cast<double>(data) + kDataChecksum);
}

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

void BM_AdvancedSettingsPoll(benchmark::State& state)
{
    Rig rig;
    rig.SetUp();
    drivesim::DriveSimulator sim;
    drivesim::DriveProfile profile;
    profile.Apply(sim);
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
    // Read access only: the view may not edit and follows the drive.
    app->SetAccessLevel(1);
    app->SetProjectActive(1);
    app->Frame()->SendMessage(WM_COMMAND, kAdvancedCommand);
    shell_test::PumpEvents();
    auto* view = dynamic_cast<CAdvancedLoopSettingsView*>(app->FindOpenView("Advanced Loop Configuration"));
    if (view == nullptr || !view->IsTimerRunning()) {
        state.SkipWithError("the Advanced Settings view does not poll");
        finish();
        return;
    }
    sim.SetPaceBaud(kPaceBaud);

    double total = 0;
    double slowest = 0;
    double wire = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(CAdvancedLoopSettingsView::kTimerPeriod));
        shell_test::PumpEvents();
        sim.ClearJournal();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->SendMessage(WM_TIMER, CAdvancedLoopSettingsView::kTimerId, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The reads the tick asked for, on the wire.
        sim.WaitForRequests(4, std::chrono::milliseconds(2000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
    state.counters["share_of_period"] = tick / CAdvancedLoopSettingsView::kTimerPeriod;
    state.counters["wire_ms"] = wirePerTick;
    state.counters["tick_over_wire"] = wirePerTick > 0 ? tick / wirePerTick : 0;
    state.counters["tick_over_frame"] = tick / kFrameMs;
    g_result = {tick, wirePerTick, slowest};
    finish();
}

BENCHMARK(BM_AdvancedSettingsPoll)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("timer 5: a tick takes %.2f ms (%.1f%% of its %u ms period, slowest %.2f ms, %.0f%% of a 16 ms "
                "frame); the reads it asks for need %.2f ms on the wire (tick / wire = %.2f)\n",
                g_result.tickMs, 100.0 * g_result.tickMs / CAdvancedLoopSettingsView::kTimerPeriod,
                CAdvancedLoopSettingsView::kTimerPeriod, g_result.slowestMs, 100.0 * g_result.tickMs / kFrameMs,
                g_result.wireMs, g_result.wireMs > 0 ? g_result.tickMs / g_result.wireMs : 0.0);
    benchmark::Shutdown();
    return 0;
}
