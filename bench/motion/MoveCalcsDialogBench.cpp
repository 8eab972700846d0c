// The move calculation pane as the user edits: a registration index and a
// jog with two speeds, each edit recalculated and replotted offscreen. The
// counter "frame" is the time per edit (change, calculation, plot and its
// redraw) as a ratio to one frame of the user interface (16 ms), and
// "frame_worst" the slowest edit's; both must stay below 0.5. The window's
// first showing, before any edit, is "first_show".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <memory>

#include "app/model/motion/ICalculatorUnits.h"
#include "app/model/motion/Jog.h"
#include "app/model/motion/RegistrationIndex.h"
#include "app/motion/MoveCalcsDlg.h"
#include "app/motion/MoveEditorContext.h"
#include "app/motion/MoveEditors.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTable.h"

namespace {

constexpr double kFrameSeconds = 0.016;
constexpr UINT kHostTemplate = 9500;
constexpr DlgTemplate kHost{kHostTemplate, "Host", 0, 0, 480, 170, WS_POPUP | WS_CAPTION, "MS Shell Dlg", 8, {}};

class PlainUnits : public kv_ii::ICalculatorUnits {
public:
    double ConvertPosition(double value, bool) override { return value; }
    double ToDrivePosition(double value) override { return value; }
    double PositionRateToVelocity(double value) override { return value; }
};

// Scale quantities of a drive at 8 kHz; no cache to mark.
class BenchContext : public kv_ii::IMoveEditorContext {
public:
    double GetPositionFactor() override { return 1.0; }
    double GetSourceScale() override { return 1.0; }
    double GetUpdateRate() override { return 4000.0; }
    double GetVelocityFactor() override { return 1.0; }
    void EnsureUpdateRate() override {}
    qvx_drive::MotionCache* GetMotionCache() override { return nullptr; }
    qvx_sam::StorageAreaImage* GetStorageAreaImage() override { return nullptr; }
    bool LoadStorageArea() override { return false; }
};

void BM_MoveCalcsDialogEdits(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_motion_dialog";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    CResourceTable::Instance().AddDialog(kHost);
    CDialog host(kHostTemplate);
    host.Create(kHostTemplate);
    host.ShowWindow(SW_SHOW);
    PlainUnits units;
    BenchContext context;
    auto dialog = std::make_unique<CMoveCalcsDlg>(&host, &units, &context);
    dialog->CreatePane(&host);
    dialog->ShowWindow(SW_SHOW);

    qvx_drive::RegistrationIndex registration(1);
    registration.SetVelocity(1000.0);
    registration.SetAcceleration(10000.0);
    registration.SetDeceleration(10000.0);
    registration.SetSearchDistance(5000.0);
    registration.SetCaptureInput(1);
    registration.SetOffset(800.0);
    registration.SetWindowStatus(0);
    registration.SetWindowEnd(4000.0);
    registration.SetWindowStart(500.0);
    registration.SetDisplayValue(2000.0);
    qvx_drive::Jog jog(0);
    jog.SetVelocity(1000.0);
    jog.SetAcceleration(10000.0);
    jog.SetDeceleration(5000.0);
    jog.SetSpeedCount(2);
    jog.SetSpeed(0, 400.0);
    jog.SetSpeed(1, 1000.0);
    kv_ii::RegistrationIndexEditor registrationEditor(&registration, &context);
    kv_ii::JogEditor jogEditor(&jog, &context);
    // The window's first showing (every control painted once, the fonts
    // loaded) happens when it opens, before the user edits anything: it is
    // timed on its own, not as an edit.
    const auto shown = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    const double firstShow = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();

    double total = 0.0;
    double worst = 0.0;
    long edits = 0;
    for (auto _ : state) {
        for (int step = 0; step < 8; ++step) {
            const auto start = std::chrono::steady_clock::now();
            if (step % 2 == 0) {
                registrationEditor.ChangeDouble(kv_ii::kFieldVelocity, 800.0 + 50.0 * step);
                dialog->Update(nullptr, &registration);
            } else {
                jogEditor.ChangeDouble(kv_ii::kFieldJogSpeed0 + 1, 600.0 + 50.0 * step);
                dialog->Update(nullptr, &jog);
            }
            QCoreApplication::processEvents();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            worst = std::max(worst, seconds);
            ++edits;
        }
    }
    state.counters["edits"] = static_cast<double>(edits);
    state.counters["frame"] = edits > 0 ? total / edits / kFrameSeconds : 0.0;
    state.counters["frame_worst"] = worst / kFrameSeconds;
    state.counters["first_show"] = firstShow / kFrameSeconds;
    dialog->DestroyWindow();
    dialog.reset();
    host.DestroyWindow();
}
BENCHMARK(BM_MoveCalcsDialogEdits)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
