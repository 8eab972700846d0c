// The user-interface time of the command source view's apply beside the wire
// time of the frames it sends: configuration 0 of an enabled drive set to the
// velocity loop with analog input 3 as its command and a linear ramp, the
// application's own command configuration monitor asking to disable the
// bridge (answered OK). The program runs on the real server connected over a
// pty to the simulated drive paced at 115200 baud; between two applies the
// view puts the drive back to no command and no limiter (not measured).
// Wire time counts ten bits a byte.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ViewPollBench.h"
#include "app/framework/controls/SelectableCheckListBox.h"
#include "app/loops/CSAnalogInputDialog.h"
#include "app/loops/CommandLimiterEditor.h"
#include "app/loops/CommandProfilerPropPage.h"
#include "app/loops/CommandSourceView.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSource.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/CommandSourceResources.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/MessageBoxService.h"

namespace {

using namespace kv_resources;

// The simulated drive's control-loop configuration block and the byte of
// the motor temperature's source code (analog input 3 at the factory).
constexpr std::uint16_t kConfigurationIndex = 0xD0;
constexpr std::size_t kTemperatureSourceOffset = 2 * 4;

struct ApplyResult {
    double applyMs = 0;
    double slowestMs = 0;
    double wireMs = 0;
    std::int64_t runs = 0;
};
ApplyResult result;

class ApplyRig : public loops_bench::Rig {
public:
    using ShellTest::boxes;
};

void Choose(CWnd& view, int comboId, int value)
{
    auto* combo = view.GetDlgItemAs<CComboBox>(comboId);
    if (combo == nullptr)
        return;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (static_cast<int>(combo->GetItemData(i)) != value)
            continue;
        combo->SetCurSel(i);
        view.SendMessage(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo->m_hWnd));
        shell_test::PumpEvents();
        return;
    }
}

void ChooseLimiter(CCommandProfilerPropPage& page, int radio)
{
    page.CheckRadioButton(IDC_CL_OFF, IDC_CL_ACCEL_DECEL, radio);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
    shell_test::PumpEvents();
}

// The case the user applies: the velocity loop, analog input 3, a linear
// ramp of four rates. False when the view does not take it.
bool EditTheCase(CCommandSourceView& view, double rateScale)
{
    Choose(view, IDC_CSV_LOOP_CONFIGURATION, qvx_drive::kLoopVelocity);
    Choose(view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceAnalogInput);
    auto* analog = dynamic_cast<CCSAnalogInputDialog*>(view.GetSetupPane());
    if (analog == nullptr || analog->InputList().GetCount() < 3)
        return false;
    CSelectableCheckListBox& inputs = analog->InputList();
    inputs.SetCurSel(2);
    inputs.SetCheck(2, 1);
    analog->SendMessage(WM_COMMAND, MAKEWPARAM(inputs.GetDlgCtrlID(), CLBN_CHKCHANGE),
                        reinterpret_cast<LPARAM>(inputs.m_hWnd));
    shell_test::PumpEvents();
    CCommandProfilerPropPage* page = view.GetLimiterPage();
    if (analog->GetSourceCode() != 22 || page == nullptr)
        return false;
    ChooseLimiter(*page, IDC_CL_LINEAR_RAMP);
    CommandLimiterEditor* limiter = page->GetLimiterEditor();
    if (limiter == nullptr)
        return false;
    for (int row = 0; row < 4; ++row)
        limiter->ChangeDouble(row, rateScale * (row + 1));
    return view.IsModified();
}

void BM_CommandSourceApply(benchmark::State& state)
{
    ApplyRig rig;
    rig.SetUp();
    drivesim::SimulatedDrive drive(drivesim::DriveSetup::ProfileOnly({}));
    drivesim::DriveSimulator& sim = drive.Sim();
    // Analog input 3 free: the drive has no motor temperature input.
    std::vector<std::uint8_t> factory = sim.GetBlockImage(kConfigurationIndex).value_or(std::vector<std::uint8_t>{});
    if (factory.size() >= kTemperatureSourceOffset + 2) {
        factory[kTemperatureSourceOffset] = 0;
        factory[kTemperatureSourceOffset + 1] = 0;
        sim.SetBlockImage(kConfigurationIndex, factory);
    }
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
    app->realCommandMonitor = true;
    app->ReleaseDriveObjects();
    LONG read = 0;
    if (!app->IsServerReady() || !pellix || FAILED(pellix->ReadProjectFromDrive(&read)) || read != 1) {
        state.SkipWithError("the program did not read the simulated drive");
        finish();
        return;
    }
    app->GetTransferManager()->EnsureTransfer(13);
    app->GetTransferManager()->EnsureTransfer(7);
    auto* view = dynamic_cast<CCommandSourceView*>(app->OpenView(345));
    if (view == nullptr) {
        state.SkipWithError("the view did not open");
        finish();
        return;
    }
    sim.SetPaceBaud(loops_bench::kPaceBaud);

    double total = 0;
    double wire = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to no command and no limiter, then the case edited; the
        // drive enabled again.
        Choose(*view, IDC_CSV_COMMAND_SOURCE, qvx_drive::kSourceNone);
        if (CCommandProfilerPropPage* page = view->GetLimiterPage())
            ChooseLimiter(*page, IDC_CL_OFF);
        rig.boxes->Answer(IDOK);
        if (view->IsModified())
            view->ValidateAndApply();
        const bool edited = EditTheCase(*view, 100.0 * static_cast<double>(result.runs + 1));
        pellix->CommandEnableBridge();
        loops_bench::Settle(*pellix);
        app->Frame()->SetDriveEnabledFlag(true);
        shell_test::PumpEvents();
        loops_bench::WaitUntilQuiet(sim);
        sim.ClearJournal();
        if (!edited) {
            state.SkipWithError("the view did not take the case");
            break;
        }
        rig.boxes->Answer(IDOK);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->ValidateAndApply();
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        loops_bench::WaitUntilQuiet(sim);
        wire += loops_bench::WireMs(sim);
        const bool applied = !view->IsModified();
        state.ResumeTiming();
        if (!applied) {
            state.SkipWithError("the apply left the view pending");
            break;
        }
        total += took;
        result.slowestMs = std::max(result.slowestMs, took);
        ++result.runs;
    }
    result.applyMs = result.runs ? total / static_cast<double>(result.runs) : 0;
    result.wireMs = result.runs ? wire / static_cast<double>(result.runs) : 0;
    state.counters["apply_ms"] = result.applyMs;
    state.counters["wire_ms"] = result.wireMs;
    state.counters["apply_over_wire"] = result.wireMs > 0 ? result.applyMs / result.wireMs : 0;
    finish();
}

BENCHMARK(BM_CommandSourceApply)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (result.runs > 0)
        std::printf("Command source apply: %.2f ms (slowest %.2f ms); the frames it sends need %.2f ms on the wire "
                    "(apply / wire = %.2f)\n",
                    result.applyMs, result.slowestMs, result.wireMs,
                    result.wireMs > 0 ? result.applyMs / result.wireMs : 0.0);
    benchmark::Shutdown();
    return 0;
}
