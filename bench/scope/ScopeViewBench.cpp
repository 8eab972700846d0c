// The oscilloscope window in the whole program, offscreen, on the real
// server connected over a pty to the simulated drive: eight channels, the
// graticule, the trigger marker, the time cursors and both value cursors
// with their measurements. First the drive streams at 115200 baud in Roll
// and records buffers in Auto, for QVX_SCOPE_BENCH_SECONDS each (300 unless
// set); then the recorded trace goes without pacing, so that blocks come as
// fast as the engine decodes them. The window draws every block it is
// posted; this loop draws each waiting block itself and times it. It prints:
//  - redraw_ratio: the time to draw one posted block as a batch and paint
//    the plot, over 16 ms (the 95th percentile and the largest);
//  - queue_growth: the largest number of undrawn blocks, and of points the
//    plot holds, in the last fifth of the run over the first fifth;
//  - keep_up: rows handed to the window per second over rows the drive
//    records per second, recording at 0.8 of the wire limit (Roll);
//  - wire_ratio: trace words handed to the window per second over the words
//    per second the wire carries in the streaming pattern, recording at
//    twice that (Roll;
//    the drive's buffer runs over and the trace is re-armed now and then,
//    and the time that costs counts against the figure). Rows handed over
//    are counted where the capture places them on the time axis, since the
//    window also draws blocks itself while the event loop runs; undrawn
//    blocks are joined, never dropped, and their growth is measured above;
//  - other_traffic: the share of the wire's time the program's other
//    requests took meanwhile (the window's and the main frame's timers),
//    each request counted as its frames' bytes, 10 bits a byte; and
//    wire_ratio over the wire those requests left to the trace.

#include <QApplication>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "app/resources/ScopeResources.h"
#include "app/scope/GraphDisplay.h"
#include "app/scope/ScopePresetRules.h"
#include "app/scope/ScopeSettingsPage.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/PlotCtrl.h"
#include "tools/drivesim/ScopeTraceRecorder.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int32_t kBaud = 115200;
constexpr UINT kScopeCommand = 32775;
constexpr double kFrameMs = 16.0;
// A status read and a 151-word packet read a pass (the packet layout), the
// packet holding the whole rows of eight one-word channels that fit (144
// words), 10 bits a byte: the words a second the wire carries while
// streaming.
constexpr double kPassBytes = 8 + (8 + 4 + 2) + 8 + (8 + 308 + 2);
constexpr double kWireWordsPerSecond = (151 / 8 * 8) / (kPassBytes * 10.0 / kBaud);
// Eight one-word signals: Iq and Id demand and measured, the phase
// currents, the bus voltage and phase A's voltage.
constexpr std::array<int32_t, 8> kChannels{10, 11, 13, 14, 15, 16, 19, 20};

double Seconds()
{
    if (const char* text = std::getenv("QVX_SCOPE_BENCH_SECONDS"))
        return std::max(5.0, std::atof(text));
    return 300.0;
}

class Rig : public shell_test::ShellTest {
public:
    using ShellTest::clock;
    using ShellTest::faults;
    using ShellTest::SetUp;
    using ShellTest::StartConnectedOnPort;
    using ShellTest::TearDown;
    void TestBody() override {}
};

struct Result {
    std::vector<double> drawMs;
    double rowsPerSecond = 0;
    double wordsPerSecond = 0;
    double otherShare = 0;
    double blockGrowth = 0;
    double pointGrowth = 0;
    bool ok = false;
};

double Growth(double first, double last)
{
    return first == 0 ? last : last / first;
}

enum class Feed { kRoll, kAuto, kUnpaced };

Result Run(Feed feed, double recordRate, double seconds)
{
    Result result;
    Rig rig;
    rig.SetUp();
    kv_scope::TheLastScopeSettings() = kv_scope::LastScopeSettings{};
    kv_scope::TheLastScopeSettings().channels = kChannels;
    kv_scope::TheLastScopeSettings().triggerSource = kChannels[1];
    kv_scope::TheLastScopeSettings().triggerMode =
        feed == Feed::kRoll ? kv_scope::kTriggerRoll : kv_scope::kTriggerAuto;
    kv_scope::TheLastScopeSettings().acquisitionRange = feed == Feed::kRoll ? kv_scope::kRollRange : 0;
    kv_scope::TheLastScopeSettings().timeBase = 0;
    drivesim::SimulatedDrive drive;
    drivesim::ScopeTraceRecorder* recorder = drive.Scope();
    if (recorder == nullptr) {
        rig.TearDown();
        return result;
    }
    std::vector<std::uint16_t> trace;
    for (std::size_t i = 0; i < 8 * 4096; ++i)
        trace.push_back(static_cast<std::uint16_t>(std::lround(2000.0 * std::sin(static_cast<double>(i / 8) / 40.0))));
    recorder->SetRecording(trace);
    if (feed == Feed::kRoll)
        recorder->SetStream([&trace](std::size_t i) { return trace[i % trace.size()]; }, recordRate);
    auto app = rig.StartConnectedOnPort(drive.Sim().StartPty());
    auto finish = [&] {
        rig.faults.clear();
        app->ExitInstance();
        app.reset();
        drive.Sim().Stop();
        rig.TearDown();
    };
    if (!app->IsServerReady()) {
        finish();
        return result;
    }
    if (feed != Feed::kUnpaced)
        drive.Sim().SetPaceBaud(kBaud);
    app->SetProjectActive(1);
    app->Frame()->SetProjectReady(true);
    app->Frame()->SendMessage(WM_COMMAND, kScopeCommand);
    auto* view = dynamic_cast<CGraphDisplay*>(app->FindOpenView("Scope"));
    if (view == nullptr || view->ChannelList().GetItemCount() != 8) {
        std::fprintf(stderr, "the scope did not open on eight channels\n");
        finish();
        return result;
    }
    // The cursors and their measurements.
    CScopeSettingsPage* page = view->SettingsPage();
    page->CheckDlgButton(kv_resources::IDC_SCOPE_TIME_CHECK, BST_CHECKED);
    page->OnTimeMeasureCheck();
    page->GetDlgItemAs<CComboBox>(kv_resources::IDC_SCOPE_MEASURE1)->SetCurSel(1);
    page->OnMeasureChannel1Change();
    page->GetDlgItemAs<CComboBox>(kv_resources::IDC_SCOPE_MEASURE2)->SetCurSel(2);
    page->OnMeasureChannel2Change();
    view->GetParentFrame()->MoveWindow(0, 0, 1000, 800);

    CPlotCtrl& plot = view->Plot().Control();
    auto points = [&] {
        std::size_t total = 0;
        for (int c = 0; c < plot.GetTraceCount(); ++c)
            total += plot.GetSampleCount(c);
        return total;
    };
    std::int64_t rows = 0;
    // Each roll row moves the capture's time axis by one step.
    const double step = 100.0 / std::max(1, kv_scope::TheScopeCaptureState().traceDepth.load());
    const double rollStart = view->Capture().RollPosition();
    const Clock::time_point start = Clock::now();
    const double fifth = seconds / 5.0;
    std::size_t firstBlocks = 0;
    std::size_t lastBlocks = 0;
    std::size_t firstPoints = 0;
    std::size_t lastPoints = 0;
    double lastPump = 0;
    for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds)
            break;
        const std::size_t undrawn = view->Capture().UndrawnBlocks();
        if (undrawn > 0) {
            const Clock::time_point before = Clock::now();
            const int drawn = view->DrawPostedBlock();
            const double painted = plot.RedrawNow();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            if (drawn > 0) {
                rows += drawn;
                result.drawMs.push_back(std::max(ms, painted));
            }
        }
        // The window's own block messages are left waiting (this loop draws
        // the blocks); the rest of the event loop runs every half second.
        if (t - lastPump >= 0.5) {
            QApplication::processEvents();
            lastPump = t;
        }
        const std::size_t held = points();
        if (t < fifth) {
            firstBlocks = std::max(firstBlocks, undrawn);
            firstPoints = std::max(firstPoints, held);
        } else if (t >= seconds - fifth) {
            lastBlocks = std::max(lastBlocks, undrawn);
            lastPoints = std::max(lastPoints, held);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double handed = feed == Feed::kRoll ? std::round((view->Capture().RollPosition() - rollStart) / step)
                                              : static_cast<double>(rows);
    result.rowsPerSecond = handed / elapsed;
    result.wordsPerSecond = handed * static_cast<double>(kChannels.size()) / elapsed;
    // A request and its answer: two 8-byte headers, the data words and
    // their checksum, whichever way the data go.
    double otherBytes = 0;
    for (const drivesim::JournalEntry& entry : drive.Sim().Journal())
        if (entry.firstByte >= start && entry.request.index != drivesim::ScopeTraceRecorder::kTraceIndex)
            otherBytes += 18.0 + 2.0 * entry.request.words;
    result.otherShare = otherBytes * 10.0 / kBaud / elapsed;
    result.blockGrowth = Growth(static_cast<double>(firstBlocks), static_cast<double>(lastBlocks));
    result.pointGrowth = Growth(static_cast<double>(firstPoints), static_cast<double>(lastPoints));
    result.ok = true;
    finish();
    return result;
}

void Print(const char* name, Result& result)
{
    if (!result.ok || result.drawMs.empty()) {
        std::printf("%s: no blocks drawn\n", name);
        return;
    }
    std::sort(result.drawMs.begin(), result.drawMs.end());
    const double p95 = result.drawMs[static_cast<std::size_t>(0.95 * static_cast<double>(result.drawMs.size() - 1))];
    std::printf("%s: blocks %zu redraw_ratio p95 %.3f max %.3f queue_growth blocks %.2f points %.2f rows/s %.0f\n",
                name, result.drawMs.size(), p95 / kFrameMs, result.drawMs.back() / kFrameMs, result.blockGrowth,
                result.pointGrowth, result.rowsPerSecond);
}

}  // namespace

int main(int argc, char** argv)
{
    shell_test::EnsureApplication();
    (void)argc;
    (void)argv;
    const double seconds = Seconds();
    std::printf("wire limit %.0f words/s at %d baud, %.0f s a run\n", kWireWordsPerSecond, kBaud, seconds);
    Result fast = Run(Feed::kRoll, 2.0 * kWireWordsPerSecond, seconds);
    Print("Roll, drive at 2x the wire", fast);
    Result paced = Run(Feed::kRoll, 0.8 * kWireWordsPerSecond, seconds);
    Print("Roll, drive at 0.8x the wire", paced);
    if (fast.ok && paced.ok) {
        const double recordedRows = 0.8 * kWireWordsPerSecond / 8.0;
        std::printf("Roll: wire_ratio %.3f keep_up %.3f other_traffic %.3f, wire_ratio of the wire left to the "
                    "trace %.3f\n",
                    fast.wordsPerSecond / kWireWordsPerSecond, paced.rowsPerSecond / recordedRows, fast.otherShare,
                    fast.wordsPerSecond / (kWireWordsPerSecond * std::max(0.01, 1.0 - fast.otherShare)));
    }
    Result buffers = Run(Feed::kAuto, 0, seconds);
    Print("Auto, paced", buffers);
    Result unpaced = Run(Feed::kUnpaced, 0, seconds);
    Print("Auto, recorded trace without the wire's pace", unpaced);
    return 0;
}
