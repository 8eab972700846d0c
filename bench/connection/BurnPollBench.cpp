// One poll of the firmware download dialog (its timer 20: the engine's
// progress, the connection, the bar and the status box) while the real
// server burns a MAIN segment into the simulated drive over a pty. The time
// of a poll is reported beside a 16 ms frame of the user interface.

// The server's headers come before Qt's (a block has a member named "slots").
#include "AdapterRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/connection/BurnFirmware.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedFileDialog.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "platform/ui/TreeListCtrl.h"
#include "tests/server/firmware/KffWriter.h"
#include "tools/drivesim/BootLoader.h"

namespace {

constexpr double kFrameMilliseconds = 16.0;
double worstPoll = 0;

void BM_BurnPoll(benchmark::State& state)
{
    // The drive's storage and boot loader: the program burns firmware.
    adapterrig::AdapterRig rig(512, 54,
                               storagerig::WithStorage(sessionrig::Only(&drivesim::DriveBehaviours::bootLoader)));
    if (!rig.Connect()) {
        state.SkipWithError("no connection to the simulated drive");
        return;
    }
    drivesim::BootLoader& boot = *rig.Drive().Boot();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kv-burn-poll-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    KffSegment segment;
    segment.beginLine = "[MAIN SEGMENT BEGIN]";
    // Enough chunks for the burn to outlast the measured polls.
    segment.image = std::string(72 * 400, '\x5A');
    const std::string path = CKffWriter::Write((folder / "main.dff").string(), CKffWriter::Segment(segment));

    auto timers = std::make_shared<ManualTimerService>();
    auto previousTimers = SetTimerService(timers);
    auto files = std::make_shared<ScriptedFileDialog>();
    SetFileDialogService(files);

    BurnFirmwareServices services;
    services.pellix = [&] { return rig.pellix; };
    services.clock = &rig.clock;
    services.startDirectory = folder.string();
    CBurnFirmware dialog(services);
    CDialog::SetModalDriver([&](CDialog& shown) {
        auto& d = static_cast<CBurnFirmware&>(shown);
        files->Answer(path);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_BROWSE_FILE, BN_CLICKED), 0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kv_resources::IDC_FIRMWARE_DOWNLOAD, BN_CLICKED), 0);
        for (auto _ : state) {
            const UINT period = timers->Interval(d.GetSafeHwnd(), 20);
            if (period == 0) {
                state.SkipWithError("the burn ended before the polls were measured");
                break;
            }
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::milliseconds(period));
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            timers->Advance(period);
            const double took =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worstPoll = std::max(worstPoll, took);
        }
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    CDialog::SetModalDriver({});
    SetFileDialogService(nullptr);
    SetTimerService(previousTimers);
    state.counters["frame_ms"] = kFrameMilliseconds;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_BurnPoll)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv_resources::RegisterFirmwareResources();
    SetMessageBoxService(std::make_shared<ScriptedMessageBox>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("slowest poll %.2f ms beside a frame of %.0f ms\n", worstPoll, kFrameMilliseconds);
    SetMessageBoxService(nullptr);
    benchmark::Shutdown();
    return 0;
}
