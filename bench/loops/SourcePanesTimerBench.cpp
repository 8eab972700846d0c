// The user-interface time of one tick of the interface input pane's timer 40
// (the commanded-input block read again, the selected register shown in
// hexadecimal and scaled) and of the analog input pane's timer 30 (the
// embedded pane's live voltage and scaled value), each every 500 ms. The
// program runs on the real server connected over a pty to the simulated
// drive paced at 115200 baud; the panes sit in a set-up view of the
// program's document and frame. Each tick is reported as a share of its
// period, beside the wire time of the reads it asks for (ten bits a byte).

#include <map>

#include "SourceHostView.h"
#include "ViewPollBench.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CSInterfaceInputDialog.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ResourceTable.h"

namespace {

using loops_test::SourceHostView;

constexpr UINT kViewId = 9465;
constexpr StringEntry kStrings[] = {{kViewId, "\nSource Panes"}};

enum class Pane { kInterface, kAnalog };

std::map<Pane, loops_bench::PollResult> results;

void BM_PaneTick(benchmark::State& state, Pane which)
{
    loops_bench::Rig rig;
    rig.SetUp();
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly({}));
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
    app->SetProjectActive(1);
    app->SetAccessLevel(0);
    app->ReleaseDriveObjects();
    LONG read = 0;
    if (!app->IsServerReady() || !pellix || FAILED(pellix->ReadProjectFromDrive(&read)) || read != 1) {
        state.SkipWithError("the program did not read the simulated drive");
        finish();
        return;
    }
    app->GetTransferManager()->EnsureTransfer(13);
    SourceHostView::AddTemplate();
    CResourceTable::Instance().AddStrings(kStrings);
    app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(CKavelin300Doc), RUNTIME_CLASS(CMDIChildFrame),
                                              RUNTIME_CLASS(SourceHostView)));
    auto& settings = app->GetEditedModel()->GetControl().GetDriveConfiguration();
    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    CWnd* pane = nullptr;
    UINT timerId = 0;
    if (host != nullptr && which == Pane::kInterface) {
        // Interface input 1 is the first configuration's velocity command.
        settings.GetConfiguration(0)->SetLoopKind(qvx_drive::kLoopVelocity);
        settings.GetConfiguration(0)->SetSource(0, qvx_drive::ControlSource(qvx_drive::kSourceInterfaceInput, 0));
        auto* made = host->Embed<CCSInterfaceInputDialog>(SourceTarget::FirstConfigurationCommand, 0);
        pane = made != nullptr && made->GetShownInput() == 0 ? made : nullptr;
        timerId = CCSInterfaceInputDialog::kTimerId;
    } else if (host != nullptr) {
        // Analog input 1 serves the motor temperature.
        settings.SetSource(qvx_drive::kSlotMotorTemperatureInput,
                           qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, 0));
        auto* made = host->Embed<CCSAnalogInputDialog>(SourceTarget::MotorTemperatureInput, 0);
        pane = made != nullptr && made->IsTimerRunning() ? made : nullptr;
        timerId = CCSAnalogInputDialog::kTimerId;
    }
    if (pane == nullptr) {
        state.SkipWithError("the pane shows no input");
        finish();
        return;
    }
    sim.SetPaceBaud(loops_bench::kPaceBaud);

    constexpr UINT kPeriodMs = 500;
    loops_bench::PollResult result;
    double total = 0;
    double wire = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        // The period passes (the reads the last tick asked for drain).
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
        shell_test::PumpEvents();
        sim.ClearJournal();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        pane->SendMessage(WM_TIMER, timerId, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // The read the tick asked for, on the wire.
        sim.WaitForRequests(1, std::chrono::milliseconds(2000));
        for (const drivesim::JournalEntry& e : sim.Journal()) {
            const std::size_t image = sim.GetBlockImage(e.request.index).value_or(std::vector<std::uint8_t>{}).size();
            const double bytes = loops_bench::FrameBytes(e.request.data.size()) +
                                 loops_bench::FrameBytes(e.request.operation == drivesim::kOperationRead ? image : 0);
            wire += bytes * 10.0 * 1000.0 / loops_bench::kPaceBaud;
        }
        state.ResumeTiming();
        total += took;
        result.slowestMs = std::max(result.slowestMs, took);
        ++ticks;
    }
    result.tickMs = ticks ? total / static_cast<double>(ticks) : 0;
    result.wireMs = ticks ? wire / static_cast<double>(ticks) : 0;
    state.counters["tick_ms"] = result.tickMs;
    state.counters["share_of_period"] = result.tickMs / kPeriodMs;
    state.counters["wire_ms"] = result.wireMs;
    state.counters["tick_over_wire"] = result.wireMs > 0 ? result.tickMs / result.wireMs : 0;
    results[which] = result;
    finish();
}

BENCHMARK_CAPTURE(BM_PaneTick, interface_input_timer_40, Pane::kInterface)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PaneTick, analog_input_timer_30, Pane::kAnalog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [which, r] : results) {
        loops_bench::PollView poll;
        poll.timerId = which == Pane::kInterface ? CCSInterfaceInputDialog::kTimerId : CCSAnalogInputDialog::kTimerId;
        poll.periodMs = 500;
        loops_bench::PrintPoll(poll, r);
    }
    benchmark::Shutdown();
    return 0;
}
