// The auto-commutation progress dialog as a table of ticks of its timer on a
// clock moved by hand: where it stays open, which result ends it, and the
// connection test that a disabled window skips.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "app/motor/AutoCommProgressDialog.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/TimerService.h"

namespace {

using qvx_motor::CAutoCommProgressDialog;

// Steps the progress dialog's timer through a hand-driven clock and checks what each tick does to
// the bar, the timer and the modal result. The modal driver set on CDialog runs inside DoModal, so
// the checks and the clock steps happen while the dialog is up. The table test feeds the dialog
// plain callbacks. The second test puts a real CAutoCommutation run behind it on a scripted
// server. The timer service and the modal driver are shared state: each is installed before the
// dialog runs and put back after it.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_app_motor_autocomm_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// One row: three inputs the callbacks and the window take, then the expected outcome of a single
// tick. Result 3 is the one that comes with a call of the prompt callback.
struct Tick {
    const char* name;
    double progress;
    bool connected;
    bool disabled;  // the window disabled while it ticks
    int result;     // -1: still open after the tick
    // The progress with its fraction cut and held at 100: 45.7 shows 45, 199.9 shows 100.
    int bar;
};

TEST(AutoCommProgressDialog, TicksOfItsTimer)
{
    EnsureApplication();
    const Tick ticks[] = {
        {"collecting", 45.7, true, false, -1, 45},
        {"just below the end", 199.9, true, false, -1, 100},
        {"finished", 200.0, true, false, IDOK, 100},
        {"stopped without results", 222.0, true, false, IDCANCEL, 100},
        {"beyond finished", 250.0, true, false, IDOK, 100},
        {"the drive lost at the end: the later end wins", 200.0, false, false, 3, 100},
        {"the drive lost while collecting", 10.0, false, false, 3, 10},
        {"disabled: no connection test", 10.0, false, true, -1, 10},
    };
    for (const Tick& t : ticks) {
        // A fresh clock per row, so the 499 + 1 ms below count from this dialog's own start.
        auto timers = std::make_shared<ManualTimerService>();
        const std::shared_ptr<ITimerService> previous = SetTimerService(timers);
        int prompts = 0;
        CAutoCommProgressDialog dialog([&] { return t.progress; }, [&] { return t.connected; }, [&] { ++prompts; });
        bool open = false;
        int bar = -1;
        UINT interval = 0;
        // Must be set before DoModal, which calls it with the dialog whose timer is already
        // running.
        CDialog::SetModalDriver([&](CDialog& shown) {
            interval = timers->Interval(shown.GetSafeHwnd(), CAutoCommProgressDialog::kTimerId);
            if (t.disabled)
                shown.EnableWindow(FALSE);
            // One millisecond short of the 500 ms interval: a bar still at 0 shows that opening
            // the dialog does not poll the progress.
            timers->Advance(499);
            EXPECT_EQ(dialog.m_progress.GetPos(), 0) << t.name;  // no tick yet
            timers->Advance(1);
            bar = dialog.m_progress.GetPos();
            // A stopped timer means the tick itself ended the dialog. EndDialog is called just for
            // the open rows, so the other rows deliver the tick's own result.
            open = timers->IsRunning(shown.GetSafeHwnd(), CAutoCommProgressDialog::kTimerId);
            if (open)
                shown.EndDialog(IDCANCEL);  // the user's Cancel
        });
        const INT_PTR result = dialog.DoModal();
        CDialog::SetModalDriver({});
        SetTimerService(previous);
        EXPECT_EQ(interval, 500u) << t.name;
        EXPECT_EQ(open, t.result == -1) << t.name;
        // Open rows also return IDCANCEL, from the driver, so the check of `open` is what tells
        // them from the stopped run.
        EXPECT_EQ(result, t.result == -1 ? IDCANCEL : t.result) << t.name;
        EXPECT_EQ(bar, t.bar) << t.name;
        EXPECT_EQ(prompts, t.result == 3 ? 1 : 0) << t.name;
    }
}

}  // namespace

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "tools/drivesim/MotorModel.h"

namespace {

using namespace qvx_motor;

// A run behind the dialog on the fake server: its timer ticks until the
// worker finishes, or the user cancels at once.
TEST(AutoCommProgressDialog, ARunBehindTheDialog)
{
    EnsureApplication();
    for (int cancel : {0, 1}) {
        CComPtr<IPellix> pellix;
        ASSERT_TRUE(SUCCEEDED(qvx::com::CreateComObject<FakePellix>(&pellix)));
        auto* fake = static_cast<FakePellix*>(pellix.p);
        fake->SetAnswer("GetParameterValueFloat", 0x1E000F, {.real = 8.0});
        fake->SetAnswer("GetBaudRate", {.text = u"115200"});
        fake->SetAnswer("GetParameterValueDouble", 0x190023, {.real = 20.0});
        fake->SetAnswer("GetParameterValueInt", 0x40001, {.value = 1000000});
        drivesim::MotorModel::Config c;
        c.hallPhase = 31.0;
        c.indexAngles = {41.0 / 4.0};
        drivesim::MotorModel motor(c);
        const std::vector<double> trace =
            drivesim::TraceValues(drivesim::RunSweep(motor, {0.0, 2.0, 3240, 6480}), drivesim::MotorTraceLayout::Full);
        // Four channels per sample, so size / 4 is the sample count and the answer is 12 times
        // that: 400 values are 100 samples, answered as 1200.
        fake->SetAnswer("GetTraceDataSize", {.result = static_cast<std::int64_t>(trace.size() / 4 * 12)});
        std::vector<std::uint8_t> bytes(trace.size() * sizeof(double));
        std::memcpy(bytes.data(), trace.data(), bytes.size());
        fake->SetAnswer("GetTraceData", {.bytes = bytes});
        fake->SetTraceChannels(4);

        VirtualDriveClock clock;
        // The context holds raw pointers to the server and the clock, so both have to outlive the
        // run.
        AutoCommWorkerContext context;
        context.pellix = pellix.p;
        context.clock = &clock;
        context.rotationStep = 0.05;
        context.logFolder = ::testing::TempDir();
        AutoCommutationData record = AutoCommutationViewDefaults();

        auto timers = std::make_shared<ManualTimerService>();
        const std::shared_ptr<ITimerService> previous = SetTimerService(timers);
        CDialog::SetModalDriver([&](CDialog& shown) {
            if (cancel == 1) {
                shown.EndDialog(IDCANCEL);
                return;
            }
            // The bound keeps a worker that never finishes from hanging the test. The clock jumps
            // 500 ms per pass, while the 1 ms sleep gives the worker thread real time to move on.
            for (int i = 0; i < 20000 && timers->IsRunning(shown.GetSafeHwnd(), CAutoCommProgressDialog::kTimerId);
                 ++i) {
                timers->Advance(500);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        CAutoCommutation run;
        const int result = RunWithProgressDialog(
            run, context, &record, [] { return true; }, [] {});
        CDialog::SetModalDriver({});
        SetTimerService(previous);
        if (cancel == 0) {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(record.checkFlags, 0xFFFF);
            EXPECT_NEAR(record.countsPerCycle, 4000, 1);
        } else {
            EXPECT_EQ(result, IDCANCEL);
            // A cancelled run leaves the caller's record byte for byte as it was passed in.
            EXPECT_EQ(ToBytes(record), ToBytes(AutoCommutationViewDefaults()));
            const std::vector<std::string> w = fake->CallTexts({"WriteParameterToDrive"});
            // An assertion, since back() on an empty list is undefined.
            ASSERT_FALSE(w.empty());
            EXPECT_EQ(w.back(), PellixCall("WriteParameterToDrive", LONG(0x402E0000)));
        }
    }
}

}  // namespace
