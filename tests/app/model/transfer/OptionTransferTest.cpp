/*
 * Checks the transfers of optional devices: thermistor, emulated encoder, I/O board and analog
 * outputs. A device is found by its function number, and the configuration flag of that number in
 * each model says whether it is switched on. Reads build the device from the fake drive's
 * parameters or, for the I/O board, from flags and firmware counts. Writes bring the drive model
 * in line with the edited one, and the fake's log shows which parameters, if any, were touched.
 */
#include "TransferTestRig.h"

#include "app/model/AnalogOutput.h"
#include "app/model/ControlBoardFirmwareSettings.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/EmulatedEncoder.h"
#include "app/model/EncoderOutput.h"
#include "app/model/ExtenderBus.h"
#include "app/model/IOBoard.h"
#include "app/model/Thermistor.h"
#include "app/model/ThermistorInput.h"
#include "app/model/transfer/AnalogOutputTransfer.h"
#include "app/model/transfer/EmulatedEncoderTransfer.h"
#include "app/model/transfer/IOBoardTransfer.h"
#include "app/model/transfer/ThermistorTransfer.h"

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Gives the drive's board two analog outputs, a thermistor input, an encoder output and four
// extender buses, so that the options have signals to use. The copy to the edited board comes
// last, or it would miss the signals added after it.
class OptionTransferTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        board.SetIoCount(ControlBoardSettings::kIoAnalogOutputs, 2);
        board.AddSignal(std::make_unique<ThermistorInput>());
        board.AddSignal(std::make_unique<EncoderOutput>());
        for (int index = 0; index < 4; ++index)
            board.AddSignal(std::make_unique<ExtenderBus>(index));
        edited.GetControlBoard().GetBoard().CopyFrom(board);
    }

    static DeviceLists& Lists(DriveModel& model) { return model.GetPowerStage().GetDevices(); }
    static DriveConfigurationSettings& Config(DriveModel& model) { return model.GetControl().GetDriveConfiguration(); }
    // Switches a function in both models. Tests that need a difference between them set the flag
    // on the edited configuration directly.
    void SetFlag(int function, bool on)
    {
        Config(drive).SetDeviceFlag(function, on);
        Config(edited).SetDeviceFlag(function, on);
    }
    // Gives null both when no device has the function and when the device there is of another
    // type.
    template <class T>
    static T* Option(DriveModel& model, int function)
    {
        return dynamic_cast<T*>(Lists(model).FindDeviceForFunction(function));
    }
};

TEST_F(OptionTransferTest, ThermistorValuesGiveTheirDevices)
{
    ThermistorTransfer transfer{&fake, &drive, &edited};
    // The device also depends on its flag, so it is on for the whole table and the value alone
    // decides.
    SetFlag(13, true);
    struct Case {
        int value;
        bool device;
        int mode;
        int option;
    };
    // Values 1 to 3 give a device and anything outside that range gives none. Value 1 is mode 0;
    // values 2 and 3 are both mode 1 and differ in the option, 1 for 2 and 0 for 3.
    const Case cases[] = {{0, false, 0, 0}, {1, true, 0, 0},  {2, true, 1, 1},
                          {3, true, 1, 0},  {4, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A read that gives no device leaves the one there; start without.
        Lists(drive).RemoveDeviceUsingSignalOf(Option<Thermistor>(drive, 13), 2).reset();
        fake.Define(0x1B0006, c.value);
        transfer.ReadIntoModel(0);
        const Thermistor* thermistor = Option<Thermistor>(drive, 13);
        ASSERT_EQ(thermistor != nullptr, c.device);
        if (thermistor != nullptr) {
            EXPECT_EQ(thermistor->GetMode(), c.mode);
            EXPECT_EQ(thermistor->GetOption(), c.option);
        }
    }
}

TEST_F(OptionTransferTest, ThermistorWritesItsValueOrZeroWhenOff)
{
    ThermistorTransfer transfer{&fake, &drive, &edited};
    fake.Define(0x1B0006, 1);
    fake.Define(0x401B0000, 0);
    SetFlag(13, true);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    // Mode 1 with option 1 encodes as 2, the reverse of the table used for reading.
    Option<Thermistor>(edited, 13)->SetMode(1);
    Option<Thermistor>(edited, 13)->SetOption(1);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // The value has no write of its own even in immediate mode: it is set, and the block write
    // that follows takes it along.
    ExpectCalls(fake, {SetInt(0x1B0006, 2), Write(0x401B0000, false)});
    EXPECT_EQ(Option<Thermistor>(drive, 13)->GetOption(), 1);

    // Switched off: not cleared, but the unused value is set; the block
    // is written as the device went.
    Config(edited).SetDeviceFlag(13, false);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    ExpectCalls(fake, {SetInt(0x1B0006, 0), Write(0x401B0000, false)});
    // Clearing the edited flag is enough: the write drops the device from both models.
    EXPECT_EQ(Option<Thermistor>(edited, 13), nullptr);
    EXPECT_EQ(Option<Thermistor>(drive, 13), nullptr);

    // Off with no device: only the unused value.
    fake.ClearLog();
    fake.Fail(0x1B0006, Fake::kSetInt);
    EXPECT_FALSE(transfer.WriteToDrive(true, true)) << "the unused value's set decides";
    // With no device to remove there is no block write, so the failed set alone makes the answer
    // false.
    ExpectCalls(fake, {SetInt(0x1B0006, 0)});
}

TEST_F(OptionTransferTest, EncoderReadRoundsToTheDriveSteps)
{
    EmulatedEncoderTransfer transfer{&fake, &drive, &edited};
    SetFlag(16, true);
    struct Case {
        int divide;
        int position;
        int counts;
        int expectedDivide;
        int expectedPosition;
        int expectedCounts;
    };
    // The index position is rounded to a multiple of four times the divide amount, with halves
    // going up: for 2 the step is 8, so 1001 becomes 1000 and 1004 becomes 1008; for 32 the step
    // is 128, so 200 becomes 256. The output counts use a fixed step of 4: 6 becomes 8, 5 becomes
    // 4 and 2 becomes 4.
    const Case cases[] = {
        {2, 1001, 6, 2, 1000, 8},
        {2, 1004, 5, 2, 1008, 4},
        {3, 1001, 0, 1, 1000, 0},  // a divide amount of 3 keeps the default
        {32, 200, 2, 32, 256, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        fake.Define(0x42000D, 1);
        fake.Define(0x42000B, c.divide);
        fake.Define(0x42000F, c.position);
        fake.Define(0x42000E, c.counts);
        transfer.ReadIntoModel(0);
        const EmulatedEncoder* encoder = Option<EmulatedEncoder>(drive, 16);
        ASSERT_NE(encoder, nullptr);
        EXPECT_EQ(encoder->GetMode(), 1);
        EXPECT_EQ(encoder->GetDivideAmount(), c.expectedDivide);
        EXPECT_EQ(encoder->GetIndexPosition(), c.expectedPosition);
        EXPECT_EQ(encoder->GetOutputCounts(), c.expectedCounts);
    }
    // Taken out first so that the null below can come only from the read creating nothing, not be
    // hidden by the encoder of the last case.
    Lists(drive).RemoveDeviceUsingSignalOf(Option<EmulatedEncoder>(drive, 16), 2).reset();
    fake.Define(0x42000D, 2);
    transfer.ReadIntoModel(0);
    EXPECT_EQ(Option<EmulatedEncoder>(drive, 16), nullptr) << "a type above 1 is no encoder";
}

TEST_F(OptionTransferTest, EncoderWritesItsFourCodesAndTheBlock)
{
    EmulatedEncoderTransfer transfer{&fake, &drive, &edited};
    for (int code : {0x42000B, 0x42000D, 0x42000E, 0x42000F})
        fake.Define(code, 0);
    fake.Define(0x40420000, 0);
    SetFlag(16, true);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    EmulatedEncoder* encoder = Option<EmulatedEncoder>(edited, 16);
    ASSERT_NE(encoder, nullptr);
    encoder->SetMode(1);
    encoder->SetDivideAmount(4);
    // Not a multiple of the step: a divide amount of 4 gives steps of 16, so 33 is expected to go
    // out as 32.
    encoder->SetIndexPosition(33);
    encoder->SetOutputCounts(1000);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // The type goes first, then the divide amount, position and counts. Each is only set, and one
    // block write closes the sequence.
    ExpectCalls(fake, {SetInt(0x42000D, 1), SetInt(0x42000B, 4), SetInt(0x42000F, 32), SetInt(0x42000E, 1000),
                       Write(0x40420000, false)});

    double resolution = 0.0, minimum = 0.0, maximum = 0.0;
    transfer.GetRange(0x42000E, &resolution, &minimum, &maximum);
    // The counts range over the non-negative 32-bit integers, whereas the index position may be
    // negative down to the 32-bit minimum.
    EXPECT_EQ(maximum, 2147483647.0);
    EXPECT_EQ(minimum, 0.0);
    transfer.GetRange(0x42000F, &resolution, &minimum, &maximum);
    EXPECT_EQ(minimum, -2147483648.0);
    EXPECT_EQ(transfer.GetFormat(0x42000D), nullptr);

    // Switched off before any enabled option: cleared through the unused
    // value.
    Config(edited).SetDeviceFlag(16, false);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    // The zero type is expected twice before the single block write.
    ExpectCalls(fake, {SetInt(0x42000D, 0), SetInt(0x42000D, 0), Write(0x40420000, false)});
}

// The I/O board has no parameters of its own here. Its module limits come from the firmware's
// resource counts and its modules from the flags, so neither reading nor writing may reach the
// fake.
TEST_F(OptionTransferTest, IOBoardTakesItsMaximaFromTheFirmwareAndItsModulesFromTheFlags)
{
    IOBoardTransfer transfer{&fake, &drive, &edited};
    ControlBoardFirmwareSettings& firmware = drive.GetControlBoard().GetFirmware();
    firmware.SetResourceCount(0, 1);
    firmware.SetResourceCount(1, 1);
    firmware.SetResourceCount(6, 2);
    firmware.SetResourceCount(7, 1);
    // Function 7 is the board itself; the flags after it choose modules.
    SetFlag(7, true);
    SetFlag(9, true);
    SetFlag(10, true);
    SetFlag(11, true);
    SetFlag(12, true);  // two of type 7 is above its maximum: ignored
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    const IOBoard* board = Option<IOBoard>(drive, 7);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetMaximumModules(0), 1);
    EXPECT_EQ(board->GetMaximumModules(1), 1);
    EXPECT_EQ(board->GetMaximumModules(6), 2);
    EXPECT_EQ(board->GetMaximumModules(7), 1);
    // Flags 9, 10 and 11 together give one module of type 0 and two of type 6, both within their
    // limits. Flag 8 is off, so type 1 stays at zero.
    EXPECT_EQ(board->GetModuleCount(0), 1);
    EXPECT_EQ(board->GetModuleCount(1), 0);
    EXPECT_EQ(board->GetModuleCount(6), 2);
    EXPECT_EQ(board->GetModuleCount(7), 0);
    EXPECT_TRUE(fake.Log().empty()) << "no parameter is read";

    // A read that finds the same board keeps it.
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    // Compares addresses, not contents: an equal board must not be replaced, so pointers to it
    // stay valid.
    EXPECT_EQ(Option<IOBoard>(drive, 7), board);

    // The write copies the edited board into the drive-values model and sets
    // nothing.
    transfer.RevertEdits();
    // Set on the edited model alone, so the drive's board can gain the type 1 module only through
    // the write.
    Config(edited).SetDeviceFlag(8, true);
    // Argument 1 reads into the edited model, where 0 reads into the drive model.
    EXPECT_TRUE(transfer.ReadIntoModel(1));
    EXPECT_EQ(Option<IOBoard>(edited, 7)->GetModuleCount(1), 1);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(fake.Log().empty());
    ASSERT_NE(Option<IOBoard>(drive, 7), nullptr);
    EXPECT_EQ(Option<IOBoard>(drive, 7)->GetModuleCount(1), 1);
    EXPECT_TRUE(Option<IOBoard>(drive, 7)->Equals(*Option<IOBoard>(edited, 7)));
}

// For this transfer a false answer also reports that a difference was met, even though the copy
// succeeded, so callers cannot take it as a plain failure.
TEST_F(OptionTransferTest, AnAnalogOutputWriteThatMetAChangeAnswersFalse)
{
    AnalogOutputTransfer transfer{&fake, &drive, &edited};
    EXPECT_FALSE(transfer.ReadFromDrive(false));
    EXPECT_TRUE(transfer.WriteToDrive(true, true)) << "no output switched on or off";
    SetFlag(15, true);
    // The flag is on in both models, but only the edited one is read, which leaves output 1
    // missing from the drive values.
    transfer.ReadIntoModel(1);
    ASSERT_NE(Lists(edited).FindDeviceForFunction(15), nullptr);
    // Function 15 uses the analog output with index 1. Function 14 was not switched on and must
    // have no device.
    EXPECT_EQ(Lists(edited).FindDeviceForFunction(15)->GetSignal()->GetIndex(), 1);
    EXPECT_EQ(Lists(edited).FindDeviceForFunction(14), nullptr);
    EXPECT_FALSE(transfer.WriteToDrive(true, true)) << "output 1 is new to the drive values";
    ASSERT_NE(Lists(drive).FindDeviceForFunction(15), nullptr);
    // The drive model gets a device of its own, so later edits do not leak into the drive values.
    EXPECT_NE(Lists(drive).FindDeviceForFunction(15), Lists(edited).FindDeviceForFunction(15));
    EXPECT_TRUE(transfer.WriteToDrive(true, true)) << "nothing changed since";
    // The log was never cleared in this test, so this covers the reads as well as the three
    // writes.
    EXPECT_TRUE(fake.Log().empty());
}

}  // namespace
