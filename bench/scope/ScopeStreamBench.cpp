// The oscilloscope's capture engine streaming in Roll mode: the engine with a
// headless host (a drawing thread that takes every posted block) on a
// server object connected over a pty to the simulated drive, paced at
// 115200 baud, at feature level 54. Two channels (a 16-bit and a 32-bit
// signal) and eight 16-bit channels, each with and without an open capture
// file, for QVX_SCOPE_BENCH_SECONDS each (300 unless set). It prints:
//  - wire_ratio: trace words handed to the host per second over the words
//    per second the wire carries in the streaming pattern (one status read
//    and one 151-word packet read a pass, the packet holding the whole rows
//    that fit: 150 words of two channels, 144 of eight; 10 bits a byte),
//    the drive recording twice as fast as that, so that its buffer runs
//    over and the trace is re-armed now and then (the time that costs
//    counts against the figure);
//  - keep_up: rows handed to the host per second over rows the drive
//    records per second, the drive recording at 0.8 of the wire limit;
//  - queue_growth: the largest length in the last fifth of the run over
//    the largest in the first fifth, of the server's trace sample list, of
//    the undrawn plot blocks and of the capture file's row queue;
//  - cpu_us_per_row: the process's processor time per fetched row (the
//    capture, link, simulator and drawing threads together).

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/scope/ScopeCapture.h"
#include "platform/com/ComBSTR.h"
#include "platform/com/ComPtr.h"
#include "server/link/InterfaceSelector.h"
#include "server/session/Pellix.h"
#include "server/session/PellixText.h"
#include "tests/e2e/session/BlockSession.h"
#include "tools/drivesim/ScopeTraceRecorder.h"

namespace {

using namespace sessionrig;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kLevel = 54;
constexpr std::int32_t kBaud = 115200;
// Status read: an 8-byte request, an answer of 8 header, 4 data and 2
// checksum bytes. Sample read: the 154-word packet read (151 samples), an
// 8-byte request and an answer of 8 + 308 + 2 bytes.
constexpr double kPassBytes = 8 + (8 + 4 + 2) + 8 + (8 + 308 + 2);
constexpr int kPacketSamples = 151;

// The trace words a second the wire carries for rows of `width` words: the
// packet carries whole rows only.
double WireWordsPerSecond(int width)
{
    return static_cast<double>(kPacketSamples / width * width) / (kPassBytes * 10.0 / kBaud);
}

double Seconds()
{
    if (const char* text = std::getenv("QVX_SCOPE_BENCH_SECONDS"))
        return std::max(5.0, std::atof(text));
    return 300.0;
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

class Host : public kv_scope::IScopeCaptureHost {
public:
    std::atomic<bool> posted{false};
    int32_t TriggerMode() override { return kv_scope::kTriggerRoll; }
    int32_t AcquisitionRange() override { return kv_scope::kRollRange; }
    void RunStateChanged() override {}
    void PlotBlockPosted() override { posted = true; }
    void CaptureFailed(const std::string& text) override { std::fprintf(stderr, "capture failed: %s\n", text.c_str()); }
    int32_t Slope() override { return 0; }
    int32_t TriggerPosition() override { return 50; }
    kv_scope::ScopePageValues PageValues() override { return {}; }
    void SetPlotChannels(const std::vector<COLORREF>&) override {}
    void ClearPlot() override {}
    void ShowOffline(bool) override {}
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    std::optional<std::string> AskCaptureFile(const std::string&, const std::string&) override { return file; }
    void SetCaptureButtonText(const std::string&) override {}
    std::string CompanyName() override { return "Bench"; }
    CUserUnitsTranslation* UserUnits() override { return nullptr; }
    int32_t StartTimer(int32_t id, int32_t) override { return id; }
    void KillTimer(int32_t) override {}
    std::optional<std::string> file;
};

struct Result {
    double rowsPerSecond = 0;
    double growth = 0;
    double cpuPerRow = 0;
    bool ok = false;
};

// One run: `selectors` with their widths, the drive recording
// `recordRate` words a second.
Result Run(const std::vector<std::pair<LONG, bool>>& selectors, double recordRate, bool withFile, double seconds)
{
    Result result;
    // The drive's oscilloscope alone: the bench plays a recording of its own.
    SessionRig rig(ProfileOfLevel(kLevel), {}, sessionrig::Only(&drivesim::DriveBehaviours::scope));
    drivesim::ScopeTraceRecorder& recorder = *rig.Drive().Scope();
    recorder.SetStream([](std::size_t i) { return static_cast<std::uint16_t>(i * 7); }, recordRate);
    rig.Sim().SetPaceBaud(kBaud);
    CloseLinkPort(&rig.Session().Link());
    CComPtr<IPellix> pellix;
    if (qvx::com::CreateComObject<CPellix>(&pellix) != S_OK)
        return result;
    CComBSTR port;
    port.Attach(NarrowToWide(rig.Port()));
    CComBSTR baud;
    baud.Attach(NarrowToWide(std::to_string(kBaud)));
    PELLIX_INTERFACE_ERRORS error = MAX_INTERFACE_ERROR;
    pellix->SetDriveCommunicationInterface(RS_232, &error);
    pellix->SetComPort(port, &error);
    pellix->SetBaudRate(baud, &error);
    pellix->InitComPort(&error);
    pellix->AttemptToConnect();
    LONG connected = 0;
    pellix->GetConnectionStatus(&connected);
    if (!connected)
        return result;

    ScopeSignalMap signals;
    ScopeChannelList list;
    int32_t id = 1;
    for (const auto& [selector, single] : selectors) {
        ScopeChannel& row = signals[id];
        row.traceSelector = selector;
        row.singleWord = single;
        row.scale.SetUnit("Amps", 1, ' ');
        list.AddChannel(*signals.find(id));
        ++id;
    }
    kv_scope::ScopeCaptureState state;
    Host host;
    const std::string path = (std::filesystem::temp_directory_path() / "scope-stream-bench.csv").string();
    kv_scope::ScopeCapture capture(pellix.p, host, list, signals, state);
    capture.ApplyChannelsToDrive();
    capture.SetCachedLayout(100, static_cast<int32_t>(selectors.size()));
    capture.SetInitialised(true);
    capture.ApplyTriggerMode();
    capture.ResendScopeSettings();

    std::atomic<bool> drawing{true};
    std::atomic<std::int64_t> rows{0};
    std::thread drawer([&] {
        while (drawing) {
            if (host.posted.exchange(false))
                if (auto block = capture.TakePlotBlock())
                    rows += block->rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    capture.StartCapture();
    if (withFile) {
        host.file = path;
        // The column count follows the first plotted layout.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        capture.ToggleDataCapture();
    }
    const std::int64_t rowsBefore = rows;
    const double cpuBefore = ProcessorSeconds();
    const Clock::time_point start = Clock::now();
    const double fifth = seconds / 5.0;
    std::size_t firstLargest = 0;
    std::size_t lastLargest = 0;
    for (;;) {
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (t >= seconds)
            break;
        LONG samples = 0;
        pellix->GetTraceDataSize(&samples);
        const std::size_t length = std::max({static_cast<std::size_t>(std::max<LONG>(samples, 0)),
                                             capture.UndrawnBlocks(), capture.LoggerQueuedRows()});
        if (t < fifth)
            firstLargest = std::max(firstLargest, length);
        else if (t >= seconds - fifth)
            lastLargest = std::max(lastLargest, length);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double handed = static_cast<double>(rows - rowsBefore);
    const double cpu = ProcessorSeconds() - cpuBefore;
    if (withFile)
        capture.ToggleDataCapture();
    capture.StopCapture();
    drawing = false;
    drawer.join();
    std::filesystem::remove(path);
    result.rowsPerSecond = handed / elapsed;
    result.growth = firstLargest == 0 ? (lastLargest == 0 ? 0.0 : static_cast<double>(lastLargest))
                                      : static_cast<double>(lastLargest) / static_cast<double>(firstLargest);
    result.cpuPerRow = handed > 0 ? cpu / handed * 1e6 : 0.0;
    result.ok = true;
    return result;
}

}  // namespace

int main()
{
    const double seconds = Seconds();
    const std::vector<std::pair<LONG, bool>> two = {{3, true}, {1, false}};
    const std::vector<std::pair<LONG, bool>> eight = {{3, true},  {4, true},  {8, true},  {9, true},
                                                      {13, true}, {14, true}, {15, true}, {49, true}};
    for (const auto& [name, selectors, width] :
         {std::tuple{"two channels", two, 3}, std::tuple{"eight channels", eight, 8}}) {
        const double wire = WireWordsPerSecond(width);
        std::printf("%s: wire limit %.0f words/s at %d baud\n", name, wire, kBaud);
        for (const bool withFile : {false, true}) {
            const Result fast = Run(selectors, 2.0 * wire, withFile, seconds);
            const Result paced = Run(selectors, 0.8 * wire, withFile, seconds);
            if (!fast.ok || !paced.ok) {
                std::printf("%s%s: no drive\n", name, withFile ? ", capture file" : "");
                continue;
            }
            const double recordedRows = 0.8 * wire / width;
            std::printf("%s%s: wire_ratio %.3f keep_up %.3f queue_growth %.2f/%.2f cpu_us_per_row %.1f/%.1f\n", name,
                        withFile ? ", capture file" : "", fast.rowsPerSecond * width / wire,
                        paced.rowsPerSecond / recordedRows, fast.growth, paced.growth, fast.cpuPerRow, paced.cpuPerRow);
        }
    }
    return 0;
}
