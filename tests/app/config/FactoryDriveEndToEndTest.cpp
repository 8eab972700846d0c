// The factory drive, as the test rigs' builder and the simulator program make
// it, read through the program on the real drive-access server: the Voltage,
// Current and Velocity limit pages take every value the drive holds and pass
// their own cross-checks, and the model holds the motor's figures and encoder.

#include <string>
#include <utility>
#include <vector>

#include "ShellFixture.h"
#include "app/connection/DriveInfoDialog.h"
#include "app/editors/CurrentLimitsEditor.h"
#include "app/editors/VelocityLimitsEditor.h"
#include "app/editors/VoltageLimitsEditor.h"
#include "app/framework/editing/QVXDataEditor.h"
#include "app/framework/editing/QVXEditView.h"
#include "app/model/DriveModel.h"
#include "app/model/Feedback.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/model/transfer/TransferManager.h"
#include "app/resources/DriveInfoResources.h"
#include "app/resources/LimitResources.h"
#include "platform/ui/Document.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/FactoryMotor.h"
#include "tools/drivesim/MotorModel.h"
#include "tools/drivesim/SimulatedDrive.h"

namespace shell_test {
namespace {

class FactoryDriveEndToEndTest : public ShellTest {
protected:
    void TearDown() override
    {
        sim.Stop();
        ShellTest::TearDown();
    }

    // The drive exactly as the builder makes it.
    drivesim::SimulatedDrive drive;
    drivesim::DriveSimulator& sim = drive.Sim();
};

TEST_F(FactoryDriveEndToEndTest, EveryLimitPageTakesTheDrivesOwnValues)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    qvx_drive::TransferManager* manager = app->GetTransferManager();
    ASSERT_NE(manager, nullptr);
    // The motor, its feedback and the loops' sources first, as the program
    // holds them: the velocity limits are checked against the motor's
    // maximum speed in the velocity feedback's counts.
    for (int cls : {26, 3, 2}) {
        manager->EnsureTransfer(cls);
        manager->ReadTransfer(cls, 0);
        manager->ReadTransfer(cls, 1);
    }
    using Voltage = VoltageLimitsEditor;
    using Current = CurrentLimitsEditor;
    using Velocity = VelocityLimitsEditor;
    // Each field with the edit box that shows it.
    struct Row {
        UINT viewId;
        std::vector<int> classes;  // the page's transfer classes
        std::vector<std::pair<int, int>> fields;
    };
    using namespace kv_resources;
    const Row rows[] = {
        {629,
         {33, 49},
         {{Voltage::kNominalBusVoltage, IDC_VOLT_NOMINAL},
          {Voltage::kOverVoltageLimit, IDC_VOLT_OVER},
          {Voltage::kUnderVoltageLimit, IDC_VOLT_UNDER}}},
        {630,
         {10},
         {{Current::kPeakCurrent, IDC_CUR_PEAK},
          {Current::kPeakCurrentTime, IDC_CUR_PEAK_TIME},
          {Current::kContinuousCurrent, IDC_CUR_CONTINUOUS},
          {Current::kFoldbackTime, IDC_CUR_FOLDBACK}}},
        {631,
         {46},
         {{Velocity::kMotorOverSpeed, IDC_VEL_OVER_SPEED},
          {Velocity::kZeroVelocityWindow, IDC_VEL_ZERO_WINDOW},
          {Velocity::kAtVelocityWindow, IDC_VEL_AT_WINDOW},
          {Velocity::kFollowingError, IDC_VEL_FOLLOWING_ERROR},
          {Velocity::kPositiveLimit, IDC_VEL_POSITIVE},
          {Velocity::kNegativeLimit, IDC_VEL_NEGATIVE}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.viewId);
        for (int cls : row.classes) {
            manager->EnsureTransfer(cls);
            manager->ReadTransfer(cls, 0);
            manager->ReadTransfer(cls, 1);
        }
        auto* view = dynamic_cast<CQVXEditView*>(app->OpenView(row.viewId));
        ASSERT_NE(view, nullptr);
        QVXDataEditor* editor = view->GetEditor();
        ASSERT_NE(editor, nullptr);
        // The value each box shows, taken back as the user would apply it.
        for (const auto& [field, box] : row.fields) {
            CWnd* edit = view->GetDlgItem(box);
            ASSERT_NE(edit, nullptr);
            const std::string shown = edit->GetWindowText();
            ASSERT_FALSE(shown.empty()) << box;
            // The over speed is the motor's maximum speed, shown in counts
            // a second of its encoder: the page takes it as it stands.
            if (row.viewId == 631 && field == Velocity::kMotorOverSpeed) {
                using F = drivesim::FactoryMotor;
                EXPECT_NEAR(std::stod(shown), F::kMaximumRpm / 60 * 4 * F::kEncoderLines, 1);
                std::string unit;
                editor->GetFieldUnits(field, unit);
                EXPECT_EQ(unit, "ct/s");
            }
            std::string error;
            const bool taken = editor->SetDouble(field, std::stod(shown));
            editor->TakeError(error);
            EXPECT_TRUE(taken) << std::hex << field << std::dec << " " << shown << ": " << error;
        }
        EXPECT_TRUE(editor->Validate());
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
    }

    // The Motor page's model: the motor's own figures.
    const qvx_drive::MotorSettings& motor = manager->GetDriveModel()->GetPowerStage().GetMotor();
    using F = drivesim::FactoryMotor;
    EXPECT_EQ(motor.GetModel(), F::kModel);
    EXPECT_FLOAT_EQ(motor.GetMaximumSpeed(), F::kMaximumRpm);
    EXPECT_FLOAT_EQ(motor.GetPoleQuantity(), F::kPolePairs);
    EXPECT_FLOAT_EQ(motor.GetDynamics().GetResistance(), F::kResistanceOhms);
    EXPECT_NEAR(motor.GetDynamics().GetInductance(), F::kInductanceHenries, 1e-9);
    const auto* magnet = dynamic_cast<const qvx_drive::Motor::MotorMagnetDynamics*>(&motor.GetDynamics());
    ASSERT_NE(magnet, nullptr);
    EXPECT_FLOAT_EQ(magnet->GetBackEmfConstant(), F::kBackEmfVoltsPerKrpm);
    EXPECT_FLOAT_EQ(magnet->GetTorqueConstant(), F::kTorqueConstant);
    // Its encoder's lines, as the auto-commutation's motor has them.
    const qvx_drive::Feedback* feedback = manager->GetDriveModel()->GetPowerStage().GetMotorFeedback();
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(feedback->GetResolution(), F::kEncoderLines);
    // What the auto-commutation page shows as the present feedback agrees
    // with the turning motor's encoder: it counts up turning forward
    // (direction bit 0 set, "Standard") and has no index pulse (no
    // synchronization counts).
    const drivesim::MotorModel::Config turning;
    ASSERT_TRUE(turning.indexAngles.empty());
    CComPtr<IPellix> pellix;
    app->GetPellix(pellix);
    LONG value = 0;
    PARAMETER_ERRORS error = PARAMETER_OK;
    ASSERT_EQ(pellix->GetParameterValueInt(0x30012, &value, &error), S_OK);
    EXPECT_EQ(value & 1, turning.encoderSign > 0 ? 1 : 0);
    for (const LONG syncCount : {0x2D0007, 0x2D0008}) {
        ASSERT_EQ(pellix->GetParameterValueInt(syncCount, &value, &error), S_OK);
        EXPECT_EQ(value, -1) << std::hex << syncCount;
    }
    EXPECT_TRUE(faults.empty());
    app->ExitInstance();
}

TEST_F(FactoryDriveEndToEndTest, TheDriveInformationShowsTheFirmwareReleaseTheDriveKeeps)
{
    auto app = StartWithProjectOnPort(sim.StartPty());
    ASSERT_TRUE(app->IsServerReady());
    DriveInfoServices services{[&] {
                                   CComPtr<IPellix> pellix;
                                   app->GetPellix(pellix);
                                   return pellix;
                               },
                               [] { return false; }};
    CDriveInfoDialog dialog(services);
    std::string shown = "(not opened)";
    CDialog::SetModalDriver([&](CDialog& opened) {
        shown = opened.GetDlgItemText(kv_resources::IDC_INFO_DRIVE_FIRMWARE);
        opened.EndDialog(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    CDialog::SetModalDriver({});
    EXPECT_EQ(shown, drive.Setup().firmwareName);
    EXPECT_FALSE(shown.empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
