// The Motion Panel's ticks and its jog stop, the program on the real server
// connected over a pty to the simulated drive paced at 115200 baud:
// - the user-interface time of one tick of the status pane (215, 500 ms), and
//   of the index pane (211, 300 ms) and the dynamic pane (210, 50 ms) while an
//   index runs, each as a fraction of its period (the dynamic pane's must
//   stay below 0.5): the mean, the 95th percentile and the slowest tick;
// - a held jog from the release to the stop request reaching the simulated
//   drive, as a ratio to one jog-word write made straight through the
//   adapter (at most 3);
// - a PVT file of 1,000 points run through the PVT pane, its timer (213,
//   500 ms) ticking on the wall clock, with points of 20 ms and shorter: the
//   times the drive's 16-point buffer ran dry while the motion ran (none at
//   20 ms). A tick hands the spooler at most one batch of 50 points, so
//   points shorter than 10 ms outrun the refill.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/DriveModel.h"
#include "app/model/JoggingSettings.h"
#include "app/model/MotionSection.h"
#include "app/model/commander/HomeCommander.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/model/motion/Sequence.h"
#include "app/model/transfer/IMotionController.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/DynOpExecPane.h"
#include "app/motion/ExecutionStatusPane.h"
#include "app/motion/IndexExecPane.h"
#include "app/motion/JogExecPane.h"
#include "app/motion/JogToolBar.h"
#include "app/motion/MotionPanel.h"
#include "app/motion/PVTExecPane.h"
#include "app/resources/MotionPanelResources.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FileDialogService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/PvtGenerator.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;
using namespace kv_resources;
using Bytes = std::vector<std::uint8_t>;

// At ten bits to a byte, as on an 8N1 line, this is 11520 bytes a second, so about 87 microseconds
// a byte.
constexpr std::int32_t kPaceBaud = 115200;

// The using declarations make the fixture's members public, so that Session can drive the start-up
// and teardown itself, and the empty TestBody makes the class concrete, so it can be created
// without a test runner.
class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

// The connected program with its panel, the simulated drive in a position
// loop with its boards and firmware read.
struct Session {
    Rig rig;
    std::unique_ptr<drivesim::SimulatedDrive> drive;
    std::unique_ptr<shell_test::TestApp> app;
    // Borrowed from the main frame: null until Start has shown the panel, and not to be used after
    // Finish has ended the program.
    CMotionPanel* panel = nullptr;

    // Brings up the drive first, then the program on its port, then the panel. False means a step
    // failed; the caller still calls Finish, which copes with a program or drive that was never
    // created.
    bool Start()
    {
        rig.SetUp();
        drivesim::DriveSetup setup;
        // The simulated power board switches at 20 kHz: 10000 updates a second.
        setup.pvtStepsPerSecond = 10000.0;
        setup.profile.fileStorageAreaSize = 4096;
        setup.profile.motionEngineStorageAreaSize = 4096;
        // The drive must exist before the program starts, because StartPty yields the port name
        // the program connects to.
        drive = std::make_unique<drivesim::SimulatedDrive>(std::move(setup));
        app = rig.StartConnectedOnPort(drive->Sim().StartPty());
        shell_test::TestMainFrame* frame = app ? app->Frame() : nullptr;
        if (!app || !app->IsServerReady() || !frame)
            return false;
        app->SetAccessLevel(0);
        // The mode is written into the simulated drive before the project read below, so the read
        // finds it there. A drive without this block starts from eight zero bytes.
        Bytes mode = drive->Sim().GetBlockImage(0xD3).value_or(Bytes(8, 0));
        // Guarantees that byte 0 exists even for an empty image; an image longer than eight bytes
        // keeps its length.
        mode.resize(std::max<std::size_t>(mode.size(), 8));
        // The value 4 sits above bit 0, so the byte becomes 8 with bit 0 clear; the other bytes
        // keep what the image held.
        mode[0] = 4 << 1;
        drive->Sim().SetBlockImage(0xD3, mode);
        CComPtr<IPellix> server;
        app->GetPellix(server);
        LONG read = 0;
        server->ReadProjectFromDrive(&read);
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        manager->GetDriveModel()->GetControlBoard().GetFirmware().SetMissingFeatures(0);
        for (int cls : {8, 9})
            manager->ReadTransfer(cls, 0);
        app->GetHomeCommander()->Execute();
        frame->SetDriveEnabledFlag(true);
        // This is a toggle, so it counts on the panel not being shown yet. Events are pumped
        // before the pointer is fetched, and a null pointer makes Start fail.
        frame->ToggleMotionPanel();
        shell_test::PumpEvents();
        panel = frame->GetMotionPanel();
        // Set last, so that the pace applies to what the benchmarks measure and not to the
        // connection and project read above.
        drive->Sim().SetPaceBaud(kPaceBaud);
        return panel != nullptr;
    }
    // Ends the session in the reverse order of Start: the program exits while the simulated drive
    // still answers on the port, then the simulator stops, and the fixture is torn down last. The
    // null checks let it follow a Start that failed early.
    void Finish()
    {
        rig.faults.clear();
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        if (drive)
            drive->Sim().Stop();
        drive.reset();
        rig.TearDown();
    }
    // A relative index that runs for good: the engine never reports done.
    bool RunIndexForever(bool dynamic)
    {
        qvx_drive::MotionEngineCommander* engine = app->GetMotionEngineCommander();
        // The count is finite, but far beyond the 20 or 40 ticks a benchmark takes, so the motion
        // does not end during the measurement.
        drive->Procedures()->SetRunReads(1000000);
        if (!engine->EnterMode(true))
            return false;
        // Polls up to 100 times with 10 ms between tries, so about a second plus the time of the
        // calls. Running out of tries is not reported here; the operation check at the end of each
        // branch decides whether the index started.
        for (int i = 0; i < 100 && !engine->IsMotionEngineActive(); ++i) {
            engine->Execute();
            std::this_thread::sleep_for(10ms);
        }
        if (dynamic) {
            CDynOpExecPane& pane = *panel->GetDynamicPane();
            auto* combo = pane.GetDlgItemAs<CComboBox>(IDC_DX_TYPE);
            // SetCurSel does not notify the parent window, so the selection message is sent by
            // hand; without it the pane would not learn of the choice.
            combo->SetCurSel(1);
            pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DX_TYPE, CBN_SELCHANGE), 0);
            // Confirms that entry 1 really gave a relative index. The pane keeps the object, and
            // the values below are set on it in place.
            auto* index = dynamic_cast<qvx_drive::RelativeIndex*>(pane.GetIndex());
            if (index == nullptr)
                return false;
            index->SetDistance(400.0);
            index->SetVelocity(100.0);
            index->SetAcceleration(1000.0);
            index->SetDeceleration(1000.0);
            pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD, 0);
            // SendMessage returns after the command was handled, so the operation already tells
            // whether the pane accepted the start.
            return pane.GetOperation() == ID_MOTION_FORWARD;
        }
        auto index = std::make_unique<qvx_drive::RelativeIndex>(3);
        index->SetDistance(400.0);
        index->SetVelocity(100.0);
        index->SetAcceleration(1000.0);
        index->SetDeceleration(1000.0);
        // Ownership passes along the chain: the step takes the index, then the sequence takes the
        // step. Neither local pointer may be used after its move.
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        cache->GetSequence(0, 3)->AppendStep(std::move(step));
        // The step was put straight into the cache, which is an edit; the flag is cleared so that
        // the cache counts as unmodified when the pane starts the index.
        cache->SetModified(false);
        CIndexExecPane& pane = *panel->GetIndexPane();
        // Refreshed after the cache has changed and before entry 0 is chosen, so that the choice
        // is made from the current contents.
        pane.Refresh();
        auto* combo = pane.GetDlgItemAs<CComboBox>(IDC_IX_MOTION);
        combo->SetCurSel(0);
        pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IX_MOTION, CBN_SELCHANGE), 0);
        pane.SendMessage(WM_COMMAND, ID_MOTION_FORWARD, 0);
        return pane.GetOperation() == ID_MOTION_FORWARD;
    }
};

enum class Pane { kStatus, kIndex, kDynamic };

struct Worst {
    double ms = 0;
    UINT period = 0;
};
// Keyed by timer id and filled at the end of each completed tick benchmark, for main to print
// after the runs. A repeated run replaces its entry.
std::map<UINT, Worst> worst;

// Measures the timer handler alone by sending WM_TIMER directly, once per iteration. The status
// pane is measured without a motion; the other two need their page active and an index running
// first.
void BM_PanelTick(benchmark::State& state, Pane which)
{
    Session session;
    if (!session.Start()) {
        state.SkipWithError("the program did not connect to the simulated drive");
        session.Finish();
        return;
    }
    CWnd* target = nullptr;
    UINT id = 0;
    UINT period = 0;
    if (which == Pane::kStatus) {
        target = session.panel->GetStatusPane();
        id = CExecutionStatusPane::kTimerId;
        period = CExecutionStatusPane::kPeriod;
    } else {
        const bool dynamic = which == Pane::kDynamic;
        session.panel->SetActivePage(dynamic ? CMotionPanel::kDynamicPage : CMotionPanel::kIndexesPage);
        if (!session.RunIndexForever(dynamic)) {
            state.SkipWithError("the index did not start");
            session.Finish();
            return;
        }
        target = dynamic ? static_cast<CWnd*>(session.panel->GetDynamicPane())
                         : static_cast<CWnd*>(session.panel->GetIndexPane());
        id = dynamic ? CDynOpExecPane::kTimerId : CIndexExecPane::kTimerId;
        period = dynamic ? CDynOpExecPane::kPeriod : CIndexExecPane::kPeriod;
    }
    double total = 0;
    double slowest = 0;
    std::int64_t ticks = 0;
    std::vector<double> took;
    for (auto _ : state) {
        // The wait of one period and the handling of pending events stay outside the measured
        // time, so the tick meets the drive after a realistic pause.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(period));
        shell_test::PumpEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The call returns only when the handler has finished, so the two clock readings enclose
        // the whole tick, including any wait for the drive on this thread.
        target->SendMessage(WM_TIMER, id, 0);
        took.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        total += took.back();
        slowest = std::max(slowest, took.back());
        ++ticks;
    }
    state.counters["period_ms"] = period;
    state.counters["share_of_period"] = ticks ? total / static_cast<double>(ticks) / period : 0;
    state.counters["slowest_share"] = slowest / period;
    // A single late wake-up of a thread on either side of the pty (an idle
    // processor of a virtual machine wakes late now and then) makes the
    // slowest tick; the 95th percentile tells that apart from ticks that
    // are slow throughout.
    std::sort(took.begin(), took.end());
    // The position is rounded down: with 40 ticks 0.95 * 39 = 37.05 picks element 37, leaving two
    // slower ticks above it; with 20 ticks 0.95 * 19 = 18.05 picks element 18, leaving just the
    // slowest.
    state.counters["p95_share"] =
        took.empty() ? 0 : took[static_cast<std::size_t>(0.95 * static_cast<double>(took.size() - 1))] / period;
    worst[id] = {slowest, period};
    // The index would otherwise still be running when the session ends; the status pane's
    // benchmark started none.
    if (which != Pane::kStatus)
        target->SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
    session.Finish();
}

// Waits until the drive recorded `count` jog requests; the time it took.
double WaitForJogs(drivesim::DriveProcedures& procedures, std::size_t count,
                   std::chrono::steady_clock::time_point since)
{
    // Counted from the caller's start time, not from this call. On a timeout the function returns
    // 10000 ms or more instead of an error, so a lost request shows up as a very large time.
    const auto deadline = since + 10s;
    // No events are pumped while waiting, so the request has to reach the drive without help from
    // this thread's event loop. The 50 microsecond sleep bounds how finely the arrival is timed.
    while (procedures.JogRequests().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50us);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Each iteration causes three jog requests in turn: the press, a direct write as the reference,
// and the release. Each is awaited before the next, so that none is counted for another.
void BM_JogRelease(benchmark::State& state)
{
    Session session;
    if (!session.Start()) {
        state.SkipWithError("the program did not connect to the simulated drive");
        session.Finish();
        return;
    }
    qvx_drive::TransferManager* manager = session.app->GetTransferManager();
    manager->EnsureTransfer(23);
    // Both models get the same speeds, so the drive's values and the edited ones agree whichever
    // the pane reads.
    for (qvx_drive::DriveModel* model : {manager->GetDriveModel(), manager->GetEditedModel()}) {
        model->GetMotion().GetJogging().SetJogSpeedCount(2);
        model->GetMotion().GetJogging().SetJogSpeed0(100.0);
        model->GetMotion().GetJogging().SetJogSpeed1(200.0);
    }
    session.panel->SetActivePage(CMotionPanel::kJogPage);
    CJogExecPane& pane = *session.panel->GetJogPane();
    // The pane reloads after the speeds have changed and before the combo box selection is made.
    pane.Reload();
    auto* combo = pane.GetDlgItemAs<CComboBox>(IDC_JX_JOG);
    combo->SetCurSel(0);
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_JX_JOG, CBN_SELCHANGE), 0);
    pane.UpdateCommands();
    CJogToolBar& bar = pane.GetJogToolBar();
    QAction* action = bar.GetButtonAction(bar.CommandToIndex(ID_MOTION_FORWARD));
    QWidget* button = bar.GetToolBar()->widgetForAction(action);
    // The mouse messages go to the tool bar, so the button's centre is converted to the tool bar's
    // coordinates.
    const QPoint p = button->mapTo(bar.GetToolBar(), button->rect().center());
    const LPARAM at = MAKELPARAM(p.x(), p.y());
    drivesim::DriveProcedures& procedures = *session.drive->Procedures();
    qvx_drive::IMotionController* motion = session.app->GetDriveAdapter()->GetMotionController();

    double released = 0;
    double direct = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The count is taken before each action, so a request recorded at once is still seen as
        // new.
        std::size_t before = procedures.JogRequests().size();
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        WaitForJogs(procedures, before + 1, std::chrono::steady_clock::now());
        // The reference: one write of the jog word straight through the
        // adapter, from the call to the drive's record.
        before = procedures.JogRequests().size();
        auto start = std::chrono::steady_clock::now();
        // Made while the button is still held, so the release below still has a jog to stop.
        motion->ActivateJogging(1, 1);
        direct += WaitForJogs(procedures, before + 1, start);
        state.ResumeTiming();
        before = procedures.JogRequests().size();
        start = std::chrono::steady_clock::now();
        bar.SendMessage(WM_LBUTTONUP, 0, at);
        released += WaitForJogs(procedures, before + 1, start);
        ++runs;
        state.PauseTiming();
        shell_test::PumpEvents();
        // The timer has to run again before the loop asks for its next iteration; the library
        // expects it running there.
        state.ResumeTiming();
    }
    state.counters["release_to_stop_ms"] = runs ? released / static_cast<double>(runs) : 0;
    state.counters["one_jog_write_ms"] = runs ? direct / static_cast<double>(runs) : 0;
    // Both sums cover the same number of runs, so their quotient equals that of the means: 45 ms
    // against 30 ms in total gives 1.5.
    state.counters["ratio"] = direct > 0 ? released / direct : 0;
    std::printf("jog: release to stop %.2f ms, one jog-word write %.2f ms (ratio %.2f)\n",
                runs ? released / static_cast<double>(runs) : 0, runs ? direct / static_cast<double>(runs) : 0,
                direct > 0 ? released / direct : 0);
    session.Finish();
}

// A 1,000-point PVT file of `state.range(0)` ms points run from the PVT pane
// to its end, the pane's timer ticking every 500 ms on the wall clock.
void BM_PvtRun(benchmark::State& state)
{
    const int pointMs = static_cast<int>(state.range(0));
    constexpr int kPoints = 1000;
    Session session;
    // The generator is asked for only once Start has succeeded, since before that there may be no
    // drive.
    if (!session.Start() || session.drive->Pvt() == nullptr) {
        state.SkipWithError("the program did not connect to the simulated drive");
        session.Finish();
        return;
    }
    drivesim::PvtGenerator& generator = *session.drive->Pvt();
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/bench.pvt";
    std::string text;
    for (int i = 0; i < kPoints; ++i)
        text += std::to_string(10 * i) + ";100;" + std::to_string(pointMs) + "\n";
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
        state.SkipWithError("the PVT file could not be written");
        session.Finish();
        return;
    }
    // Closing flushes the points to disk before the pane opens the file by its path.
    file.close();
    auto files = std::make_shared<ScriptedFileDialog>();
    // The file dialog service is shared by the program, so the previous one is kept and put back
    // on each way out from here on.
    const std::shared_ptr<IFileDialogService> previous = SetFileDialogService(files);
    session.panel->SetActivePage(CMotionPanel::kPvtPage);
    CPVTExecPane& pane = *session.panel->GetPvtPane();
    // The answer has to be queued before the click, because the dialog is asked for while the
    // click is being handled.
    files->Answer(path);
    pane.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PV_OPEN, BN_CLICKED), 0);
    if (pane.GetFileName() != "bench.pvt") {
        state.SkipWithError("the PVT file was refused");
        SetFileDialogService(previous);
        session.Finish();
        return;
    }
    double seconds = 0;
    bool ended = true;
    for (auto _ : state) {
        // The generator's totals keep growing over its lifetime, so a run's own figures are
        // differences from these starting values.
        const std::size_t underrunsBefore = generator.Underruns();
        const std::size_t consumedBefore = generator.Consumed().size();
        const auto start = std::chrono::steady_clock::now();
        pane.SendMessage(WM_COMMAND, ID_PVT_RUN, 0);
        if (pane.GetOperation() != ID_PVT_RUN) {
            state.SkipWithError("the PVT run did not start");
            break;
        }
        auto next = start;
        // Twice the nominal length plus ten seconds: 50 s for points of 20 ms, 26 s for points of
        // 8 ms. It keeps a run that never ends from hanging the benchmark.
        const auto limit = start + std::chrono::milliseconds(2 * kPoints * pointMs) + 10s;
        while (pane.GetOperation() != 0 && std::chrono::steady_clock::now() < limit) {
            // Each due time builds on the last one and not on the present, so a slow tick does not
            // shift the rest: if the tick due at 500 ms takes 30 ms, the next is still due at 1000
            // ms.
            next += std::chrono::milliseconds(CPVTExecPane::kPeriod);
            while (std::chrono::steady_clock::now() < next) {
                shell_test::PumpEvents();
                std::this_thread::sleep_for(2ms);
            }
            pane.SendMessage(WM_TIMER, CPVTExecPane::kTimerId, 0);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The pane going idle is not enough, since a run that stopped early would do so too; the
        // drive must also have consumed all 1,000 points.
        ended = ended && pane.GetOperation() == 0 && generator.Consumed().size() - consumedBefore >= kPoints;
        // A run that outlasted the limit is halted before the session is taken down.
        if (pane.GetOperation() != 0)
            pane.SendMessage(WM_COMMAND, ID_MOTION_HALT, 0);
        state.counters["underruns"] = static_cast<double>(generator.Underruns() - underrunsBefore);
    }
    state.counters["point_ms"] = pointMs;
    state.counters["ran_to_end"] = ended ? 1 : 0;
    state.counters["rejected"] = static_cast<double>(generator.Rejected());
    std::printf("pvt: 1000 points of %d ms: %s, %.0f underruns, %zu refused, %.1f s\n", pointMs,
                ended ? "ran to its end" : "did not end", state.counters["underruns"].value, generator.Rejected(),
                seconds);
    SetFileDialogService(previous);
    session.Finish();
}

BENCHMARK_CAPTURE(BM_PanelTick, status_pane_timer_215, Pane::kStatus)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PanelTick, index_pane_timer_211, Pane::kIndex)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PanelTick, dynamic_pane_timer_210, Pane::kDynamic)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40)
    ->UseRealTime();
BENCHMARK(BM_JogRelease)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// Ticks deliver at most 100 points a second. Points of 20 ms use 50 of them, 12 ms about 83, 10 ms
// exactly 100, and 8 ms would need 125, so the arguments lie on both sides of the limit.
BENCHMARK(BM_PvtRun)->Arg(20)->Arg(12)->Arg(10)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The Qt application has to exist before a benchmark creates the program's windows.
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Printed in order of timer id; a benchmark that was filtered out or skipped before its ticks
    // has no entry.
    for (const auto& [id, w] : worst)
        std::printf("timer %u: slowest tick %.2f ms of its %u ms period (%.1f%%)\n", id, w.ms, w.period,
                    w.period ? 100.0 * w.ms / w.period : 0.0);
    benchmark::Shutdown();
    return 0;
}
