// The user-interface time of the Orvane pane's apply (the command source, the
// start-up options, the CANopen settings with the verified write awaited, the
// latched events and the flag) beside the wire time of the frames it sends,
// and of one tick of the PWM and direction pane's timer 50 (its live values
// read again and shown) as a share of its 500 ms period. The program runs on
// the real server connected over a pty to the simulated drive paced at
// 115200 baud; the panes sit in a set-up view of the program's document and
// frame. Wire time counts ten bits a byte.

#include <map>
#include <memory>

#include "SourceHostView.h"
#include "ViewPollBench.h"
#include "app/loops/CSPWMAndDirectionDialog.h"
#include "app/loops/ConfigForOrvane.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PWMDirInput.h"
#include "app/model/PWMInput.h"
#include "app/model/transfer/TransferManager.h"
#include "app/shell/Kavelin300Doc.h"
#include "app/shell/MDIChildFrame.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/ResourceTable.h"

namespace {

using loops_test::SourceHostView;

constexpr UINT kViewId = 9467;
constexpr StringEntry kStrings[] = {{kViewId, "\nSource Pane Writes"}};
constexpr UINT kPeriodMs = 500;

enum class Measure { kOrvaneApply, kPwmTick };

std::map<Measure, loops_bench::PollResult> results;

void BM_SourcePane(benchmark::State& state, Measure what)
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
    // The simulated board lists no PWM input; the PWM pane needs one.
    for (qvx_drive::DriveModel* model : {app->GetDriveValuesModel(), app->GetEditedModel()}) {
        model->GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::PWMInput>());
        model->GetControlBoard().GetBoard().AddSignal(std::make_unique<qvx_drive::PWMDirInput>());
    }
    SourceHostView::AddTemplate();
    CResourceTable::Instance().AddStrings(kStrings);
    app->AddDocTemplate(new CMultiDocTemplate(kViewId, RUNTIME_CLASS(CKavelin300Doc), RUNTIME_CLASS(CMDIChildFrame),
                                              RUNTIME_CLASS(SourceHostView)));
    auto* host = dynamic_cast<SourceHostView*>(app->OpenView(kViewId));
    CConfigForOrvane* orvane = nullptr;
    CCSPWMAndDirectionDialog* pwm = nullptr;
    if (host != nullptr && what == Measure::kOrvaneApply)
        orvane = host->EmbedCommandPane<CConfigForOrvane>(0);
    else if (host != nullptr)
        pwm = host->EmbedCommandPane<CCSPWMAndDirectionDialog>(0);
    if (orvane == nullptr && (pwm == nullptr || !pwm->IsTimerRunning())) {
        state.SkipWithError("the pane is not shown");
        finish();
        return;
    }
    sim.SetPaceBaud(loops_bench::kPaceBaud);

    loops_bench::PollResult result;
    double total = 0;
    double wire = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (pwm != nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(kPeriodMs));
        loops_bench::Settle(*pellix);
        shell_test::PumpEvents();
        sim.ClearJournal();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (orvane != nullptr)
            orvane->ApplyChanges();
        else
            pwm->SendMessage(WM_TIMER, CCSPWMAndDirectionDialog::kTimerId, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        // What it sent, once the link has gone quiet.
        loops_bench::WaitUntilQuiet(sim);
        wire += loops_bench::WireMs(sim);
        state.ResumeTiming();
        total += took;
        result.slowestMs = std::max(result.slowestMs, took);
        ++runs;
    }
    result.tickMs = runs ? total / static_cast<double>(runs) : 0;
    result.wireMs = runs ? wire / static_cast<double>(runs) : 0;
    state.counters["call_ms"] = result.tickMs;
    state.counters["wire_ms"] = result.wireMs;
    state.counters["call_over_wire"] = result.wireMs > 0 ? result.tickMs / result.wireMs : 0;
    if (pwm != nullptr)
        state.counters["share_of_period"] = result.tickMs / kPeriodMs;
    results[what] = result;
    finish();
}

BENCHMARK_CAPTURE(BM_SourcePane, orvane_apply, Measure::kOrvaneApply)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SourcePane, pwm_timer_50, Measure::kPwmTick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [what, r] : results) {
        if (what == Measure::kOrvaneApply) {
            std::printf("Orvane apply: %.2f ms (slowest %.2f ms); the frames it sends need %.2f ms on the wire "
                        "(apply / wire = %.2f)\n",
                        r.tickMs, r.slowestMs, r.wireMs, r.wireMs > 0 ? r.tickMs / r.wireMs : 0.0);
        } else {
            loops_bench::PollView poll;
            poll.timerId = CCSPWMAndDirectionDialog::kTimerId;
            poll.periodMs = kPeriodMs;
            loops_bench::PrintPoll(poll, r);
        }
    }
    benchmark::Shutdown();
    return 0;
}
