/*
 * Checks how AuxFeedbackTransfer carries the auxiliary encoder between the drive's codes and the
 * two models. ReadIntoModel fills the drive model, RevertEdits brings the edited model in line
 * with it, and a test then changes the edited encoder and calls WriteToDrive. The fake drive logs
 * the calls, so their exact order can be compared, and after a write the drive model must match
 * the edited one. The encoder exists only while feedback source 3 names it.
 */
#include "TransferTestRig.h"

#include "app/model/ControlBoardSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/Encoder.h"
#include "app/model/EncoderInput.h"
#include "app/model/IndexInput.h"
#include "app/model/transfer/AuxFeedbackTransfer.h"

#include <cfloat>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

class AuxFeedbackTest : public TransferRig {
protected:
    // The rig has to be set up first. The signals go to the drive's board and are then copied, so
    // both models start with the same inputs.
    void SetUp() override
    {
        TransferRig::SetUp();
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        board.AddSignal(std::make_unique<EncoderInput>(1));
        board.AddSignal(std::make_unique<IndexInput>(1));
        edited.GetControlBoard().GetBoard().CopyFrom(board);
        // The auxiliary encoder is the position feedback.
        for (DriveModel* model : {&drive, &edited})
            model->GetControl().GetDriveConfiguration().SetSource(3, ControlSource(kSourceAuxiliaryEncoder, 0));
        fake.Define(0x240022, 1);
        fake.Define(0x240023, 1);
        fake.Define(0x240024, 4000.0);
        fake.Define(0x240025, std::string("Lines/mm"));
        fake.Define(0x240026, 0);
        fake.Define(0x240027, 1);
        fake.Define(0x40240000, 0);
    }

    // Gives null when the model has no such encoder. The tests use that to see that the device is
    // gone, and assert on it before they use the pointer.
    static Encoder* EncoderOf(DriveModel& model)
    {
        return dynamic_cast<Encoder*>(
            model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceAuxiliaryEncoder, 0), 2));
    }

    AuxFeedbackTransfer transfer{&fake, &drive, &edited};
};

TEST_F(AuxFeedbackTest, ReadTakesTheUnitFromTheLinearFlagAndTheResolutionText)
{
    struct Case {
        int linear;
        const char* text;
        int unit;
    };
    // Only a flag of exactly 1 gives unit 14, whatever the text says; 0 and 2 both give 13 even
    // with "Lines/mm".
    const Case cases[] = {
        {1, "Lines/mm", 14}, {1, "Lines/furlong", 14},  // no registered length unit
        {1, "no slash", 14}, {0, "Lines/mm", 13},      {2, "Lines/mm", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fake.Define(0x240023, c.linear);
        fake.Define(0x240025, std::string(c.text));
        EXPECT_TRUE(transfer.ReadIntoModel(0));
        const Encoder* encoder = EncoderOf(drive);
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->GetUnit(), c.unit);
        EXPECT_EQ(encoder->GetResolution(), 1000.0) << "4000 edges are 1000 lines";
        EXPECT_EQ(encoder->GetIndexCount(), 1);
    }
}

TEST_F(AuxFeedbackTest, PolaritySurvivesAWriteAndARead)
{
    // The code 0x240026 holds the opposite of the model's polarity: 0 is written as 1 and 1 as 0.
    // Reading back must invert it again, or the value would flip on each round trip.
    for (int polarity : {0, 1}) {
        SCOPED_TRACE(polarity);
        transfer.ReadIntoModel(0);
        transfer.RevertEdits();
        Encoder* encoder = EncoderOf(edited);
        ASSERT_NE(encoder, nullptr);
        encoder->SetPolarity(polarity);
        encoder->SetResolution(encoder->GetResolution() + 1.0);  // some change to write
        fake.ClearLog();
        EXPECT_TRUE(transfer.WriteToDrive(true, true));
        EXPECT_EQ(fake.CachedNumber(0x240026), polarity == 0 ? 1.0 : 0.0);
        transfer.ReadIntoModel(0);
        ASSERT_NE(EncoderOf(drive), nullptr);
        EXPECT_EQ(EncoderOf(drive)->GetPolarity(), polarity);
    }
}

TEST_F(AuxFeedbackTest, WriteSetsTheEncoderAndWritesItsBlock)
{
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    Encoder* encoder = EncoderOf(edited);
    ASSERT_NE(encoder, nullptr);
    encoder->SetResolution(500.0);
    encoder->SetIndexCount(0);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    // The 500 lines go out as 4 * 500 = 2000 edges. The polarity code is 0 because the model read
    // polarity 1 from it. The block write has to come last, after the values it covers.
    ExpectCalls(fake, {SetInt(0x240022, 1), SetInt(0x240026, 0), SetInt(0x240023, 1), Call(Fake::kSetString, 0x240025),
                       SetDouble(0x240024, 2000.0), SetInt(0x240027, 0), Write(0x40240000, false)});
    // The expected call above names only the code of the string, so its text is checked here.
    ASSERT_EQ(fake.Calls(Fake::kSetString).size(), 1u);
    EXPECT_EQ(fake.Calls(Fake::kSetString)[0].text, "Lines/mm");
    EXPECT_TRUE(EncoderOf(drive)->Equals(*EncoderOf(edited)));

    // No longer the feedback: the encoder is switched off.
    edited.GetControl().GetDriveConfiguration().SetSource(3, ControlSource(kSourceNone, 0));
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(false, true));
    // Switching off touches the enable code and the block; the other encoder codes are left as
    // they are.
    ExpectCalls(fake, {SetInt(0x240022, 0), Write(0x40240000, false)});
    EXPECT_EQ(EncoderOf(drive), nullptr);

    // No range can contain a maximum of -1 here, so an output that still holds it was not written.
    double resolution = -1.0, minimum = -1.0, maximum = -1.0;
    transfer.GetRange(0x240024, &resolution, &minimum, &maximum);
    EXPECT_EQ(maximum, DBL_MAX);
    EXPECT_EQ(minimum, 0.0);
    resolution = minimum = maximum = -1.0;
    transfer.GetRange(0x240023, &resolution, &minimum, &maximum);
    EXPECT_EQ(maximum, -1.0) << "other codes leave the outputs";
}

}  // namespace
