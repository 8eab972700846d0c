// The AutoComm page in the program on the real drive-access server,
// connected over a pty to the simulated drive: its command opens the page
// itself (no placeholder), which shows the present feedback and commutation
// the server holds for the drive and the server's copy of the
// auto-commutation record; "Start AutoCommutation" runs the drive's moving
// motor behind the progress dialog, restores the drive and shows the run's
// results with the one message of their differences from the motor data.

#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/connection/DriveResetDialog.h"
#include "app/model/commander/AutoCommCommander.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/motor/CommutationPane.h"
#include "app/motor/MotorDataView.h"
#include "app/resources/AutoCommResources.h"
#include "app/resources/AutoCommTravelResources.h"
#include "app/resources/AutoCommViewResources.h"
#include "app/resources/MotorResources.h"
#include "app/shell/MainFrame.h"
#include "app/shell/SystemBrowserNavTree.h"
#include "platform/com/ComBSTR.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/TreeCtrl.h"
#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kAutoCommCommand = 1632;
constexpr UINT kOpenMotorPage = 1022;
constexpr UINT kScopeTemplate = 131;

std::string ComboText(CWnd* view, int id)
{
    auto* combo = view->GetDlgItemAs<CComboBox>(id);
    const int at = combo != nullptr ? combo->GetCurSel() : -1;
    return at >= 0 ? combo->GetLBText(at) : std::string();
}

CAutoCommDataConfirmationView* OpenByCommand(TestApp& app)
{
    app.Frame()->SendMessage(WM_COMMAND, kAutoCommCommand, 0);
    PumpEvents();
    return dynamic_cast<CAutoCommDataConfirmationView*>(app.FindOpenView("AutoComm"));
}

class AutoCommViewEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    static LONG Int(IPellix* pellix, LONG code)
    {
        LONG value = 0;
        PARAMETER_ERRORS error{};
        EXPECT_EQ(pellix->GetParameterValueInt(code, &value, &error), S_OK);
        return value;
    }

    drivesim::SimulatedDrive drive{drivesim::DriveSetup{}};
    drivesim::DriveSimulator& sim = drive.Sim();
};

TEST_F(AutoCommViewEndToEndTest, TheCommandOpensThePageWithTheDrivesPresentValues)
{
    // A sinusoidally commutated brushless motor in the drive.
    SetMotorType(sim, 2);
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    ASSERT_NE(pellix.p, nullptr);
    ASSERT_EQ(Int(pellix, 0x30010), 2) << "the drive's motor type reached the server";
    // Its motor data as the Motor page leaves them: 8 poles, an encoder of
    // 4000 counts per electrical cycle and 120-degree halls, synchronised by
    // the index; and the server's copy of the last run's record.
    PARAMETER_ERRORS error{};
    ASSERT_EQ(pellix->SetParameterValueFloat(0x1E000F, 8.0f, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x2D0003, 3, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x30014, 4000, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x3002C, 3, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x30012, 1, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterString(0x1E000D, CComBSTR(std::string_view("120")), &error), S_OK);
    qvx_motor::AutoCommutationData kept = qvx_motor::AutoCommutationViewDefaults();
    kept.lineCountTolerance = 7.5;
    kept.countsPerCycle = 1234;
    qvx_motor::SendAutoCommutationData(pellix.p, kept);

    CAutoCommDataConfirmationView* view = OpenByCommand(*app);
    ASSERT_NE(view, nullptr) << "the command opens the page, not a placeholder";
    EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "AutoComm");
    EXPECT_EQ(qvx_motor::ToBytes(view->Record()), qvx_motor::ToBytes(kept));
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_PRESENT_ENCODER), BST_CHECKED);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_PRESENT_HALLS), BST_CHECKED);
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_RESOLUTION), "4000");
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION_UNIT), "lines/rev");
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_PHASING), "120");
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_TYPE), "Sinusoidal");
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_SYNC), "Index");
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_POLARITY), "Standard");
    // Nothing proposed before a run; the start is offered with exclusive
    // access.
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION), "");
    EXPECT_FALSE(view->GetDlgItem(IDC_AC_ENCODER)->IsWindowEnabled());
    EXPECT_TRUE(view->GetDlgItem(IDC_AC_START)->IsWindowEnabled());
    EXPECT_FALSE(view->IsModified());

    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    app->ExitInstance();
}

// The page's present values are the Motor page's: on the drive as it
// leaves the factory (its hall phasing never written, its motor type word
// without a commutation mode), both pages show the same hall sensors,
// commutation angle and commutation type, and a run that finds the halls
// the drive has reports no change of their phasing.
TEST_F(AutoCommViewEndToEndTest, ThePresentValuesAreTheMotorPagesOwn)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    app->Frame()->SendMessage(WM_COMMAND, kOpenMotorPage, 0);
    PumpEvents();
    auto* motorPage = dynamic_cast<CMotorDataView*>(app->FindOpenView("Motor"));
    ASSERT_NE(motorPage, nullptr);
    CCommutationPane* commutation = motorPage->GetCommutationPane();
    ASSERT_NE(commutation, nullptr);
    const bool halls = commutation->IsDlgButtonChecked(IDC_COMM_HALLS) == BST_CHECKED;
    const std::string angle = ComboText(commutation, IDC_COMM_HALL_SPACING);
    const bool trapezoidal = commutation->IsDlgButtonChecked(IDC_COMM_TRAPEZOIDAL) == BST_CHECKED;
    const bool sinusoidal = commutation->IsDlgButtonChecked(IDC_COMM_SINUSOIDAL) == BST_CHECKED;
    ASSERT_NE(trapezoidal, sinusoidal);
    motorPage->GetDocument()->OnCloseDocument();
    PumpEvents();

    CAutoCommDataConfirmationView* view = OpenByCommand(*app);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_PRESENT_HALLS) == BST_CHECKED, halls);
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_PHASING), halls ? angle : std::string("N/A"));
    EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_TYPE), trapezoidal ? "Trapezoidal" : "Sinusoidal");
    if (trapezoidal)
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_PRESENT_SYNC), "None");

    // A run's 120-degree halls on a drive whose halls are 120 degrees: no
    // finding of their phasing.
    if (halls && angle == "120") {
        qvx_motor::AutoCommutationData record = qvx_motor::AutoCommutationViewDefaults();
        const std::int32_t sequence[6] = {1, 5, 4, 6, 2, 3};
        for (int i = 0; i < 6; ++i) {
            record.hallSequence[i] = sequence[i];
            record.hallStateAngle[sequence[i]] = 60.0 * i;
        }
        record.hallStateMask = 0x7E;
        record.checkFlags = 0;
        record.checkFlags2 = 0x3B;
        view->Record() = record;
        const std::size_t shown = boxes->ShownBoxes().size();
        view->ShowResults();
        EXPECT_EQ(ComboText(view, IDC_AC_PHASING), "120");
        for (std::size_t i = shown; i < boxes->ShownBoxes().size(); ++i)
            EXPECT_EQ(boxes->ShownBoxes()[i].text.find("Hall Phasing"), std::string::npos)
                << boxes->ShownBoxes()[i].text;
    }
    view->SetApplyState(false, 0);
    view->GetDocument()->OnCloseDocument();
    PumpEvents();
    app->ExitInstance();
}

// A click on the System Browser's "AutoComm" while the scope is open asks
// once whether to close the scope: the click's selection asks for the page,
// the click itself not again.
TEST_F(AutoCommViewEndToEndTest, AClickOnAutoCommWithTheScopeOpenAsksOnce)
{
    SetMotorType(sim, 2);
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    ASSERT_NE(app->OpenView(kScopeTemplate), nullptr);
    PumpEvents();
    ASSERT_NE(app->FindOpenView("Scope"), nullptr);
    CSystemBrowserNavTree* tree = app->Frame()->GetSystemBrowserTree();
    ASSERT_NE(tree, nullptr);
    tree->Rebuild();
    CWorkspaceObj* node = tree->FindNode(kAutoCommCommand);
    ASSERT_NE(node, nullptr);
    const HTREEITEM handle = tree->ItemOf(node);
    ASSERT_NE(handle, nullptr);
    tree->EnsureVisible(handle);
    QTreeWidgetItem* item = CTreeCtrl::ItemOf(handle);
    ASSERT_NE(item, nullptr);
    QTreeWidget* widget = tree->Tree();
    widget->scrollToItem(item);
    const QPoint at = widget->visualItemRect(item).center();

    boxes->Answer(IDCANCEL);
    const std::size_t shown = boxes->ShownBoxes().size();
    QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 5; ++i)
        PumpEvents();
    int questions = 0;
    for (std::size_t i = shown; i < boxes->ShownBoxes().size(); ++i)
        if (boxes->ShownBoxes()[i].text.rfind("Cannot AutoCommutate while the scope is open", 0) == 0)
            ++questions;
    EXPECT_EQ(questions, 1);
    if (CView* view = app->FindOpenView("AutoComm"))
        view->GetDocument()->OnCloseDocument();
    if (CView* scope = app->FindOpenView("Scope"))
        scope->GetDocument()->OnCloseDocument();
    PumpEvents();
    app->ExitInstance();
}

// A drive that turns a brushless motor: 8 poles, 4000 encoder counts per
// electrical cycle, 120-degree halls and one index pulse a turn.
drivesim::DriveSetup MovingMotorDrive()
{
    drivesim::DriveSetup setup;
    setup.motorType = 2;
    drivesim::MotorModel::Config motor;
    motor.polePairs = 4;
    motor.countsPerCycle = 4000.0;
    motor.hallTable = drivesim::MotorModel::kHall120;
    motor.hallPhase = 0.0;
    motor.indexAngles = {10.0};
    drivesim::MovingMotor::Options options;
    options.motor = motor;
    options.restDegrees = 100.0;
    setup.behaviours.motor = options;
    return setup;
}

class AutoCommRunEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    // The progress dialog's timer runs on the test's clock; the at-rest
    // prompt is answered OK when it shows; the travel check is answered OK.
    void DriveDialogs()
    {
        onDialog = [this](CDialog& dialog) {
            if (dialog.GetTemplateID() == IDD_AUTOCOMM_TRAVEL) {
                dialog.EndDialog(IDOK);
                return;
            }
            if (dialog.GetTemplateID() != IDD_AUTOCOMM_PROGRESS) {
                dialog.EndDialog(IDCANCEL);
                return;
            }
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!dialog.HasEnded() && std::chrono::steady_clock::now() < deadline) {
                CDialog& prompt = OkToContinueDialog();
                if (prompt.GetSafeHwnd() != nullptr && prompt.IsWindowVisible()) {
                    ++prompts;
                    prompt.EndDialog(IDOK);
                }
                clock->Advance(500);
                PumpEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (!dialog.HasEnded())
                dialog.EndDialog(IDCANCEL);
        };
    }

    drivesim::SimulatedDrive drive{MovingMotorDrive()};
    drivesim::DriveSimulator& sim = drive.Sim();
    // The program's pauses between drive commands take no time.
    VirtualDriveClock driveClock;
    int prompts = 0;
};

TEST_F(AutoCommRunEndToEndTest, WholeRunsAgainstTheMovingMotorShowTheirResultsAndRestoreTheDrive)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    // The drive objects are made again on the virtual clock.
    app->SetDriveClock(&driveClock);
    app->ReleaseDriveObjects();
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    ASSERT_NE(pellix.p, nullptr);
    PARAMETER_ERRORS error{};
    ASSERT_EQ(pellix->SetParameterValueFloat(0x1E000F, 8.0f, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x2D0003, 3, &error), S_OK);
    // Its encoder has an index pulse: synchronization counts are set.
    ASSERT_EQ(pellix->SetParameterValueInt(0x2D0007, 0, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x2D0008, 0, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x30014, 4000, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueInt(0x3002C, 3, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueFloat(0x240021, 10.0f, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueDouble(0x190023, 20.0, &error), S_OK);
    ASSERT_EQ(pellix->SetParameterValueDouble(0x30008, 2.0, &error), S_OK);
    qvx_motor::SendAutoCommutationData(pellix.p, qvx_motor::AutoCommutationViewDefaults());

    // The motor data as they stand before the run, and the message the
    // run's results give against them.
    struct Case {
        const char* name;
        const char* phasing;
        LONG direction;
        std::string message;
    };
    const std::string poles = "\n\nIf the Number of Poles (8) in the Motor Data window is correct,\nthen "
                              "AutoCommutation has a high degree of probability for correct data.";
    const Case cases[] = {
        {"the motor data agree", "120", 1, ""},
        {"60-degree halls and the other polarity in the motor data", "60", 0,
         "AutoCommutation Found 120\xB0 Hall Phasing\nAutoCommutation Found Primary Feedback Polarity\nis the opposite "
         "from the Motor Data value." +
             poles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pellix->SetParameterValueInt(0x30012, c.direction, &error), S_OK);
        ASSERT_EQ(pellix->SetParameterString(0x1E000D, CComBSTR(std::string_view(c.phasing)), &error), S_OK);
        CAutoCommDataConfirmationView* view = OpenByCommand(*app);
        ASSERT_NE(view, nullptr);
        DriveDialogs();
        prompts = 0;
        dialogsShown.clear();
        const std::size_t boxesBefore = boxes->ShownBoxes().size();
        view->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_AC_START, BN_CLICKED), 0);
        PumpEvents();

        std::vector<std::string> shown;
        for (std::size_t i = boxesBefore; i < boxes->ShownBoxes().size(); ++i)
            shown.push_back(boxes->ShownBoxes()[i].text);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().rfind("At the beginning of AutoComm", 0), 0u) << shown.front();
        EXPECT_EQ(dialogsShown, (std::vector<UINT>{IDD_AUTOCOMM_PROGRESS, IDD_AUTOCOMM_TRAVEL}));
        EXPECT_EQ(prompts, 1);
        // The run's results in the AutoComm column, and the one message.
        EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_ENCODER), BST_CHECKED);
        EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_HALLS), BST_CHECKED);
        EXPECT_EQ(view->IsDlgButtonChecked(IDC_AC_INDEX), BST_CHECKED);
        EXPECT_NEAR(view->Record().countsPerCycle, 4000, 1);
        EXPECT_EQ(view->GetDlgItemText(IDC_AC_RESOLUTION), "4000");
        EXPECT_EQ(ComboText(view, IDC_AC_PHASING), "120");
        EXPECT_EQ(ComboText(view, IDC_AC_POLARITY), "Standard");
        EXPECT_EQ(ComboText(view, IDC_AC_TYPE), "Sinusoidal");
        EXPECT_EQ(ComboText(view, IDC_AC_SYNC), "Index");
        std::string all;
        for (const std::string& text : shown)
            all += "[" + text + "]\n";
        EXPECT_EQ(shown.size(), c.message.empty() ? 1u : 2u) << all;
        if (!c.message.empty())
            EXPECT_EQ(shown.back(), c.message);
        EXPECT_TRUE(view->IsModified());
        // The drive had 200 ms to report its feedback sensor after the run.
        const std::vector<int> pauses = driveClock.Pauses();
        EXPECT_NE(std::find(pauses.begin(), pauses.end(), 200), pauses.end());
        // The drive left the auto-commutation configuration and has its
        // commutation mode back (the server takes the mode from the drive's
        // answer, which comes on the server's own thread).
        qvx_drive::AutoCommCommander commander(app->GetDriveAdapter(), &driveClock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (commander.IsAutoCommActive() && std::chrono::steady_clock::now() < deadline) {
            PumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(commander.IsAutoCommActive());
        LONG commutationMode = -1;
        EXPECT_EQ(pellix->GetParameterValueInt(0x30012, &commutationMode, &error), S_OK);
        EXPECT_EQ(commutationMode, c.direction);

        view->SetApplyState(false, 0);
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
    }
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
