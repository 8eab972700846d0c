// The sequence editor's and the indexes view's timers and the sequence
// editor's list, the program on the real server connected over a pty to the
// simulated drive paced at 115200 baud:
// - the user-interface time of one tick of timer 275 (the sequence editor
//   following the engine, 1000 ms) with the engine idle and while a sequence
//   runs and the view follows its steps, and of timer 115 (the indexes view
//   following the engine's state, 1000 ms), each as a share of its period
//   (target below 0.1);
// - refilling the step list with a sequence of 250 steps (selecting it in
//   "Seq ID:"), as a share of 100 ms (target below 1).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/DriveModel.h"
#include "app/model/commander/MotionEngineCommander.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/MotionCreation.h"
#include "app/model/motion/MoveStep.h"
#include "app/model/motion/Sequence.h"
#include "app/model/transfer/TransferManager.h"
#include "app/motion/IndexOnlyConfigView.h"
#include "app/motion/SeqConfigView.h"
#include "app/resources/SeqConfigResources.h"
#include "platform/ui/ListCtrl.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kPaceBaud = 115200;
constexpr UINT kSequencingView = 138;
constexpr UINT kIndexesView = 669;
constexpr int kLongSequence = 7;
constexpr int kEmptySequence = 8;
constexpr int kRefillBudgetMs = 100;
// The long sequence: each of the sixteen palette entries once, then entries
// of two words in turn, so that 250 steps fit the drive's 1024 words.
constexpr uint32_t kPalette[] = {32,    64,    193,  225,   289, 321, 51715, 2563,
                                 23043, 51588, 2436, 35204, 452, 420, 6914,  23298};
constexpr uint32_t kSmall[] = {32, 193, 225, 321};

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

// The connected program, the simulated drive with room for a program, its
// boards and firmware read, the drive in motion-engine mode.
struct Session {
    Rig rig;
    std::unique_ptr<drivesim::SimulatedDrive> drive;
    std::unique_ptr<shell_test::TestApp> app;
    qvx_drive::MotionEngineCommander* engine = nullptr;

    bool Start()
    {
        rig.SetUp();
        drivesim::DriveSetup setup;
        setup.profile.fileStorageAreaSize = 8192;
        setup.profile.motionEngineStorageAreaSize = 8192;
        drive = std::make_unique<drivesim::SimulatedDrive>(std::move(setup));
        app = rig.StartConnectedOnPort(drive->Sim().StartPty());
        if (!app || !app->IsServerReady())
            return false;
        app->SetAccessLevel(0);
        CComPtr<IPellix> server;
        app->GetPellix(server);
        LONG read = 0;
        server->ReadProjectFromDrive(&read);
        qvx_drive::TransferManager* manager = app->GetTransferManager();
        manager->GetDriveModel()->GetControlBoard().GetFirmware().SetMissingFeatures(0);
        for (int cls : {8, 9})
            manager->ReadTransfer(cls, 0);
        app->SetProjectActive(1);
        engine = app->GetMotionEngineCommander();
        drive->Procedures()->SetLoadReads(1);
        drive->Procedures()->SetRunReads(1000000);
        if (engine == nullptr || !engine->EnterMode(true))
            return false;
        for (int i = 0; i < 100 && !engine->IsMotionEngineActive(); ++i) {
            engine->Execute();
            std::this_thread::sleep_for(10ms);
        }
        drive->Sim().SetPaceBaud(kPaceBaud);
        return engine->IsMotionEngineActive();
    }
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
    // One tick of the view's timer, the engine's queued read given time to
    // reach the server as between two real ticks.
    void Tick(CWnd* view, UINT id)
    {
        view->SendMessage(WM_TIMER, id, 0);
        std::this_thread::sleep_for(100ms);
        shell_test::PumpEvents();
    }
    // The sequence editor, idle after its first tick.
    CSeqConfigView* OpenSequences()
    {
        auto* view = dynamic_cast<CSeqConfigView*>(app->OpenView(kSequencingView));
        shell_test::PumpEvents();
        if (view == nullptr)
            return nullptr;
        for (int i = 0; i < 5 && view->GetRunState() != 2; ++i)
            Tick(view, CSeqConfigView::kTimerId);
        return view->GetRunState() == 2 ? view : nullptr;
    }
    // A complete index 0 and a sequence of `steps` steps dropped from the
    // palette (see kPalette) in `sequence`.
    bool Fill(CSeqConfigView& view, int sequence, int steps)
    {
        qvx_drive::MotionCache* cache = app->GetMotionCache();
        auto index = qvx_drive::CreateIndexMove(1, 0, 0);
        index->SetVelocity(1000.0);
        index->SetAcceleration(10000.0);
        index->SetDeceleration(10000.0);
        auto step = std::make_unique<qvx_drive::MoveStep>();
        step->SetMove(std::move(index));
        cache->GetSequence(0, 0)->AppendStep(std::move(step));
        static_cast<ISequenceSelectingView&>(view).SelectSequence(sequence);
        for (int i = 0; i < steps; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (!view.DropPaletteEntry(at < std::size(kPalette) ? kPalette[at] : kSmall[at % std::size(kSmall)], -1))
                return false;
        }
        return cache->GetSequence(1, sequence)->GetStepCount() == steps;
    }
};

struct Figure {
    double meanMs = 0;
    double slowestMs = 0;
    double budgetMs = 0;
};
std::vector<std::pair<std::string, Figure>> figures;

// Ticks the timer `id` of `view` once an iteration, a period apart on the
// wall clock, and records the mean and slowest tick.
void MeasureTicks(benchmark::State& state, CWnd* view, UINT id, UINT period, const std::string& name)
{
    double total = 0;
    double slowest = 0;
    std::int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(period / 4));
        shell_test::PumpEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->SendMessage(WM_TIMER, id, 0);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += took;
        slowest = std::max(slowest, took);
        ++ticks;
    }
    const double mean = ticks ? total / static_cast<double>(ticks) : 0;
    state.counters["period_ms"] = period;
    state.counters["share_of_period"] = mean / period;
    state.counters["slowest_share"] = slowest / period;
    figures.emplace_back(name, Figure{mean, slowest, static_cast<double>(period)});
}

void BM_SequenceTimerTick(benchmark::State& state, bool running)
{
    Session session;
    CSeqConfigView* view = session.Start() ? session.OpenSequences() : nullptr;
    if (view == nullptr || !session.Fill(*view, 3, 12)) {
        state.SkipWithError("the program did not open the sequence editor on the simulated drive");
        session.Finish();
        return;
    }
    view->ValidateAndApply();
    shell_test::PumpEvents();
    if (running) {
        // The drive runs sequence 3 at its fifth step.
        session.drive->Procedures()->SetProgramPosition(3, 4);
        view->OnRun();
        for (int i = 0; i < 5 && view->GetRunState() != 4; ++i)
            session.Tick(view, CSeqConfigView::kTimerId);
        if (view->GetRunState() != 4) {
            state.SkipWithError("the sequence did not run");
            session.Finish();
            return;
        }
    }
    MeasureTicks(state, view, CSeqConfigView::kTimerId, CSeqConfigView::kPeriod,
                 running ? "timer 275, a sequence running" : "timer 275, the engine idle");
    if (running)
        view->OnStop();
    session.Finish();
}

void BM_IndexesTimerTick(benchmark::State& state)
{
    Session session;
    auto* view = session.Start() ? dynamic_cast<CIndexOnlyConfigView*>(session.app->OpenView(kIndexesView)) : nullptr;
    if (view == nullptr) {
        state.SkipWithError("the program did not open the indexes view on the simulated drive");
        session.Finish();
        return;
    }
    shell_test::PumpEvents();
    MeasureTicks(state, view, CIndexOnlyConfigView::kTimerId, CIndexOnlyConfigView::kPeriod, "timer 115");
    session.Finish();
}

void BM_RefillLongSequence(benchmark::State& state)
{
    Session session;
    CSeqConfigView* view = session.Start() ? session.OpenSequences() : nullptr;
    if (view == nullptr || !session.Fill(*view, kLongSequence, CSeqConfigView::kMaxSteps)) {
        state.SkipWithError("the program did not fill a sequence of 250 steps");
        session.Finish();
        return;
    }
    auto* list = view->GetDlgItemAs<CListCtrl>(kv_resources::IDC_SEQ_STEPS);
    double total = 0;
    double slowest = 0;
    std::int64_t refills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(kEmptySequence);
        shell_test::PumpEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        static_cast<ISequenceSelectingView*>(view)->SelectSequence(kLongSequence);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += took;
        slowest = std::max(slowest, took);
        ++refills;
        if (list->GetItemCount() != CSeqConfigView::kMaxSteps) {
            state.SkipWithError("the list does not show the 250 steps");
            break;
        }
    }
    const double mean = refills ? total / static_cast<double>(refills) : 0;
    state.counters["share_of_100ms"] = mean / kRefillBudgetMs;
    figures.emplace_back("refill of 250 steps", Figure{mean, slowest, static_cast<double>(kRefillBudgetMs)});
    session.Finish();
}

BENCHMARK_CAPTURE(BM_SequenceTimerTick, sequence_timer_275_idle, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_SequenceTimerTick, sequence_timer_275_running, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseRealTime();
BENCHMARK(BM_IndexesTimerTick)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_RefillLongSequence)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [name, f] : figures)
        std::printf("%s: mean %.2f ms, slowest %.2f ms of %.0f ms (mean share %.3f, slowest %.3f)\n", name.c_str(),
                    f.meanMs, f.slowestMs, f.budgetMs, f.meanMs / f.budgetMs, f.slowestMs / f.budgetMs);
    benchmark::Shutdown();
    return 0;
}
