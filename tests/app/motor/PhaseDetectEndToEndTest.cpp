// The Phase Detect page in the program on the real drive-access server,
// connected over a pty to the simulated drive with its own procedures: the
// page's command opens it, its button starts the drive's phase detection,
// and a run the drive ends with a fault is ended by the page's next timer
// tick; closing the page while the drive runs the routine ends it.

#include <QTest>

#include <chrono>
#include <functional>
#include <thread>

#include "ShellFixture.h"
#include "app/motor/PhaseDetectionView.h"
#include "app/resources/PhaseDetectResources.h"
#include "app/shell/MainFrame.h"
#include "platform/ui/Document.h"
#include "tools/drivesim/DriveProcedures.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kPhaseDetectCommand = 1645;

// Writes of Drive_Control (serial index 0x01) whose phase detection request
// (bit 2) is clear: the program ending the routine.
int EndRequests(const drivesim::DriveSimulator& sim)
{
    int count = 0;
    for (const drivesim::JournalEntry& entry : sim.Journal()) {
        const drivesim::Request& r = entry.request;
        if (r.operation == 2 && r.index == 0x01 && !r.data.empty() && (r.data[0] & 4) == 0)
            ++count;
    }
    return count;
}

class PhaseDetectEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    std::unique_ptr<TestApp> StartConnected()
    {
        auto app = StartConnectedOnPort(sim.StartPty());
        if (!app->IsServerReady())
            return app;
        app->SetProjectActive(1);
        app->SetAccessLevel(0);
        return app;
    }
    CPhaseDetectionView* OpenByCommand(TestApp& app)
    {
        app.Frame()->SendMessage(WM_COMMAND, kPhaseDetectCommand, 0);
        PumpEvents();
        return dynamic_cast<CPhaseDetectionView*>(app.FindOpenView("Phase Detect"));
    }
    // Ticks of the page's timer until `done` holds; the server reads the
    // drive on its own thread meanwhile.
    bool TickUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            clock->Advance(CPhaseDetectionView::kTimerPeriod);
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    drivesim::SimulatedDrive drive{drivesim::DriveSetup{}};
    drivesim::DriveSimulator& sim = drive.Sim();
};

TEST_F(PhaseDetectEndToEndTest, TheButtonRunsTheDrivesRoutineAndTheTimerEndsAFaultedRun)
{
    drivesim::DriveProcedures* procedures = drive.Procedures();
    ASSERT_NE(procedures, nullptr);
    // A long run that ends in a fault (events 53 and 54).
    procedures->SetPhaseDetectReads(3);
    procedures->SetPhaseDetectFails(true);
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());

    CPhaseDetectionView* view = OpenByCommand(*app);
    ASSERT_NE(view, nullptr) << "the command opens the page, not a placeholder";
    EXPECT_TRUE(view->IsTimerRunning());

    sim.ClearJournal();
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PD_START, BN_CLICKED), 0);
    PumpEvents();
    EXPECT_EQ(procedures->PhaseDetectRuns(), 1);
    EXPECT_TRUE(procedures->PhaseDetectRunning());
    EXPECT_EQ(view->GetDlgItemText(IDC_PD_START), "End Phase Detect");

    // The drive ends the run with its fault; the page's tick ends the
    // routine (its request goes back to 0) and shows the start again.
    EXPECT_EQ(EndRequests(sim), 0);
    EXPECT_TRUE(TickUntil([&] { return EndRequests(sim) > 0; }));
    EXPECT_TRUE(TickUntil([&] { return view->GetDlgItemText(IDC_PD_START) == "Phase Detect"; }));
    EXPECT_FALSE(procedures->PhaseDetectRunning());
    EXPECT_EQ(procedures->PhaseDetectRuns(), 1);
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    app->ExitInstance();
}

TEST_F(PhaseDetectEndToEndTest, ClosingThePageEndsARunningRoutine)
{
    drivesim::DriveProcedures* procedures = drive.Procedures();
    ASSERT_NE(procedures, nullptr);
    procedures->SetPhaseDetectReads(1000);
    auto app = StartConnected();
    ASSERT_TRUE(app->IsServerReady());
    CPhaseDetectionView* view = OpenByCommand(*app);
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PD_START, BN_CLICKED), 0);
    PumpEvents();
    ASSERT_TRUE(procedures->PhaseDetectRunning());
    sim.ClearJournal();
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    EXPECT_FALSE(procedures->PhaseDetectRunning()) << "the routine never outlives the page";
    EXPECT_EQ(EndRequests(sim), 1);
    EXPECT_EQ(app->FindOpenView("Phase Detect"), nullptr);
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
