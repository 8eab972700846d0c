// The Motor page's document over the recording fake server with the real
// drive adapter, drive models and transfer manager: objects by type name and
// option code, the apply order and the two checks that follow it.

#include "MotorFixture.h"

#include <algorithm>
#include <typeinfo>

#include "AdapterServices.h"
#include "VirtualDriveClock.h"
#include "app/connection/COMDriveAdapter.h"
#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlSection.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/DriveModelRegistry.h"
#include "app/model/Feedback.h"
#include "app/model/MonitoringSection.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/StartupOptionsSettings.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/transfer/TransferManagerRegistry.h"
#include "app/model/transfer/TransferRegistration.h"
#include "app/motor/ACInductionMotorObject.h"
#include "app/motor/BrushlessMotorObject.h"
#include "app/motor/MotorDataDocument.h"
#include "app/motor/MotorFeedbackEEObject.h"
#include "app/motor/MotorFeedbackSE_HObject.h"
#include "app/units/UnitDefinitions.h"
#include "tests/app/model/ModelFixture.h"

namespace motor_test {
namespace {

class MotorDocumentTest : public MotorTest {
protected:
    static void SetUpTestSuite()
    {
        DefineUnits();
        qvx_drive::RegisterTransferFactories();
    }
    void SetUp() override
    {
        MotorTest::SetUp();
        adapter = std::make_unique<kv_drive::COMDriveAdapter>(server.pellix.p, nullptr, &clock);
        server.adapter = adapter.get();
    }
    void TearDown() override
    {
        if (translationSet)
            SetUserUnitsTranslation(previousTranslation);
        qvx_drive::IDataRequester* key = adapter.get();
        server.adapter = nullptr;
        kv_drive::ReleaseTransferManager(key);
        adapter.reset();
        qvx_drive::ReleaseDriveModels(key);
        MotorTest::TearDown();
    }
    qvx_drive::DriveModel& Model(int index)
    {
        return *qvx_drive::GetDriveModel(static_cast<qvx_drive::IDataRequester*>(adapter.get()), index);
    }
    qvx_drive::DriveModel& Edited() { return Model(1); }
    // The application's translation, the drive giving the motor's speeds in
    // the motor-page unit `word` (distance code, time code).
    void MotorPageUnit(int word)
    {
        previousTranslation = SetUserUnitsTranslation(&translation);
        translationSet = true;
        Int(CUserUnitsTranslation::kMotorPageVelocityCode, word);
        translation.ReadDriveScaling();
    }
    // A motor encoder of `lines` lines a revolution as both models' shared
    // velocity feedback.
    void MotorEncoder(double lines)
    {
        for (int index : {0, 1}) {
            qvx_drive::DriveModel& model = Model(index);
            qvx_drive::test::GiveEverySignal(model.GetControlBoard().GetBoard());
            std::unique_ptr<qvx_drive::Device> device =
                qvx_drive::CreateDevice(qvx_drive::kDeviceMotorFeedback, qvx_drive::kFeedbackEncoder, 0, model);
            auto* encoder = dynamic_cast<qvx_drive::Feedback*>(device.get());
            ASSERT_NE(encoder, nullptr);
            encoder->SetUnit(kRevUnit);
            encoder->SetResolution(lines);
            model.GetPowerStage().SetMotorFeedback(encoder);
            model.GetControl().GetDriveConfiguration().SetSource(
                qvx_drive::kSlotVelocityFeedback, qvx_drive::ControlSource(qvx_drive::kSourceMotorFeedback, 0));
        }
    }
    static constexpr int kRevUnit = 13;
    std::size_t IndexOf(const std::string& call) const
    {
        const std::vector<std::string> calls = Calls();
        return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
    }

    VirtualDriveClock clock;
    std::unique_ptr<kv_drive::COMDriveAdapter> adapter;
    CUserUnitsTranslation translation;
    CUserUnitsTranslation* previousTranslation = nullptr;
    bool translationSet = false;
};

TEST_F(MotorDocumentTest, TheDocumentMakesItsObjectsFromTheTypeNameAndTheOptionCode)
{
    Int(0x30010, 0);
    motorServices.optionCode = 3;
    CMotorDataDocument document;
    EXPECT_EQ(document.GetMotorObject(), nullptr);
    document.Open();
    ASSERT_NE(document.GetMotorObject(), nullptr);
    EXPECT_EQ(typeid(*document.GetMotorObject()), typeid(CBrushlessMotorObject));
    EXPECT_EQ(typeid(*document.GetFeedbackObject()), typeid(CMotorFeedbackSE_HObject));
    EXPECT_EQ(document.GetFeedbackObject()->GetMotor(), document.GetMotorObject());

    EXPECT_EQ(document.ChangeMotorType("Brushless"), 0);
    EXPECT_EQ(typeid(*document.GetMotorObject()), typeid(CBrushlessMotorObject));
    EXPECT_EQ(document.ChangeMotorType("AC Induction"), 2);
    EXPECT_EQ(typeid(*document.GetMotorObject()), typeid(CACInductionMotorObject));
    EXPECT_EQ(document.GetFeedbackObject()->GetMotor(), document.GetMotorObject());
    EXPECT_EQ(document.ChangeMotorType("No Motor Type Selected"), 2);
    EXPECT_EQ(typeid(*document.GetMotorObject()), typeid(CMotorDataObject));
    EXPECT_EQ(document.GetMotorObject()->TypeName, "No Motor Type Selected");
    EXPECT_EQ(document.GetFeedbackObject()->GetMotor(), document.GetMotorObject());

    motorServices.optionCode = 0;
    document.CreateFeedbackObject();
    EXPECT_EQ(typeid(*document.GetFeedbackObject()), typeid(CMotorFeedbackEEObject));
}

TEST_F(MotorDocumentTest, ApplyWritesTheFeedbackThenTheMotorThenReadsTheModelBack)
{
    Int(0x30010, 0);
    Float(0x1E000F, 4);
    CMotorDataDocument document;
    document.Open();
    document.GetMotorObject()->MaximumSpeed = 3000;
    fake->ClearCalls();
    ASSERT_TRUE(document.Apply());
    const std::size_t feedback = IndexOf(PellixCall("WriteParameterVerifiedToDrive", 0x40180000));
    const std::size_t identity = IndexOf(PellixCall("SetParameterString", 0x1E0000, ""));
    const std::size_t commutationType = IndexOf(PellixCall("SetParameterValueInt", 0x2D0004, 2));
    const std::size_t readBack = IndexOf(PellixCall("GetParameterValueFloat", 0x1E0008));
    EXPECT_LT(feedback, identity);
    EXPECT_LT(identity, commutationType);
    EXPECT_LT(commutationType, readBack);
    EXPECT_LT(readBack, Calls().size());
    EXPECT_EQ(motorServices.sourceDependentWrites, 1);
    // The edited model took the motor's maximum speed from the server.
    EXPECT_EQ(Edited().GetPowerStage().GetMotor().GetMaximumSpeed(),
              Model(0).GetPowerStage().GetMotor().GetMaximumSpeed());
}

// The factory's motor: 3000 rpm on a 4000-line encoder, 16000 counts a
// revolution, the over speed at its 800000 counts a second and the limits at
// 2900 rpm. The limits are counts a second times the encoder's scale; the
// motor's speed is in rpm: held to the motor's maximum in one unit, they
// stand, and a lower maximum pulls them in to it.
TEST_F(MotorDocumentTest, VelocityLimitsAreHeldToTheMaximumSpeedInTheEncodersCounts)
{
    CMotorDataDocument document;
    for (const int transfer : {26, 39, 46})
        kv_drive::GetTransferManager(adapter.get())->EnsureTransfer(transfer);
    MotorEncoder(4000);
    MotorPageUnit(0x0201);
    const double scale = Edited().GetSourceScale(qvx_drive::kSlotVelocityFeedback, 2);
    ASSERT_GT(scale, 0);
    ASSERT_NE(scale, 1);
    const double countsPerRpm = 16000.0 / 60;
    qvx_drive::VelocityIndicationSettings& limits = Edited().GetMonitoring().GetVelocityIndication();
    limits.SetMotorOverSpeedLimit(3000 * countsPerRpm * scale);
    limits.SetPositiveVelocityLimit(2900 * countsPerRpm * scale);
    limits.SetNegativeVelocityLimit(-2900 * countsPerRpm * scale);
    struct Case {
        double maximumRpm;
        double overSpeedRpm;  // after the check
        double limitRpm;
        std::size_t boxes;
    };
    const Case cases[] = {{3000, 3000, 2900, 0}, {1500, 1500, 1500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maximumRpm);
        for (int index : {0, 1})
            Model(index).GetPowerStage().GetMotor().SetMaximumSpeed(c.maximumRpm);
        document.CheckVelocityLimits();
        EXPECT_NEAR(limits.GetMotorOverSpeedLimit() / scale / countsPerRpm, c.overSpeedRpm, 1e-6);
        EXPECT_NEAR(limits.GetPositiveVelocityLimit() / scale / countsPerRpm, c.limitRpm, 1e-6);
        EXPECT_NEAR(limits.GetNegativeVelocityLimit() / scale / countsPerRpm, -c.limitRpm, 1e-6);
        EXPECT_EQ(boxes->ShownBoxes().size(), c.boxes);
    }
}

TEST_F(MotorDocumentTest, VelocityLimitsFollowTheMaximumSpeedAndPhaseDetectLeavesInduction)
{
    CMotorDataDocument document;
    // The transfers read the server once when they are made.
    for (const int transfer : {26, 39, 46})
        kv_drive::GetTransferManager(adapter.get())->EnsureTransfer(transfer);
    // Without feedback scaling the limits are counts a second, as the drive
    // gives the motor's speed here.
    MotorPageUnit(0x0102);
    qvx_drive::VelocityIndicationSettings& limits = Edited().GetMonitoring().GetVelocityIndication();
    Edited().GetPowerStage().GetMotor().SetMaximumSpeed(3000);
    limits.SetPositiveVelocityLimit(3500);
    limits.SetNegativeVelocityLimit(-2000);
    limits.SetMotorOverSpeedLimit(3000);
    fake->ClearCalls();
    document.CheckVelocityLimits();
    EXPECT_EQ(limits.GetPositiveVelocityLimit(), 3000);
    EXPECT_EQ(limits.GetNegativeVelocityLimit(), -2000);
    EXPECT_EQ(limits.GetMotorOverSpeedLimit(), 3000);
    ASSERT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_EQ(boxes->ShownBoxes()[0].text, "Velocity limits were adjusted to match the motor's Max Speed.");
    EXPECT_EQ(boxes->ShownBoxes()[0].type, UINT(MB_OK));
    // The write compares with what the server holds first (a model without
    // feedback scaling then sends nothing).
    EXPECT_EQ(Calls({"GetParameterValueDouble"}).front(), PellixCall("GetParameterValueDouble", 0x330000));

    // Nothing to adjust: no write, no message.
    fake->ClearCalls();
    document.CheckVelocityLimits();
    EXPECT_EQ(boxes->ShownBoxes().size(), 1u);
    EXPECT_TRUE(Calls().empty());

    // Permanent magnet: phase detection stays; induction: cleared, written, told.
    qvx_drive::StartupOptionsSettings& startup = Edited().GetControl().GetStartupOptions();
    startup.SetPhaseDetect(qvx_drive::StartupOptionsSettings::kPhaseDetectImmediately);
    document.CheckPhaseDetect();
    EXPECT_EQ(startup.GetPhaseDetect(), qvx_drive::StartupOptionsSettings::kPhaseDetectImmediately);
    Edited().GetPowerStage().GetMotor().SetDynamicsKind(1);
    document.CheckPhaseDetect();
    EXPECT_EQ(startup.GetPhaseDetect(), qvx_drive::StartupOptionsSettings::kPhaseDetectNone);
    ASSERT_EQ(boxes->ShownBoxes().size(), 2u);
    EXPECT_EQ(boxes->ShownBoxes()[1].text, "Disabled phase detect in Power-Up Settings.");
}

}  // namespace
}  // namespace motor_test
