// The signal catalog refreshed from the models of the program's drive adapter
// on the real server object and a simulated drive over a pty: the drive's
// board and motor decide what the catalog offers, and a motor write through
// the transfer manager refreshes it through the catalog's subscriber.

#include "EditorsEndToEnd.h"

#include "app/framework/texts/SignalCategories.h"
#include "app/model/MotorSettings.h"
#include "tools/drivesim/DriveProfile.h"

namespace editors_e2e {
namespace {

SignalUnitLabels Labels()
{
    return {"cnt", "cnt/s", "rev/s", "C"};
}

// A drive whose control board has two analog inputs.
class SignalCategoriesEndToEnd : public EditorsEndToEnd {
protected:
    void SetUp() override
    {
        drivesim::DriveProfile profile = rig.Profile();
        profile.analogInputs = 2;
        rig.Sim().SetBlockImage(drivesim::DriveProfile::kControlBoardIndex, profile.ControlBoardImage());
        EditorsEndToEnd::SetUp();
    }
    void TearDown() override
    {
        SignalCategories::Initialize(nullptr, {});
        EditorsEndToEnd::TearDown();
    }
    void Refresh() { SignalCategories::UpdateAvailability(Labels, &Manager(), &Model(0), &Model(1)); }
    static bool Available(int id) { return SignalCategories::GetSignal(id)->available != 0; }
};

TEST_F(SignalCategoriesEndToEnd, TheDrivesBoardAndMotorDecideAndAMotorWriteRefreshesTheCatalog)
{
    Refresh();
    SignalCategories::Initialize(&Manager(), [this] { Refresh(); });
    EXPECT_EQ(Model(0).GetControlBoard().GetBoard().GetIoCount(0), 2);
    EXPECT_TRUE(Available(50));
    EXPECT_TRUE(Available(51));
    EXPECT_FALSE(Available(52));
    EXPECT_FALSE(Available(53));
    ASSERT_EQ(Model(1).GetPowerStage().GetMotor().GetDynamicsKind(), 0) << "the drive's motor is permanent-magnet";
    EXPECT_EQ(SignalCategories::GetCategory(9)->shown, 1);
    EXPECT_EQ(SignalCategories::GetCategory(9)->name, "Torque");
    EXPECT_EQ(SignalCategories::GetSignal(31)->name, "Torque Measured");

    // The motor written as an induction motor.
    Model(1).GetPowerStage().GetMotor().SetDynamicsKind(1);
    ASSERT_TRUE(Manager().ApproveChange(26));
    ASSERT_TRUE(Manager().WriteTransfer(26, false, true));
    ASSERT_TRUE(rig.Settle());
    EXPECT_EQ(SignalCategories::GetCategory(9)->shown, 0);
    EXPECT_TRUE(Available(51)) << "the board's resources stay as they are";
}

}  // namespace
}  // namespace editors_e2e
