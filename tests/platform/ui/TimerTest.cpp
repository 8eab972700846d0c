/*
 * Runs window timers and windowless timers on a clock that moves only when a test advances it, so
 * each due time is exact. Ticks reach the dialog's OnTimer or the free procedure, which log them,
 * and the tests compare those logs with computed times. Base set-up must come first, because it
 * installs the clock.
 */
#include <stdexcept>

#include "TestDialogs.h"
#include "UiTestSupport.h"
#include "platform/ui/TimerService.h"

namespace {

class CTimerDialog : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    CTimerDialog() : CDialog(502) {}
    std::vector<std::pair<UINT_PTR, DWORD>> fired;
    bool failStatus = false;

protected:
    void OnTimer(UINT_PTR id)
    {
        fired.emplace_back(id, GetTimerService().GetTickCount());
        // The tick is logged before the throw, so failing ticks still count in fired.
        if (id == 180 && failStatus)
            throw std::runtime_error("drive status not available");
    }
};

BEGIN_MESSAGE_MAP(CTimerDialog, CDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

std::vector<DWORD> g_oneShots;

void OneShotProc(HWND, UINT, UINT_PTR id, DWORD time)
{
    g_oneShots.push_back(time);
    // A timer repeats until killed, so the procedure ends its own with the id it was given.
    KillTimer(nullptr, id);
}

class TimerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        RegisterTestTemplates();
        // The list is global and would otherwise carry times from one test into the next.
        g_oneShots.clear();
    }
};

}  // namespace

TEST_F(TimerTest, WindowTimersFireOnTheTestClock)
{
    CTimerDialog dlg;
    ASSERT_TRUE(dlg.Create(502));
    EXPECT_EQ(dlg.SetTimer(170, 5000), 170u);
    EXPECT_EQ(dlg.SetTimer(180, 400), 180u);
    clock->Advance(1000);
    // By 1000 timer 180 was due at 400 and 800, while 170 first comes due at 5000.
    EXPECT_EQ(dlg.fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{180, 400}, {180, 800}}));
    // Setting a running timer again restarts it with the new period.
    dlg.SetTimer(170, 2600);
    dlg.KillTimer(180);
    dlg.fired.clear();
    clock->Advance(6000);
    // Restarted at 1000 with period 2600, timer 170 is due at 3600 and 6200; the next, 8800, lies
    // beyond 7000.
    EXPECT_EQ(dlg.fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{170, 3600}, {170, 6200}}));
    EXPECT_FALSE(clock->IsRunning(dlg.m_hWnd, 180));

    // A destroyed window's timers stop with it.
    const HWND hwnd = dlg.m_hWnd;
    dlg.DestroyWindow();
    EXPECT_FALSE(clock->IsRunning(hwnd, 170));
    EXPECT_EQ(clock->Count(), 0u);
}

TEST_F(TimerTest, AFailingTimerHandlerIsReportedAndTheTimerKeepsRunning)
{
    CTimerDialog dlg;
    ASSERT_TRUE(dlg.Create(502));
    dlg.failStatus = true;
    dlg.SetTimer(180, 400);
    clock->Advance(1200);
    EXPECT_EQ(dlg.fired.size(), 3u);
    // 1200 / 400 gives three ticks, and each throw becomes one entry in the fixture's faults.
    EXPECT_EQ(faults.size(), 3u);
    EXPECT_TRUE(clock->IsRunning(dlg.m_hWnd, 180));
    dlg.DestroyWindow();
}

TEST_F(TimerTest, WindowlessOneShotTimersRunTheirProcedureOnce)
{
    const UINT_PTR first = SetTimer(nullptr, 0, 50, &OneShotProc);
    const UINT_PTR second = SetTimer(nullptr, 0, 1000, &OneShotProc);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u) << "a windowless timer needs a procedure";
    clock->Advance(5000);
    EXPECT_EQ(g_oneShots, (std::vector<DWORD>{50, 1000}));
    EXPECT_EQ(clock->Count(), 0u);
}
