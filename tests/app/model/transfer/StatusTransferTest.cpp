/*
 * Checks the transfers that carry status values from the parameter server into the drive model. A
 * fake server is given values by code, a transfer is built over it with a drive and an edited
 * model, and ReadIntoModel moves the values across; the tests then look at both models, the
 * returned flag and the fake's call log. Four classes keep their status in a record and share the
 * cases from RecordCases, while the analog and PWM classes fill device sensors and have tests of
 * their own. The last two tests put six classes side by side, for writes and for block requests.
 */
#include "TransferTestRig.h"

#include "ModelFixture.h"

#include "app/model/CreateDevice.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/AnalogStatusTransfer.h"
#include "app/model/transfer/CurrentStatusTransfer.h"
#include "app/model/transfer/PWMStatusTransfer.h"
#include "app/model/transfer/PositionStatusTransfer.h"
#include "app/model/transfer/PowerBridgeStatusTransfer.h"
#include "app/model/transfer/VelocityStatusTransfer.h"

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

using StatusTransferTest = TransferRig;

// One record status class: how to make its transfer and where a value lands.
struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<ClassTransfer>(Fake*, DriveModel*, DriveModel*)> make;
    // The class number sits in the upper 16 bits and the parameter's index in the lower 16. The
    // index need not be the slot in the record: 0x2000B lands in slot 16 of the current status,
    // while 0x3B0001 lands in slot 1 of the position status.
    int code;
    // Holds an int or a double. Position serves the int 7, and a later test asks which alternative
    // is held so that it can serve a new value of the same type.
    Fake::Value served;
    double stored;
    // Takes the model as an argument so that one function can show both that the drive model was
    // filled and that the edited model was not.
    std::function<double(DriveModel&)> value;
};

// In each row the served and the stored number are equal, because these records take the server's
// number unscaled.
std::vector<RecordCase> RecordCases()
{
    return {
        {"current",
         [](Fake* f, DriveModel* d, DriveModel* e) { return std::make_unique<CurrentStatusTransfer>(f, d, e); },
         0x2000B, 1.0, 1.0, [](DriveModel& m) { return m.GetControl().GetCurrentStatus().GetValue(16); }},
        {"position",
         [](Fake* f, DriveModel* d, DriveModel* e) { return std::make_unique<PositionStatusTransfer>(f, d, e); },
         0x3B0001, 7, 7.0, [](DriveModel& m) { return m.GetControl().GetPositionStatus().GetValue(1); }},
        // The power board is not read: a loop rate of 0 must not keep the
        // velocity out of the record.
        {"velocity",
         [](Fake* f, DriveModel* d, DriveModel* e) { return std::make_unique<VelocityStatusTransfer>(f, d, e); },
         0x320002, 2.5, 2.5, [](DriveModel& m) { return m.GetControl().GetVelocityStatus().GetValue(2); }},
        {"power bridge",
         [](Fake* f, DriveModel* d, DriveModel* e) { return std::make_unique<PowerBridgeStatusTransfer>(f, d, e); },
         0x70003, 1.25, 1.25, [](DriveModel& m) { return m.GetControl().GetPowerBridgeStatus().GetValue(3); }},
    };
}

// Selects the edited model twice, through SetSelectEdited(1) and through the argument 1, and still
// expects the value in the drive model, zero in the edited one and the selection back at 0.
TEST_F(StatusTransferTest, RecordStatusReadsIntoTheDriveValuesWhateverTheArgument)
{
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.name);
        // The server and both models are made anew for each case, so a value read for one class
        // cannot make the comparison for the next one pass.
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        server.Define(c.code, c.served);
        auto transfer = c.make(&server, &driveValues, &editedValues);
        transfer->SetSelectEdited(1);

        EXPECT_TRUE(transfer->ReadIntoModel(1)) << "the drive now holds something other than the edited record";
        EXPECT_EQ(c.value(driveValues), c.stored);
        EXPECT_EQ(c.value(editedValues), 0.0);
        EXPECT_EQ(transfer->GetSelectEdited(), 0);
    }
}

// The flag from ReadIntoModel compares the drive record with the edited one. It is true at first
// because the edited record is still zero, false once RevertEdits has copied the drive's values
// over, and true again when the server's value moves.
TEST_F(StatusTransferTest, AnEqualReadIsNotToldAndARevertedRecordTellsTheNextChange)
{
    for (const RecordCase& c : RecordCases()) {
        SCOPED_TRACE(c.name);
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        server.Define(c.code, c.served);
        auto transfer = c.make(&server, &driveValues, &editedValues);
        ASSERT_TRUE(transfer->ReadIntoModel(0));
        transfer->RevertEdits();
        EXPECT_EQ(c.value(editedValues), c.stored);
        EXPECT_FALSE(transfer->ReadIntoModel(0)) << "the same values read again";

        // Keeps the type the case serves and picks a number that differs from it: 9 against the
        // int 7, and 0.75 against 1.0, 2.5 and 1.25.
        server.Define(c.code, std::holds_alternative<int>(c.served) ? Fake::Value(9) : Fake::Value(0.75));
        EXPECT_TRUE(transfer->ReadIntoModel(0));
    }
}

// Storage and display are separate steps: ReadIntoModel keeps the raw 1000.0, and scale and format
// come into play in GetValue. A code without a format, such as 0x20013, shows 0.
TEST_F(StatusTransferTest, TheCurrentStatusIsStoredAsTheServerHoldsItAndGetValueQuantises)
{
    // One step of a turn split into 65536 parts. 1000 / kAngleScale is about 10.4 million steps,
    // far above 65535, so GetValue yields 65535 steps, just under two pi.
    constexpr double kAngleScale = std::numbers::pi / 32768.0;
    fake.Define(0x2000B, 1000.0);  // an electrical angle
    fake.Define(0x20002, 0.3);
    CurrentStatusTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);

    EXPECT_EQ(drive.GetControl().GetCurrentStatus().GetValue(16), 1000.0) << "not multiplied by the angle scale";
    EXPECT_EQ(drive.GetControl().GetCurrentStatus().GetValue(0), 0.3);
    EXPECT_DOUBLE_EQ(transfer.GetScale(0x2000B), kAngleScale);
    EXPECT_DOUBLE_EQ(transfer.GetScaleDivisor(0x2000B), kAngleScale);
    EXPECT_EQ(transfer.GetScale(0x20013), 1.0);
    EXPECT_EQ(transfer.GetFormat(0x20013), nullptr);

    // The angle is held in 16 unsigned bits: 1000 / scale lies beyond them,
    // so the value shown is the largest the format carries.
    EXPECT_NEAR(transfer.GetValue(0x2000B, 1.0), 65535 * kAngleScale, kAngleScale);
    EXPECT_NEAR(transfer.GetValue(0x20002, 1.0), 0.3, 1.0 / 16384);
    EXPECT_EQ(transfer.GetValue(0x20013, 1.0), 0.0);

    double resolution = 0, minimum = 0, maximum = 0;
    // A resolution of 1/65536 with a minimum of -32768 fits a signed 32-bit number with 16
    // fraction bits: -2^31 / 65536 = -32768.
    transfer.GetRange(0x20000, &resolution, &minimum, &maximum);
    EXPECT_EQ(resolution, 1.0 / 65536);
    EXPECT_EQ(minimum, -32768.0);
}

// The number of codes read is the board's input count, capped at four. With 2 inputs two codes are
// fetched; with 6 inputs four are, and the sensors on inputs 4 and 5 stay at 0.
TEST_F(StatusTransferTest, AnalogStatusReadsTheBoardsInputsUpToFour)
{
    struct Case {
        int inputs;
        std::vector<int> codes;
    };
    const std::vector<Case> cases = {
        {2, {0xC0000, 0xC0001}},
        {6, {0xC0000, 0xC0001, 0xC0002, 0xC0003}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        Fake server;
        DriveModel driveValues;
        DriveModel editedValues;
        driveValues.GetControlBoard().GetBoard().SetIoCount(ControlBoardSettings::kIoAnalogInputs, c.inputs);
        std::vector<Device*> devices;
        for (int input = 0; input < c.inputs; ++input) {
            devices.push_back(driveValues.GetPowerStage().GetDevices().AddDevice(
                CreateDevice(kDeviceAnalogSensor, 0, input, driveValues), 1));
        }
        // Eight codes are defined, more than either case may read, so a read past the limit would
        // find a value and show up in the list of codes compared below.
        for (int input = 0; input < 8; ++input)
            server.Define(0xC0000 + input, 0.5 + input);

        AnalogStatusTransfer transfer(&server, &driveValues, &editedValues);
        EXPECT_TRUE(transfer.ReadIntoModel(0));

        std::vector<int> read;
        for (const Fake::Call& call : server.Calls(Fake::kGetDouble))
            read.push_back(call.code);
        EXPECT_EQ(read, c.codes);
        for (int input = 0; input < c.inputs; ++input) {
            // Input 3 expects 3.5, and input 4 expects 0.0 although the server holds 4.5 for it.
            const double expected = input < 4 ? 0.5 + input : 0.0;
            EXPECT_EQ(devices[static_cast<std::size_t>(input)]->GetSensor(0)->GetValue(), expected) << input;
        }
    }
}

// Both readings are divided by 100 on their way into one sensor: 150.0 becomes the value 1.5 and
// 40.0 the second value 0.4.
TEST_F(StatusTransferTest, PwmStatusPutsBothReadingsIntoTheServingSensor)
{
    GiveEverySignal(drive.GetControlBoard().GetBoard());
    GiveEverySignal(edited.GetControlBoard().GetBoard());
    Device* served = drive.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDevicePWMSensor, 0, 0, drive), 1);
    Device* shown = edited.GetPowerStage().GetDevices().AddDevice(CreateDevice(kDevicePWMSensor, 0, 0, edited), 0);
    fake.Define(0x580000, 150.0);
    fake.Define(0x580001, 40.0);

    PWMStatusTransfer transfer(&fake, &drive, &edited);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    EXPECT_DOUBLE_EQ(served->GetSensor(0)->GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(served->GetSensor(0)->GetSecondValue(), 0.4);
    EXPECT_EQ(shown->GetSensor(0)->GetValue(), 0.0) << "the edited model was not selected";

    EXPECT_TRUE(transfer.ReadIntoModel(1));
    EXPECT_NEAR(transfer.GetValue(0x580000, 1.0), 1.5, 0.01);
    EXPECT_NEAR(transfer.GetValue(0x580001, 1.0), 0.4, 0.01);
    EXPECT_EQ(transfer.GetValue(0x580002, 1.0), 0.0);
}

// The fake's log has to stay empty for per-parameter and for block writes, even for the current
// status, whose two records are made to differ first.
TEST_F(StatusTransferTest, AWriteOfAnyStatusClassAnswersFalseAndMakesNoCall)
{
    fake.Define(0x2000B, 5.0);
    // The order counts: the current status must stay at index 1, since transfers[1] is the one
    // read below.
    std::vector<std::unique_ptr<ClassTransfer>> transfers;
    transfers.push_back(std::make_unique<AnalogStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<CurrentStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PositionStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PowerBridgeStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PWMStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<VelocityStatusTransfer>(&fake, &drive, &edited));
    // The current status now differs between the models.
    transfers[1]->ReadIntoModel(0);
    // Drops the gets logged by that read, so that what remains can come from the writes alone.
    fake.ClearLog();
    for (const auto& transfer : transfers) {
        EXPECT_FALSE(transfer->WriteToDrive(true, true));
        EXPECT_FALSE(transfer->WriteToDrive(false, false));
    }
    ExpectCalls(fake, {});
}

// A block code is 0x40000000 with the class number in bits 16 and up, so class 0xC asks for
// 0x400C0000. The expected calls follow the order in which the transfers are pushed.
TEST_F(StatusTransferTest, EachStatusClassRequestsItsBlock)
{
    std::vector<std::unique_ptr<ClassTransfer>> transfers;
    transfers.push_back(std::make_unique<AnalogStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<CurrentStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PositionStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PowerBridgeStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<PWMStatusTransfer>(&fake, &drive, &edited));
    transfers.push_back(std::make_unique<VelocityStatusTransfer>(&fake, &drive, &edited));
    for (const auto& transfer : transfers)
        EXPECT_TRUE(transfer->ReadFromDrive(true));
    ExpectCalls(fake, {{Fake::kRead, 0x400C0000, 0, false, 1},
                       {Fake::kRead, 0x40020000, 0, false, 1},
                       {Fake::kRead, 0x403B0000, 0, false, 1},
                       {Fake::kRead, 0x40070000, 0, false, 1},
                       {Fake::kRead, 0x40580000, 0, false, 1},
                       {Fake::kRead, 0x40320000, 0, false, 1}});
}

}  // namespace
