// The "Wiring Check" dialog on a timer moved by hand: it stays open while
// the check runs, ends with 0 at the first tick after the run flag is set,
// and with IDCANCEL on Cancel.

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "app/config/WiringCheckDialog.h"
#include "app/resources/WiringCheckResources.h"
#include "platform/ui/ManualTimerService.h"
#include "platform/ui/TimerService.h"

namespace {

using qvx_config::CWiringCheckDialog;

// Runs the dialog modally against a timer service moved by hand, once for each way it can end. The
// modal driver acts as the user while DoModal runs: it advances time, raises the flag or cancels.
// The timer service is installed before the dialog is built and the previous one restored after
// each row.
void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "test_app_config_wiringcheck_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

TEST(WiringCheckDialog, EndsWithTheRunFlagOrOnCancel)
{
    EnsureApplication();
    const DlgTemplate& t = kv_resources::WiringCheckTemplate();
    EXPECT_EQ(t.id, 378u);
    EXPECT_STREQ(t.caption, "Wiring Check");
    EXPECT_EQ(t.cx, 186);
    EXPECT_EQ(t.cy, 86);

    struct Row {
        const char* name;
        bool flagAfterFirstTick;
        int result;
    };
    const Row rows[] = {{"finished", true, 0}, {"cancelled", false, IDCANCEL}};
    for (const Row& row : rows) {
        auto timers = std::make_shared<ManualTimerService>();
        const std::shared_ptr<ITimerService> previous = SetTimerService(timers);
        qvx_drive::AutoCommStopToken flag;
        CWiringCheckDialog dialog(flag);
        UINT interval = 0;
        bool openAfterFirstTick = false;
        CDialog::SetModalDriver([&](CDialog& shown) {
            interval = timers->Interval(shown.GetSafeHwnd(), CWiringCheckDialog::kTimerId);
            timers->Advance(5000);
            openAfterFirstTick = timers->IsRunning(shown.GetSafeHwnd(), CWiringCheckDialog::kTimerId);
            if (row.flagAfterFirstTick) {
                flag.Stop();
                // The flag is raised at 5000 ms, yet the dialog must still run at 9999 and end at
                // 10000: the flag is looked at on a tick, not when it is set.
                timers->Advance(4999);
                EXPECT_TRUE(timers->IsRunning(shown.GetSafeHwnd(), CWiringCheckDialog::kTimerId)) << row.name;
                timers->Advance(1);
            } else {
                shown.EndDialog(IDCANCEL);  // the user's Cancel
            }
        });
        const INT_PTR result = dialog.DoModal();
        // The driver captures this row's locals by reference, so it is removed before they go out
        // of scope.
        CDialog::SetModalDriver({});
        SetTimerService(previous);
        EXPECT_EQ(interval, 5000u) << row.name;
        EXPECT_TRUE(openAfterFirstTick) << row.name;
        EXPECT_EQ(result, row.result) << row.name;
    }
}

}  // namespace
