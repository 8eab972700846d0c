// The temperature limits editor on the program's drive adapter, the real
// server object and a simulated drive over a pty: an applied edit lands in the
// drive's temperature protection block and comes back into both models.

#include "EditorsEndToEnd.h"

#include "app/editors/TemperatureLimitsEditor.h"
#include "app/editors/ThermistorEditor.h"
#include "app/model/TemperatureIndicationSettings.h"
#include "app/model/WorkingUnitSettings.h"

namespace editors_e2e {
namespace {

constexpr std::uint32_t kActiveCode = 0x1B0002;
constexpr std::uint32_t kInactiveCode = 0x1B0003;

TEST_F(EditorsEndToEnd, ATemperatureApplyWritesItsClassAndReadsItBack)
{
    auto editor = Make<TemperatureLimitsEditor>();
    ASSERT_TRUE(editor->Open());
    for (int index : {0, 1}) {
        // A motor that allows 150 C, and a motor temperature input in use.
        Model(index).GetPowerStage().GetMotor().SetMaximumTemperature(150);
        Model(index).GetControl().GetDriveConfiguration().SetSource(2, qvx_drive::ControlSource(1, 0));
        Model(index).GetSoftware().GetWorkingUnits().SetTemperatureUnit(&qvx_units::Celsius);
    }
    ASSERT_NE(DriveDouble(kActiveCode), 90);

    ASSERT_TRUE(editor->SetDouble(TemperatureLimitsEditor::kActive, 90));
    ASSERT_TRUE(editor->SetDouble(TemperatureLimitsEditor::kInactive, 70));
    ASSERT_TRUE(editor->Validate());
    ASSERT_TRUE(editor->Apply());
    ASSERT_TRUE(rig.Settle());  // the block write is queued

    // The drive holds the class.
    EXPECT_NEAR(DriveDouble(kActiveCode), 90, 1e-3);
    EXPECT_NEAR(DriveDouble(kInactiveCode), 70, 1e-3);
    // The write read the values back into both models.
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const auto& levels = Model(index).GetMonitoring().GetTemperatureIndication();
        EXPECT_NEAR(levels.GetExternalDisableLevel(), 90, 1e-3);
        EXPECT_NEAR(levels.GetExternalEnableLevel(), 70, 1e-3);
    }
    // A fresh read of the drive gives them again.
    Model(0).GetMonitoring().GetTemperatureIndication().SetExternalDisableLevel(0);
    ASSERT_TRUE(Manager().ReadFromDrive(41, true));
    Manager().ReadTransfer(41, 0);
    EXPECT_NEAR(Model(0).GetMonitoring().GetTemperatureIndication().GetExternalDisableLevel(), 90, 1e-3);
    double shown = 0;
    ASSERT_TRUE(editor->GetDouble(TemperatureLimitsEditor::kActive, shown));
    EXPECT_NEAR(shown, 90, 1e-3);
}

}  // namespace
}  // namespace editors_e2e
