// The motor and feedback objects on the real server object and a simulated
// drive over a pty: what they apply lands in the drive's blocks as the
// derived drive values, and a second connection reads the same objects back.

#include "EditorsEndToEnd.h"

#include <cmath>

#include "AdapterServices.h"
#include "app/motor/BrushlessMotorObject.h"
#include "app/motor/MotorFeedbackEEObject.h"
#include "app/motor/MotorObjects.h"
#include "app/motor/MotorServices.h"
#include "app/motor/ServerCalls.h"
#include "platform/ui/ScriptedMessageBox.h"

namespace editors_e2e {
namespace {

constexpr std::uint32_t kOptionCode = 0x2C000C;
constexpr std::uint32_t kPoles = 0x1E000F;
constexpr std::uint32_t kPeakCurrent = 0x1E0007;
constexpr std::uint32_t kPeakLimit = 0x30006;
constexpr std::uint32_t kContinuousLimit = 0x30008;
constexpr std::uint32_t kWhole = 0x30014;
constexpr std::uint32_t kDenominator = 0x3001C;
constexpr std::uint32_t kNumerator = 0x3001D;
constexpr std::uint32_t kResolution = 0x180000;
constexpr std::uint32_t kResolutionFloat = 0x180016;
constexpr std::uint32_t kInterpolation = 0x420007;
constexpr std::uint32_t kCommutationType = 0x2D0004;
constexpr std::uint32_t kSyncCount = 0x2D0007;
constexpr std::uint32_t kVelocityCode = 0x1D004B;
constexpr std::uint32_t kPageDistance = 0x1D004C;

// The option code as the application reads it.
class DriveMotorServices : public IMotorServices {
public:
    int GetOptionCode() override { return qvx_motor::IsAvailable(kOptionCode) ? qvx_motor::GetInt(kOptionCode) : 0; }
    void InitMotorCommutationFields(CommutationSettings&) override {}
    bool WriteSourceDependentData() override { return true; }
    bool IsDriveEnabled() override { return false; }
    void StoreToDrive() override {}
    void UpdateAllDocuments(CView*) override {}
    void SetMotorViewOpen(bool) override {}
};

class MotorObjectsEndToEnd : public EditorsEndToEnd {
protected:
    void SetUp() override
    {
        EditorsEndToEnd::SetUp();
        services.pellix = rig.pellix;
        previousMotorServices = SetMotorServices(&motorServices);
        previousBoxes = SetMessageBoxService(boxes);
    }
    void TearDown() override
    {
        SetMessageBoxService(previousBoxes);
        SetMotorServices(previousMotorServices);
        EditorsEndToEnd::TearDown();
    }
    float DriveFloat(std::uint32_t code)
    {
        float value = -1;
        EXPECT_TRUE(ReadDrive(code));
        reference.GetParameterValueFloat(code, value);
        return value;
    }

    test_services::InstalledAdapterServices services;
    DriveMotorServices motorServices;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    IMotorServices* previousMotorServices = nullptr;
    std::shared_ptr<IMessageBoxService> previousBoxes;
};

TEST_F(MotorObjectsEndToEnd, AppliedMotorAndFeedbackLandInTheDrivesBlocksAndReadBackAlike)
{
    ASSERT_EQ(motorServices.GetOptionCode(), 0);
    std::unique_ptr<CMotorDataObject> motor = CreateMotorDataObject("");
    ASSERT_EQ(motor->TypeName, "Brushless");
    std::unique_ptr<CMotorFeedbackObject> feedback = CreateMotorFeedbackObject(motorServices.GetOptionCode());
    ASSERT_NE(dynamic_cast<CMotorFeedbackEEObject*>(feedback.get()), nullptr);
    feedback->SetMotor(motor.get());

    // A limit above the new peak current, so that applying lowers it.
    qvx_motor::SetDouble(kPeakLimit, 8.0);
    const double limitBefore = qvx_motor::GetDouble(kPeakLimit);
    ASSERT_GT(limitBefore, 4.0);
    const double imageLimitBefore = DriveDouble(kPeakLimit);

    // Six poles and 1000 lines: 4000 / 3 = 1333 1/3 counts per electrical cycle.
    motor->Poles = 6;
    motor->PeakCurrent = 4.0f;
    motor->ContinuousCurrent = 2.0f;
    motor->VelocityUnits = "rps";
    motor->PolePitchUnits = "mm/e.c";
    feedback->Resolution = 1000;
    feedback->PositionInterpolation = 5;
    feedback->SyncCountsSet = true;
    feedback->WriteToDrive();
    motor->ApplyToDrive(motorServices.GetOptionCode());
    ASSERT_TRUE(rig.Settle());

    EXPECT_EQ(DriveFloat(kPoles), 6.0f);
    EXPECT_EQ(DriveInt(kWhole), 1333);
    EXPECT_EQ(DriveInt(kNumerator), 1);
    EXPECT_EQ(DriveInt(kDenominator), 3);
    if (qvx_motor::IsAvailable(kResolutionFloat))
        EXPECT_EQ(DriveFloat(kResolutionFloat), 4000.0f);
    else
        EXPECT_EQ(DriveInt(kResolution), 4000);
    EXPECT_NEAR(DriveFloat(kPeakCurrent), 4.0, 1e-6);
    // The limit's scale is the drive's power rating, which a reference store
    // without the connection does not know: the image changed, and the
    // second connection below reads the amperes.
    EXPECT_NE(DriveDouble(kPeakLimit), imageLimitBefore);
    EXPECT_EQ(DriveInt(kInterpolation), 5);
    EXPECT_EQ(DriveInt(kCommutationType), 2);
    EXPECT_EQ(DriveInt(kSyncCount), 0);
    EXPECT_EQ(DriveInt(kVelocityCode), 0x0202);
    EXPECT_EQ(DriveInt(kPageDistance), 3);
    // The drive's own continuous current limit (its power board's rating)
    // is above the motor's continuous current too: both limits come down.
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Peak current limit was set to motor peak current");
    EXPECT_EQ(boxes->ShownBoxes()[1].text, "Continuous current limit was set to motor continuous current");
    EXPECT_NEAR(qvx_motor::GetDouble(kContinuousLimit), 2.0, 1e-3);

    // The server's cache forgets, and a second connection reads the drive.
    qvx_motor::SetInt(kWhole, 7);
    qvx_motor::SetFloat(kPoles, 12.0f);
    qvx_motor::SetDouble(kPeakLimit, 8.0);
    rig.adapter->Disconnect();
    ASSERT_TRUE(rig.Connect());
    LONG result = 0;
    ASSERT_EQ(rig.pellix->ReadProjectFromDrive(&result), S_OK);
    ASSERT_EQ(result, 1);

    std::unique_ptr<CMotorDataObject> again = CreateMotorDataObject("");
    std::unique_ptr<CMotorFeedbackObject> feedbackAgain = CreateMotorFeedbackObject(motorServices.GetOptionCode());
    feedbackAgain->SetMotor(again.get());
    EXPECT_EQ(again->TypeName, motor->TypeName);
    EXPECT_EQ(again->Poles, motor->Poles);
    EXPECT_EQ(again->PeakCurrent, motor->PeakCurrent);
    EXPECT_EQ(again->ContinuousCurrent, motor->ContinuousCurrent);
    EXPECT_EQ(again->VelocityUnits, motor->VelocityUnits);
    EXPECT_EQ(again->PolePitchUnits, motor->PolePitchUnits);
    EXPECT_EQ(feedbackAgain->Resolution, feedback->Resolution);
    EXPECT_EQ(feedbackAgain->PositionInterpolation, feedback->PositionInterpolation);
    EXPECT_EQ(feedbackAgain->SyncCountsSet, feedback->SyncCountsSet);
    EXPECT_EQ(again->EncoderLineCount, 1000);
    EXPECT_NEAR(qvx_motor::GetDouble(kPeakLimit), 4.0, 0.01);
}

}  // namespace
}  // namespace editors_e2e
