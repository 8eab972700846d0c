// The factory drive, as the test rigs' builder and the simulator program make
// it, read through the program on the real drive-access server: the Voltage,
// Current and Velocity limit pages take every value the drive holds and pass
// their own cross-checks, and the model holds the motor's figures.

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/editors/CurrentLimitsEditor.h"
#include "app/editors/VelocityLimitsEditor.h"
#include "app/editors/VoltageLimitsEditor.h"
#include "app/framework/editing/QVXDataEditor.h"
#include "app/framework/editing/QVXEditView.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorMagnetDynamics.h"
#include "app/model/transfer/TransferManager.h"
#include "platform/ui/Document.h"
#include "tools/drivesim/DriveSimulator.h"
#include "tools/drivesim/FactoryMotor.h"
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
    using Voltage = VoltageLimitsEditor;
    using Current = CurrentLimitsEditor;
    using Velocity = VelocityLimitsEditor;
    struct Row {
        UINT viewId;
        std::vector<int> classes;  // the page's transfer classes
        std::vector<int> fields;
    };
    const Row rows[] = {
        {629, {33, 49}, {Voltage::kNominalBusVoltage, Voltage::kOverVoltageLimit, Voltage::kUnderVoltageLimit}},
        {630,
         {10},
         {Current::kPeakCurrent, Current::kPeakCurrentTime, Current::kContinuousCurrent, Current::kFoldbackTime}},
        {631,
         {46},
         {Velocity::kMotorOverSpeed, Velocity::kZeroVelocityWindow, Velocity::kAtVelocityWindow,
          Velocity::kFollowingError, Velocity::kPositiveLimit, Velocity::kNegativeLimit}},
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
        for (int field : row.fields) {
            double value = 0.0;
            ASSERT_TRUE(editor->GetDouble(field, value)) << std::hex << field;
            EXPECT_TRUE(editor->SetDouble(field, value)) << std::hex << field << " " << value;
        }
        EXPECT_TRUE(editor->Validate());
        view->GetDocument()->OnCloseDocument();
        PumpEvents();
    }

    // The Motor page's model: the motor's own figures.
    manager->EnsureTransfer(26);
    ASSERT_TRUE(manager->ReadTransfer(26, 0));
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
    EXPECT_TRUE(faults.empty());
    app->ExitInstance();
}

}  // namespace
}  // namespace shell_test
