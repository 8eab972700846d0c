// The waveform generator page on the real server against the simulated drive
// paced at 115200 baud: one tick of its poll timer (330, 500 ms) and one start
// of the generator (checking "Enabled" and choosing the velocity loop). Each
// is reported against the wire time of the frames it sent (ten bits a byte,
// both directions, the frames counted from the drive's journal once the line
// is quiet again); the tick also as its share of the timer's period.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "ShellFixture.h"
#include "app/loops/WaveFormGeneratorPage.h"
#include "app/resources/LoopResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ResourceTable.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kPaceBaud = 115200;
constexpr UINT kHostTemplate = 9320;
constexpr DlgTemplate kHost{kHostTemplate, "Scope", 0, 0, 200, 160, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};
// Configuration 0 of the simulated drive runs the position loop around the
// velocity loop (the velocity loop is then a target).
constexpr std::uint16_t kLoopConfigurationIndex = 0xD0;
constexpr std::size_t kConfigurationWordOffset = 4;
// A frame: start byte, five header bytes, two header checksum bytes; data
// and two data checksum bytes when it carries data.
constexpr double kFrameOverhead = 8.0;
constexpr double kDataChecksum = 2.0;

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

double FrameBytes(std::size_t data)
{
    return kFrameOverhead + (data == 0 ? 0.0 : static_cast<double>(data) + kDataChecksum);
}

// The seconds the frames of the journal need on the wire, once the drive has
// heard nothing new for 100 ms.
double WireSeconds(drivesim::DriveSimulator& sim)
{
    std::size_t seen = sim.Journal().size();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::size_t now = sim.Journal().size();
        if (now == seen)
            break;
        seen = now;
    }
    double bytes = 0.0;
    for (const drivesim::JournalEntry& e : sim.Journal()) {
        bytes += FrameBytes(e.request.data.size());
        if (e.request.operation == drivesim::kOperationRead) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(Bytes{}).size();
            const std::size_t asked = std::size_t{e.request.words} * 2;
            bytes += FrameBytes(asked < image && asked + 1 != image ? asked : image);
        } else {
            bytes += FrameBytes(0);
        }
    }
    return bytes * 10.0 / kPaceBaud;
}

enum class Measure { kTick, kStart };

void BM_Waveform(benchmark::State& state, Measure measure)
{
    Rig rig;
    rig.SetUp();
    // The profile's images alone: the bench sets the loop configuration it needs.
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly({}));
    drivesim::DriveSimulator& sim = drive.Sim();
    Bytes loops = sim.GetBlockImage(kLoopConfigurationIndex).value_or(Bytes{});
    if (loops.size() > kConfigurationWordOffset + 1)
        loops[kConfigurationWordOffset] = static_cast<std::uint8_t>((loops[kConfigurationWordOffset] & ~0xE) | 0x8);
    sim.SetBlockImage(kLoopConfigurationIndex, loops);
    auto app = rig.StartConnectedOnPort(sim.StartPty());
    CDialog host;
    std::unique_ptr<CWaveFormGeneratorPage> page;
    auto finish = [&] {
        if (page)
            page->DestroyWindow();
        page.reset();
        host.DestroyWindow();
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        sim.Stop();
        rig.TearDown();
    };
    if (!app->IsServerReady()) {
        state.SkipWithError("the program did not connect to the simulated drive");
        finish();
        return;
    }
    app->SetAccessLevel(0);
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    LONG read = 0;
    if (!pellix || pellix->ReadProjectFromDrive(&read) != S_OK || read != 1) {
        state.SkipWithError("the project read failed");
        pellix.Release();
        finish();
        return;
    }
    pellix.Release();
    CResourceTable::Instance().AddDialog(kHost);
    host.Create(kHostTemplate);
    page = std::make_unique<CWaveFormGeneratorPage>();
    page->Create(kv_resources::IDD_WAVEFORM_GENERATOR, &host);
    auto* enabled = page->GetDlgItemAs<CButton>(kv_resources::IDC_WAVEFORM_ENABLED);
    auto* targets = page->GetDlgItemAs<CComboBox>(kv_resources::IDC_WAVEFORM_TARGET);
    auto start = [&] {
        enabled->SetCheck(BST_CHECKED);
        page->OnEnabled();
        targets->SetCurSel(targets->FindStringExact(-1, "Velocity Loop"));
        page->OnTargetChanged();
    };
    auto stop = [&] {
        enabled->SetCheck(BST_UNCHECKED);
        page->OnEnabled();
    };
    sim.SetPaceBaud(kPaceBaud);
    if (measure == Measure::kTick) {
        start();
        if (page->GetTarget() != CWaveFormGeneratorPage::kVelocityLoop) {
            state.SkipWithError("the velocity loop is no target");
            finish();
            return;
        }
        WireSeconds(sim);
    }

    double measured = 0.0;
    double wire = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (measure == Measure::kStart) {
            stop();
            WireSeconds(sim);
        }
        sim.ClearJournal();
        state.ResumeTiming();
        const Clock::time_point begin = Clock::now();
        if (measure == Measure::kTick)
            page->SendMessage(WM_TIMER, CWaveFormGeneratorPage::kTimerId, 0);
        else
            start();
        measured += std::chrono::duration<double>(Clock::now() - begin).count();
        state.PauseTiming();
        wire += WireSeconds(sim);
        state.ResumeTiming();
    }
    if (!page->IsEnabledChecked() || page->GetTarget() != CWaveFormGeneratorPage::kVelocityLoop)
        state.SkipWithError("the generator is not on the velocity loop");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ui_ms"] = measured * 1000.0 / iterations;
    state.counters["wire_ms"] = wire * 1000.0 / iterations;
    state.counters["ui_over_wire"] = wire > 0 ? measured / wire : 0.0;
    if (measure == Measure::kTick)
        state.counters["share_of_period"] = measured * 1000.0 / iterations / CWaveFormGeneratorPage::kTimerPeriodMs;
    std::printf("%s at %d baud: %.2f ms on the user-interface thread for %.2f ms of frames on the wire (%.2f)%s\n",
                measure == Measure::kTick ? "timer 330 tick" : "generator start", kPaceBaud,
                measured * 1000.0 / iterations, wire * 1000.0 / iterations, wire > 0 ? measured / wire : 0.0,
                measure == Measure::kTick ? ", a share of its 500 ms period" : "");
    stop();
    finish();
}

BENCHMARK_CAPTURE(BM_Waveform, timer_330_tick, Measure::kTick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Waveform, generator_start, Measure::kStart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
