// The AutoComm page in the program on the real drive-access server,
// connected over a pty to the simulated drive: its command opens the page
// itself (no placeholder), which shows the present feedback and commutation
// the server holds for the drive and the server's copy of the
// auto-commutation record.

#include <QTest>

#include <string>

#include "DriveImages.h"
#include "ShellFixture.h"
#include "app/motor/AutoCommDataConfirmationView.h"
#include "app/resources/AutoCommViewResources.h"
#include "app/shell/MainFrame.h"
#include "platform/com/ComBSTR.h"
#include "platform/ui/Button.h"
#include "platform/ui/Document.h"
#include "platform/ui/FrameWnd.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

using namespace kv_resources;

constexpr UINT kAutoCommCommand = 1632;

class AutoCommViewEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }
    CAutoCommDataConfirmationView* OpenByCommand(TestApp& app)
    {
        app.Frame()->SendMessage(WM_COMMAND, kAutoCommCommand, 0);
        PumpEvents();
        return dynamic_cast<CAutoCommDataConfirmationView*>(app.FindOpenView("AutoComm"));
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

}  // namespace
}  // namespace shell_test
