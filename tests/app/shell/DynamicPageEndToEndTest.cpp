// The Motion Panel's Dynamic page through the program and the real server to
// the drive simulator: the speed and ramps typed in stay when the index type
// changes; only the target of the old type starts afresh.

#include <QTest>
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "app/model/motion/AbsoluteIndex.h"
#include "app/model/motion/RelativeIndex.h"
#include "app/motion/DynMoveEditPane.h"
#include "app/motion/DynOpExecPane.h"
#include "app/motion/MotionPanel.h"
#include "app/resources/MotionPanelResources.h"
#include "app/resources/MotionResources.h"
#include "platform/ui/ComboBox.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

// Drives the page as a user would, by focus, keystrokes and a choice in the type list, with the
// simulator at the other end of the port. The tests then compare the texts shown with the index
// object behind the pane.
class DynamicPageEndToEndTest : public ShellTest {
protected:
    // The simulator must have its port before the program can connect to it. The events are pumped
    // after opening the panel and after choosing the page, before the windows they create are
    // looked up.
    void SetUp() override
    {
        ShellTest::SetUp();
        app = StartConnectedOnPort(drive.Sim().StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        frame = app->Frame();
        ASSERT_NE(frame, nullptr);
        frame->ToggleMotionPanel();
        PumpEvents();
        panel = frame->GetMotionPanel();
        ASSERT_NE(panel, nullptr);
        panel->SetActivePage(CMotionPanel::kDynamicPage);
        PumpEvents();
        pane = panel->GetDynamicPane();
        ASSERT_NE(pane, nullptr);
        display = pane->GetDisplayPane();
        ASSERT_NE(display, nullptr);
    }
    // The program exits while the simulator still answers, and only then does the simulator stop.
    // The application is null if SetUp failed early.
    void TearDown() override
    {
        if (app) {
            app->ExitInstance();
            app.reset();
        }
        drive.Sim().Stop();
        ShellTest::TearDown();
    }
    // The user's text in a motion field, left with Tab (the field applies
    // it as it loses the focus).
    void Type(int id, const std::string& text)
    {
        // The assertions here leave only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        CWnd* edit = display->GetDlgItem(id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_TRUE(edit->IsWindowEnabled()) << id;
        edit->SetFocus();
        PumpEvents();
        ASSERT_EQ(CWnd::GetFocus(), edit) << id;
        // Emptied first because the keystrokes would otherwise be added to the text already there.
        edit->SetWindowText("");
        QTest::keyClicks(edit->GetWidget(), QString::fromStdString(text));
        display->SetFocus();
        PumpEvents();
    }
    void ChooseType(int item)
    {
        auto* combo = pane->GetDlgItemAs<CComboBox>(IDC_DX_TYPE);
        // Setting the selection in code sends no CBN_SELCHANGE, so the message a user's choice
        // would cause is sent by hand.
        combo->SetCurSel(item);
        pane->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DX_TYPE, CBN_SELCHANGE), 0);
        PumpEvents();
    }
    std::string Shown(int id) { return display->GetDlgItemText(id); }

    // Declared before the application, so it is destroyed after it.
    drivesim::SimulatedDrive drive;
    std::unique_ptr<TestApp> app;
    // These four pointers are borrowed from the running program and are of no use once it has
    // exited.
    TestMainFrame* frame = nullptr;
    CMotionPanel* panel = nullptr;
    CDynOpExecPane* pane = nullptr;
    CDynMoveEditPane* display = nullptr;
};

TEST_F(DynamicPageEndToEndTest, AnotherTypeKeepsTheSpeedAndRampsTypedIn)
{
    ASSERT_TRUE(pane->GetDlgItem(IDC_DX_TYPE)->IsWindowEnabled()) << "connected, with exclusive access";
    // The page opens on an absolute index, which is item 0 of the type list.
    ASSERT_NE(dynamic_cast<qvx_drive::AbsoluteIndex*>(pane->GetIndex()), nullptr);
    ASSERT_NO_FATAL_FAILURE(Type(IDC_DM_POSITION, "3000"));
    ASSERT_NO_FATAL_FAILURE(Type(IDC_DM_VELOCITY, "1000"));
    ASSERT_NO_FATAL_FAILURE(Type(IDC_DM_ACCEL, "10000"));
    ASSERT_NO_FATAL_FAILURE(Type(IDC_DM_DECEL, "20000"));
    ASSERT_TRUE(pane->GetIndex()->IsValid());

    struct Step {
        int item;
        const char* target;  // the new type's own field, which starts afresh
    };
    // Goes to the relative type and back again, so the 3000 typed as the first position must not
    // return on the second step.
    for (const Step& step : {Step{1, "Distance"}, Step{0, "Position"}}) {
        SCOPED_TRACE(step.target);
        ChooseType(step.item);
        // Fetched again after each change of type, because the index is then of another class.
        qvx_drive::Index* index = pane->GetIndex();
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(static_cast<int>(index->GetIndexType()), step.item);
        EXPECT_EQ(Shown(IDC_DM_VELOCITY), "1000");
        EXPECT_EQ(Shown(IDC_DM_ACCEL), "10000");
        EXPECT_EQ(Shown(IDC_DM_DECEL), "20000");
        EXPECT_TRUE(display->GetDlgItem(IDC_DM_ACCEL)->IsWindowEnabled());
        EXPECT_NEAR(index->GetVelocity(), 1000.0, 0.1);
        EXPECT_NEAR(index->GetAcceleration(), 10000.0, 0.1);
        EXPECT_NEAR(index->GetDeceleration(), 20000.0, 0.1);
        // A distance of 0 leaves the relative index invalid; typing 500 makes it valid while the
        // speed and ramps stay as typed.
        if (step.item == 1) {
            EXPECT_EQ(Shown(IDC_DM_DISTANCE), "0") << "no distance yet";
            EXPECT_FALSE(index->IsValid());
            ASSERT_NO_FATAL_FAILURE(Type(IDC_DM_DISTANCE, "500"));
            EXPECT_TRUE(pane->GetIndex()->IsValid());
        } else {
            auto* absolute = dynamic_cast<qvx_drive::AbsoluteIndex*>(index);
            ASSERT_NE(absolute, nullptr);
            EXPECT_EQ(absolute->GetPosition(), 0.0) << "the target of the old type is not carried";
        }
    }
    // The streamed message is evaluated only when the check fails, and then the list is not empty,
    // so front() has an element.
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
}

}  // namespace
}  // namespace shell_test
