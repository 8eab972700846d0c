// The indexes view through the whole program and the real server to the
// drive simulator over a pty, with storage areas large enough for a
// program: an index edited in the view's index pane and applied is in the
// drive's motion-engine area with its name in the user memory, and the view
// shows it again from the drive after it was closed; an incomplete index is
// never written; a jog speed applied from the jog view is the drive's after a
// reconnection.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/model/motion/Index.h"
#include "app/model/motion/MotionCache.h"
#include "app/model/motion/Sequence.h"
#include "app/motion/IndexEditDlg.h"
#include "app/motion/JogEditPane.h"
#include "app/motion/MoveConfigView.h"
#include "app/motion/MoveEditors.h"
#include "app/resources/MotionViewResources.h"
#include "app/shell/AppSystemBrowserSource.h"
#include "platform/ui/FrameWnd.h"
#include "tools/drivesim/DriveProfile.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/DriveStorage.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

constexpr UINT kIndexesView = 669;
constexpr UINT kJogView = 667;

drivesim::DriveSetup SetupWithStorage()
{
    drivesim::DriveSetup setup;
    setup.profile.fileStorageAreaSize = 8192;
    setup.profile.motionEngineStorageAreaSize = 8192;
    return setup;
}

bool Contains(const std::vector<std::uint8_t>& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class MotionViewsEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        if (app) {
            pellix.Release();
            app->ExitInstance();
            app.reset();
        }
        sim.Stop();
        ShellTest::TearDown();
    }
    void Connect()
    {
        app = StartConnectedOnPort(sim.StartPty());
        ASSERT_TRUE(app->IsServerReady());
        app->SetAccessLevel(0);
        app->GetPellix(pellix);
        ASSERT_TRUE(pellix);
        LONG read = 0;
        ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
        ASSERT_EQ(read, 1);
        // The control board's storage sizes and the firmware's release come
        // from the project read before anything asks for the program.
        app->GetTransferManager()->ReadTransfer(8, 0);
        app->GetTransferManager()->ReadTransfer(9, 0);
        app->SetProjectActive(1);
    }
    CIndexOnlyConfigView* OpenIndexes()
    {
        auto* view = dynamic_cast<CIndexOnlyConfigView*>(app->OpenView(kIndexesView));
        PumpEvents();
        return view;
    }
    static void CloseView(CView* view)
    {
        view->GetParentFrame()->SendMessage(WM_CLOSE, 0, 0);
        PumpEvents();
    }

    drivesim::SimulatedDrive drive{SetupWithStorage()};
    drivesim::DriveSimulator& sim = drive.Sim();
    std::unique_ptr<TestApp> app;
    CComPtr<IPellix> pellix;
};

TEST_F(MotionViewsEndToEndTest, AnIndexAppliedFromTheIndexesViewIsInTheDriveAndComesBackFromIt)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NE(drive.Storage(), nullptr);
    const std::vector<std::uint8_t> before = drive.Storage()->MotionEngineArea();

    CAppSystemBrowserSource names(*app);
    ASSERT_EQ(names.IndexName(2), "");
    CIndexOnlyConfigView* view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectIndex(2);
    ASSERT_EQ(dialog->GetSelectedSlot(), 2);
    kv_ii::MoveEditor* editor = dialog->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldPosition, 4000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldVelocity, 1000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldAcceleration, 10000.0));
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldDeceleration, 20000.0));
    dialog->SetDlgItemText(kv_resources::IDC_IE_NAME, "Pick up");
    dialog->OnKillFocusName();
    view->SetApplyState(true, 0);
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty()) << boxes->ShownBoxes().front().text;
    EXPECT_NE(drive.Storage()->MotionEngineArea(), before);
    EXPECT_TRUE(Contains(drive.Storage()->UserMemory(), "Pick up"));
    // The System Browser names the index after it; the others have no name.
    EXPECT_EQ(names.IndexName(2), "Pick up");
    EXPECT_EQ(names.IndexName(3), "");

    // Closed, the program is read again from the drive; reopened, the view
    // shows the index as the drive has it.
    ASSERT_EQ(app->GetMotionCache()->GetSequence(0, 2)->GetStepCount(), 1);
    CloseView(view);
    // The cache holds what the drive gave back.
    ASSERT_EQ(app->GetMotionCache()->GetSequence(0, 2)->GetStepCount(), 1);
    view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    dialog = view->GetIndexDialog();
    dialog->SelectIndex(2);
    ASSERT_NE(dialog->GetIndex(), nullptr);
    EXPECT_EQ(dialog->GetIndex()->GetName(), "Pick up");
    EXPECT_NEAR(dialog->GetIndex()->GetVelocity(), 1000.0, 1.0);
    EXPECT_EQ(dialog->GetDlgItemText(kv_resources::IDC_IE_NAME), "Pick up");
    EXPECT_TRUE(faults.empty());
}

TEST_F(MotionViewsEndToEndTest, AnIncompleteIndexAnsweredYesIsNeverWritten)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    CIndexOnlyConfigView* view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    CIndexEditDlg* dialog = view->GetIndexDialog();
    dialog->SelectIndex(3);
    // A velocity alone: no ramps, so incomplete.
    ASSERT_TRUE(dialog->GetEditor()->ChangeDouble(kv_ii::kFieldVelocity, 1000.0));
    dialog->SetDlgItemText(kv_resources::IDC_IE_NAME, "Half done");
    dialog->OnKillFocusName();
    boxes->Answer(IDYES);
    view->SetApplyState(true, 0);
    view->ValidateAndApply();
    PumpEvents();
    ASSERT_FALSE(boxes->ShownBoxes().empty());
    EXPECT_EQ(boxes->ShownBoxes().front().text, "This incomplete move will not be saved to drive. Continue?");
    EXPECT_FALSE(Contains(drive.Storage()->UserMemory(), "Half done"));

    CloseView(view);
    view = OpenIndexes();
    ASSERT_NE(view, nullptr);
    dialog = view->GetIndexDialog();
    dialog->SelectIndex(3);
    ASSERT_NE(dialog->GetIndex(), nullptr);
    EXPECT_EQ(dialog->GetIndex()->GetName(), "");
    EXPECT_FALSE(dialog->GetEditor()->IsModified());
}

TEST_F(MotionViewsEndToEndTest, AJogSpeedAppliedFromTheJogViewIsTheDrivesAfterAReconnect)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    auto* view = dynamic_cast<CJogOnlyConfigView*>(app->OpenView(kJogView));
    PumpEvents();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetJogPane(), nullptr);
    kv_ii::MoveEditor* editor = view->GetJogPane()->GetEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->ChangeDouble(kv_ii::kFieldJogSpeed0, 1234.0));
    double entered = 0.0;
    ASSERT_TRUE(editor->GetDouble(kv_ii::kFieldJogSpeed0, entered));
    view->SetApplyState(true, 0);
    view->ValidateAndApply();
    PumpEvents();
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(boxes->ShownBoxes().empty());
    CloseView(view);

    // Away from the drive and back: the jog view shows the drive's speed.
    LONG result = 0;
    ASSERT_EQ(pellix->Disconnect(&result), S_OK);
    PELLIX_INTERFACE_ERRORS opened = MAX_INTERFACE_ERROR;
    ASSERT_EQ(pellix->InitComPort(&opened), S_OK);
    ASSERT_EQ(pellix->AttemptToConnect(), S_OK);
    LONG read = 0;
    ASSERT_EQ(pellix->ReadProjectFromDrive(&read), S_OK);
    app->GetTransferManager()->ReadTransfer(23, 0);
    app->GetTransferManager()->ReadTransfer(23, 1);
    view = dynamic_cast<CJogOnlyConfigView*>(app->OpenView(kJogView));
    PumpEvents();
    ASSERT_NE(view, nullptr);
    double shown = 0.0;
    ASSERT_TRUE(view->GetJogPane()->GetEditor()->GetDouble(kv_ii::kFieldJogSpeed0, shown));
    EXPECT_NEAR(shown, entered, 1e-3 * entered);
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace shell_test
