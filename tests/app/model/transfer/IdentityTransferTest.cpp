/*
 * Checks the transfers that identify a drive: its firmware features and version, its control board
 * signals and its power board ratings. The tests fill a fake server with parameter codes, run a
 * read, a revert or a write, and inspect the drive and edited models. Feature and signal codes
 * come in an older and a newer arrangement, and a marker code in the fake selects the newer one.
 * The control board read also depends on values already in the model, the mode word for its
 * signals and the rated peak current for the current sensor, so tests set those first.
 */
#include "TransferTestRig.h"

#include "app/model/CurrentSensor.h"
#include "app/model/DigitalSignal.h"
#include "app/model/LinearCalibration.h"
#include "app/model/transfer/ControlBoardFirmwareTransfer.h"
#include "app/model/transfer/ControlBoardTransfer.h"
#include "app/model/transfer/PowerBoardTransfer.h"

#include <map>
#include <utility>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Defining this code makes the firmware transfer use the newer feature codes and count the
// resource banks.
constexpr int kNewerFunctionality = 0x4E006A;
// Marker that makes the board transfer use the newer entry layout. It is also the base of the
// newer step entry, but NewerEntry defines only the codes 1 and 5 above its base, so the marker
// has to be made available separately.
constexpr int kNewerLayout = 0x4E008C;

using Codes = std::map<int, int>;

void DefineAll(Fake& fake, const Codes& codes)
{
    for (const auto& [code, value] : codes)
        fake.Define(code, value);
}

// An older-layout functionality entry at the code using the inputs.
Codes OlderEntry(int code, int inputs, int shared = 0)
{
    // Presence is at the code itself and the input mask one above it. OlderEntry(0x4E0010, 0x2)
    // gives 1 at 0x4E0010, 2 at 0x4E0011 and 0 at 0x4E0012.
    return {{code, 1}, {code + 1, inputs}, {code + 2, shared}};
}

// A newer-layout entry at the code using the inputs.
Codes NewerEntry(int code, int inputs)
{
    // The code itself is left undefined: presence is one above it and the input mask five above.
    // NewerEntry(0x4E00B3, 0x3) gives 1 at 0x4E00B4 and 3 at 0x4E00B8.
    return {{code + 1, 1}, {code + 5, inputs}};
}

Codes Merge(std::initializer_list<Codes> parts)
{
    Codes all;
    for (const Codes& part : parts)
        all.insert(part.begin(), part.end());
    return all;
}

int CountDevicesOfKind(DriveModel& model, int list, int32_t kind)
{
    int count = 0;
    for (const auto& device : model.GetPowerStage().GetDevices().GetDevices(list))
        count += device->GetKind() == kind ? 1 : 0;
    return count;
}

using IdentityTransferTest = TransferRig;

TEST_F(IdentityTransferTest, OlderFirmwareFeatureBitsAndUnchangedBankCounts)
{
    fake.Define(0x4E0033, 1);  // velocity loop present
    fake.Define(0x4E0038, 0);  // position loop missing
    fake.Define(0x4E003D, 1);  // capture present
    fake.Define(0x4E0399, 1);  // a bank entry older firmware never looks at
    // Set before the read, so that finding 5 afterwards proves the bank entry was not counted and
    // the count was not reset either.
    drive.GetControlBoard().GetFirmware().SetResourceCount(0, 5);

    ControlBoardFirmwareTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);

    const uint32_t missing = drive.GetControlBoard().GetFirmware().GetMissingFeatures();
    EXPECT_EQ(missing & 0x7Cu, 0u) << "bits 2 to 6 are taken as present";
    EXPECT_NE(missing & (1u << 13), 0u);
    EXPECT_EQ(missing & 1u, 0u);
    EXPECT_NE(missing & 2u, 0u);
    EXPECT_EQ(missing & (1u << 7), 0u);
    EXPECT_NE(missing & (1u << 8), 0u) << "a failed get means missing";
    EXPECT_EQ(drive.GetControlBoard().GetFirmware().GetResourceCount(0), 5);
    EXPECT_EQ(drive.GetControlBoard().GetFirmware().GetInterfaceInputCount(), 4);
}

TEST_F(IdentityTransferTest, NewerFirmwareBankCountsGoToTheDriveRecord)
{
    // Banks of one kind lie 39 codes apart. A bank read as 0 ends the count, so the fourth analog
    // input bank is not reached, while a failed get is passed over: the analog outputs give 3 from
    // the first, third and fourth bank. A value of 2 counts as one bank, so the digital outputs
    // give 4, not 8.
    fake.Define(kNewerFunctionality, 1);
    fake.Define(0x340007, 1);
    // Analog inputs: 1, 1, 0, 1 gives 2.
    DefineAll(fake, {{0x4E0399, 1}, {0x4E0399 + 39, 1}, {0x4E0399 + 78, 0}, {0x4E0399 + 117, 1}});
    // Analog outputs: a failed get skips that bank.
    DefineAll(fake, {{0x4E0435, 1}, {0x4E0435 + 39, 1}, {0x4E0435 + 78, 1}, {0x4E0435 + 117, 1}});
    fake.Fail(0x4E0435 + 39, Fake::kGetInt);
    // Digital inputs: nothing offered.
    // Digital outputs: all four.
    DefineAll(fake, {{0x4E02FD, 2}, {0x4E02FD + 39, 2}, {0x4E02FD + 78, 2}, {0x4E02FD + 117, 2}});
    fake.Define(0x4E04D0, 1);
    fake.Define(0x4E0073, 0);

    ControlBoardFirmwareTransfer transfer(&fake, &drive, &edited);
    // Argument 1 selects the edited model for the features and the interface input count, but the
    // resource counts still go to the drive record, so the edited count stays 0.
    EXPECT_TRUE(transfer.ReadIntoModel(1)) << "the drive record now differs from the edited one";

    const auto& driveFirmware = drive.GetControlBoard().GetFirmware();
    EXPECT_EQ(driveFirmware.GetResourceCount(0), 2);
    EXPECT_EQ(driveFirmware.GetResourceCount(1), 3);
    EXPECT_EQ(driveFirmware.GetResourceCount(6), 0);
    EXPECT_EQ(driveFirmware.GetResourceCount(7), 4);
    const auto& editedFirmware = edited.GetControlBoard().GetFirmware();
    EXPECT_EQ(editedFirmware.GetResourceCount(0), 0);
    EXPECT_EQ(editedFirmware.GetMissingFeatures() & (1u << 13), 0u);
    EXPECT_NE(editedFirmware.GetMissingFeatures() & (1u << 2), 0u);
    EXPECT_EQ(editedFirmware.GetInterfaceInputCount(), 8);
}

// The server holds no feature values until the drive's project is read: a
// read before then finds every feature missing, and each later read shows
// the features the drive has now, in either model.
TEST_F(IdentityTransferTest, EachReadShowsTheFeaturesTheServerNowHolds)
{
    constexpr uint32_t kVelocity = 1u << 0, kPosition = 1u << 1, kBit2 = 1u << 2, kMotionEngine = 1u << 12,
                       kBit13 = 1u << 13;
    fake.Define(kNewerFunctionality, 1);
    ControlBoardFirmwareTransfer transfer(&fake, &drive, &edited);
    // Both passes use one fake, so the second starts with the values the first defined. The
    // failures set at the top hide them again and bring back the state before the project was
    // read.
    for (int select : {0, 1}) {
        SCOPED_TRACE(select);
        const auto& record = (select == 0 ? drive : edited).GetControlBoard().GetFirmware();
        fake.Fail(0x4E006B, Fake::kGetInt);
        fake.Fail(0x4E007C, Fake::kGetInt);
        fake.Fail(0x4E04D0, Fake::kGetInt);
        transfer.ReadIntoModel(select);
        const uint32_t before = record.GetMissingFeatures();
        EXPECT_EQ(before & (kVelocity | kMotionEngine | kBit13), kVelocity | kMotionEngine | kBit13);

        fake.Fail(0x4E006B, Fake::kGetInt, false);
        fake.Fail(0x4E007C, Fake::kGetInt, false);
        fake.Fail(0x4E04D0, Fake::kGetInt, false);
        fake.Define(0x4E006B, 1);
        fake.Define(0x4E007C, 2);
        fake.Define(0x4E04D0, 1);
        fake.Define(0x4E006D, 0);
        transfer.ReadIntoModel(select);
        EXPECT_EQ(record.GetMissingFeatures() & (kVelocity | kMotionEngine | kBit13), 0u);
        EXPECT_TRUE(record.LacksFeature(1)) << "a feature read as 0 stays missing";
        EXPECT_TRUE(record.LacksFeature(2)) << "an undefined feature stays missing";

        // A feature the drive no longer offers is missing again.
        fake.Define(0x4E006B, 0);
        transfer.ReadIntoModel(select);
        EXPECT_EQ(record.GetMissingFeatures() & (kVelocity | kPosition | kBit2 | kMotionEngine | kBit13),
                  kVelocity | kPosition | kBit2);
    }
}

TEST_F(IdentityTransferTest, FirmwareWriteCallsImmediateAndBlock)
{
    for (bool immediate : {true, false}) {
        SCOPED_TRACE(immediate ? "immediate" : "block");
        // These objects hide the fixture's of the same names. Each mode needs its own, since a
        // write updates the drive model and would leave the second mode nothing to send.
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        fake.Define(0x2C0001, std::string("Drive 1.2.3.4"));
        fake.Define(0x2C000B, 0);
        fake.Define(0x2C000C, 0);
        edited.GetControlBoard().GetFirmware().SetVersionText("Drive 7.3.0.0");
        edited.GetControlBoard().GetFirmware().SetNetworkKind(1);
        ControlBoardFirmwareTransfer transfer(&fake, &drive, &edited);
        EXPECT_TRUE(transfer.WriteToDrive(immediate, true));

        // Each changed value is set and then read back. Immediate mode writes each code to the
        // drive between those two steps; block mode leaves that to one write of 0x402C0000 after
        // the last read-back.
        std::vector<ExpectedCall> expected = {Call(Fake::kSetString, 0x2C0001)};
        if (immediate)
            expected.push_back(Write(0x2C0001, true));
        expected.push_back(Call(Fake::kGetString, 0x2C0001));
        expected.push_back(SetInt(0x2C000B, 1));
        if (immediate)
            expected.push_back(Write(0x2C000B, true));
        expected.push_back(Call(Fake::kGetInt, 0x2C000B));
        if (!immediate)
            expected.push_back(Write(0x402C0000, true));
        ExpectCalls(fake, expected);
        EXPECT_EQ(drive.GetControlBoard().GetFirmware().GetVersionText(), "Drive 7.3.0.0");
        EXPECT_EQ(drive.GetControlBoard().GetFirmware().GetVersionNumber(0), 7);
        EXPECT_EQ(drive.GetControlBoard().GetFirmware().GetNetworkKind(), 1);
    }
}

TEST_F(IdentityTransferTest, BoardAndPowerBoardNeverWrite)
{
    // Both edits are real differences, so the empty log shows that these transfers refuse to
    // write, not that they found nothing to do.
    edited.GetControlBoard().GetBoard().SetSerialNumber("changed");
    edited.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(9.0);
    ControlBoardTransfer board(&fake, &drive, &edited);
    PowerBoardTransfer power(&fake, &drive, &edited);
    for (bool immediate : {true, false}) {
        EXPECT_FALSE(board.WriteToDrive(immediate, false));
        EXPECT_FALSE(power.WriteToDrive(immediate, false));
    }
    EXPECT_TRUE(fake.Log().empty()) << Describe(fake.Log());
}

TEST_F(IdentityTransferTest, IoCountsSerialNumberStorageSizesAndModeWord)
{
    // A count of 0xFFFF is taken as 0, and so is a storage size of -1. The other counts turn into
    // signals numbered from 0: 3 digital inputs give indices 0 to 2, so index 3 must not be found.
    DefineAll(fake, {{0x230008, 0xFFFF}, {0x230009, 2}, {0x230006, 3}, {0x230007, 1}});
    DefineAll(fake, {{0x23001D, -1}, {0x23001E, 100}, {0x23001F, 7}, {0x230015, -1}});
    fake.Define(0x230011, std::string("SN-42"));
    // The mode word has to be in the model before the read, which decides from it whether the
    // board gets a commutation input: 2 gives none, 3 gives one.
    drive.GetControlBoard().GetFirmware().SetModeWord(2);

    ControlBoardTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    const ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
    EXPECT_EQ(board.GetSerialNumber(), "SN-42");
    EXPECT_EQ(board.GetIoCount(0), 0);
    EXPECT_FALSE(board.HasSignalKind(kSignalAnalogInput));
    EXPECT_NE(board.FindSignal(kSignalAnalogOutput, 1), nullptr);
    EXPECT_NE(board.FindSignal(kSignalDigitalInput, 2), nullptr);
    EXPECT_EQ(board.FindSignal(kSignalDigitalInput, 3), nullptr);
    EXPECT_EQ(board.GetResourceCount(0), 0);
    EXPECT_EQ(board.GetResourceCount(1), 100);
    EXPECT_EQ(board.GetResourceCount(2), 7);
    EXPECT_EQ(board.GetResourceCount(3), 0);
    EXPECT_FALSE(board.HasSignalKind(kSignalCommutationInput)) << "mode word 2 has no commutation input";
    EXPECT_NE(board.FindSignal(kSignalEncoderInput, 0), nullptr);
    EXPECT_NE(board.FindSignal(kSignalCurrentSense, 0), nullptr);

    drive.GetControlBoard().GetFirmware().SetModeWord(3);
    transfer.ReadIntoModel(0);
    EXPECT_TRUE(board.HasSignalKind(kSignalCommutationInput));
}

// One set of parameter values with the signals that must and must not be found after a read. The
// pairs are signal kind and index, and newer makes the layout marker available.
struct SignalCase {
    const char* name;
    bool newer;
    Codes codes;
    std::vector<std::pair<int32_t, int32_t>> kept;
    std::vector<std::pair<int32_t, int32_t>> discarded;
};

TEST_F(IdentityTransferTest, FunctionalitySignalsInBothLayouts)
{
    // Signals that need two lines are judged by distinct bits. An older auxiliary encoder with
    // masks 0x1 and 0x2 is kept; with 0x1 twice it is dropped and takes its index input along.
    // Newer entries must hold both bits in one mask, 0x3 for the encoder and 0x300 for step and
    // direction. PWM stands without a direction input, but direction without PWM is dropped. Older
    // captures and extender banks are dropped when the capture unit or the channel is absent.
    const std::vector<SignalCase> cases = {
        {"older aux encoder on two inputs with its index",
         false,
         Merge({OlderEntry(0x4E000B, 0x1), OlderEntry(0x4E0010, 0x2), OlderEntry(0x4E0015, 0x4)}),
         {{kSignalEncoderInput, 1}, {kSignalIndexInput, 1}},
         {}},
        {"older aux encoder on one input: discarded with its index",
         false,
         Merge({OlderEntry(0x4E000B, 0x1), OlderEntry(0x4E0010, 0x1), OlderEntry(0x4E0015, 0x4)}),
         {},
         {{kSignalEncoderInput, 1}, {kSignalIndexInput, 1}}},
        {"older captures: the second shares the unit's input, the third is not offered",
         false,
         Merge({OlderEntry(0x4E003D, 0x10), OlderEntry(0x4E001A, 0x20), OlderEntry(0x4E001F, 0x10)}),
         {{kSignalCaptureInput, 0}},
         {{kSignalCaptureInput, 1}, {kSignalCaptureInput, 2}}},
        {"older captures without the capture unit",
         false,
         Merge({OlderEntry(0x4E001A, 0x20)}),
         {},
         {{kSignalCaptureInput, 0}}},
        {"older emulation, hall timing and thermistor",
         false,
         Merge({OlderEntry(0x4E002E, 0x40), OlderEntry(0x4E0029, 0x80), Codes{{0x4E0060, 1}}}),
         {{kSignalEncoderOutput, 0}, {kSignalCommutationTiming, 0}, {kSignalThermistorInput, 0}},
         {}},
        {"older extender bus with one of three banks",
         false,
         Merge({Codes{{0x4E023A, 1}}, OlderEntry(0x4E0239, 0), OlderEntry(0x4E0398, 0)}),
         {{kSignalExtenderBus, 0}, {kSignalExtenderBus, 1}},
         {{kSignalExtenderBus, 2}, {kSignalExtenderBus, 3}}},
        {"older extender banks without the channel",
         false,
         Merge({OlderEntry(0x4E0239, 0), OlderEntry(0x4E0398, 0)}),
         {},
         {{kSignalExtenderBus, 0}, {kSignalExtenderBus, 1}}},
        {"older PWM with direction",
         false,
         Merge({OlderEntry(0x4E0056, 0x100), OlderEntry(0x4E005B, 0x200)}),
         {{kSignalPWMInput, 0}, {kSignalPWMDirInput, 0}},
         {}},
        {"older PWM without direction",
         false,
         Merge({OlderEntry(0x4E0056, 0x100)}),
         {{kSignalPWMInput, 0}},
         {{kSignalPWMDirInput, 0}}},
        {"older direction without PWM",
         false,
         Merge({OlderEntry(0x4E005B, 0x200)}),
         {},
         {{kSignalPWMInput, 0}, {kSignalPWMDirInput, 0}}},
        {"older step and direction",
         false,
         Merge({OlderEntry(0x4E0001, 0x400), OlderEntry(0x4E0006, 0x800)}),
         {{kSignalStepAndDirInput, 0}},
         {}},
        {"older step alone", false, Merge({OlderEntry(0x4E0001, 0x400)}), {}, {{kSignalStepAndDirInput, 0}}},
        {"newer aux encoder with both inputs in one entry, and its index",
         true,
         Merge({NewerEntry(0x4E00B3, 0x3), NewerEntry(0x4E00DA, 0x4)}),
         {{kSignalEncoderInput, 1}, {kSignalIndexInput, 1}},
         {}},
        {"newer aux encoder: the older B entry does not count",
         true,
         Merge({NewerEntry(0x4E00B3, 0x1), OlderEntry(0x4E0010, 0x2), NewerEntry(0x4E00DA, 0x4)}),
         {},
         {{kSignalEncoderInput, 1}, {kSignalIndexInput, 1}}},
        {"newer captures, emulation, hall timing and thermistor",
         true,
         Merge({Codes{{0x4E0101, 1}}, NewerEntry(0x4E0101, 0x1), NewerEntry(0x4E0128, 0x2), NewerEntry(0x4E014F, 0x1),
                Codes{{0x4E0212, 1}}, NewerEntry(0x4E0212, 0x8), NewerEntry(0x4E01EB, 0x10), Codes{{0x4E0084, 1}}}),
         {{kSignalCaptureInput, 0},
          {kSignalEncoderOutput, 0},
          {kSignalCommutationTiming, 0},
          {kSignalThermistorInput, 0}},
         {{kSignalCaptureInput, 1}, {kSignalCaptureInput, 2}}},
        {"newer layout ignores the older codes",
         true,
         Merge({OlderEntry(0x4E0029, 0x80), Codes{{0x4E0060, 1}}, OlderEntry(0x4E0056, 0x100)}),
         {},
         {{kSignalCommutationTiming, 0}, {kSignalThermistorInput, 0}, {kSignalPWMInput, 0}}},
        {"newer extender bus and banks",
         true,
         Merge({Codes{{0x4E023A, 1}}, NewerEntry(0x4E0239, 0), NewerEntry(0x4E0434, 0), NewerEntry(0x4E0260, 0)}),
         {{kSignalExtenderBus, 0}, {kSignalExtenderBus, 2}, {kSignalExtenderBus, 3}},
         {{kSignalExtenderBus, 1}}},
        {"newer PWM and direction",
         true,
         Merge({NewerEntry(0x4E019D, 0x20), NewerEntry(0x4E01C4, 0x40)}),
         {{kSignalPWMInput, 0}, {kSignalPWMDirInput, 0}},
         {}},
        {"newer step and direction from one entry",
         true,
         Merge({NewerEntry(0x4E008C, 0x300)}),
         {{kSignalStepAndDirInput, 0}},
         {}},
        {"newer step and direction on one input",
         true,
         Merge({NewerEntry(0x4E008C, 0x100), OlderEntry(0x4E0006, 0x200)}),
         {},
         {{kSignalStepAndDirInput, 0}}},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh objects for each case, hiding the fixture's, keep the codes and signals of one
        // case from satisfying the next.
        Fake fake;
        DriveModel drive;
        DriveModel edited;
        DefineAll(fake, c.codes);
        if (c.newer)
            fake.SetAvailable(kNewerLayout, true);
        ControlBoardTransfer transfer(&fake, &drive, &edited);
        transfer.ReadIntoModel(0);
        const ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        for (const auto& [kind, index] : c.kept)
            EXPECT_NE(board.FindSignal(kind, index), nullptr) << "kept: kind " << kind << " index " << index;
        for (const auto& [kind, index] : c.discarded)
            EXPECT_EQ(board.FindSignal(kind, index), nullptr) << "discarded: kind " << kind << " index " << index;
    }
}

TEST_F(IdentityTransferTest, ReadingTheBoardTwiceKeepsItsSignalsAndOneCurrentSensor)
{
    DefineAll(fake, {{0x230008, 2}, {0x230006, 4}, {0x230007, 2}});
    DefineAll(fake, Merge({OlderEntry(0x4E000B, 0x1), OlderEntry(0x4E0010, 0x2), OlderEntry(0x4E0015, 0x4),
                           OlderEntry(0x4E003D, 0x10), OlderEntry(0x4E001A, 0x20), OlderEntry(0x4E0056, 0x100),
                           Codes{{0x4E0060, 1}}}));
    drive.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(10.0);

    ControlBoardTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    transfer.RevertEdits();
    const ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
    // A copy of the pointers, so that the later comparison shows whether a repeated read updates
    // the same signal objects or builds new ones.
    const std::vector<ControlSignal*> first = board.GetSignals();
    ASSERT_EQ(CountDevicesOfKind(drive, 2, kDeviceCurrentSensor), 1);
    // Held as a bare pointer across the reads that replace the sensor. The last check still uses
    // it, so a replaced device must not be deleted while the models live.
    Device* firstSensor = drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(5, 0), 2);
    ASSERT_NE(firstSensor, nullptr);

    // The auxiliary encoder's wiring changes between the reads.
    fake.Define(0x4E0010 + 1, 0x8);
    // The current sensor is rebuilt from this rating: with 20 the expected gain is 40, twice the
    // rated peak current.
    drive.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(20.0);
    transfer.ReadIntoModel(0);
    transfer.ReadIntoModel(0);

    EXPECT_EQ(board.GetSignals(), first) << "the same objects, each kind and index once";
    EXPECT_EQ(CountDevicesOfKind(drive, 2, kDeviceCurrentSensor), 1);
    auto* encoder = dynamic_cast<DigitalSignal*>(board.FindSignal(kSignalEncoderInput, 1));
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->GetUsedInputs(), 0x9u);
    auto* sensor =
        dynamic_cast<CurrentSensor*>(drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(5, 0), 2));
    ASSERT_NE(sensor, nullptr);
    auto* calibration = dynamic_cast<LinearCalibration*>(sensor->GetCalibration());
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->GetGain(), 40.0);
    // The edited model still shares the drive's signals and keeps its sensor.
    EXPECT_TRUE(edited.GetControlBoard().GetBoard().Equals(board));
    EXPECT_EQ(CountDevicesOfKind(edited, 2, kDeviceCurrentSensor), 1);
    // The replaced sensor is still a valid object (kept by the lists).
    EXPECT_EQ(firstSensor->GetKind(), kDeviceCurrentSensor);
}

TEST_F(IdentityTransferTest, RevertGivesTheEditedModelACurrentSensor)
{
    drive.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(5.0);
    ControlBoardTransfer transfer(&fake, &drive, &edited);
    transfer.ReadIntoModel(0);
    // The edited model must get its own sensor, equal to the drive's but a different object. The
    // second revert below must not add another one beside it.
    transfer.RevertEdits();
    Device* driveSensor = drive.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(5, 0), 2);
    Device* editedSensor = edited.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(5, 0), 2);
    ASSERT_NE(driveSensor, nullptr);
    ASSERT_NE(editedSensor, nullptr);
    EXPECT_NE(driveSensor, editedSensor);
    EXPECT_TRUE(editedSensor->Equals(*driveSensor));
    transfer.RevertEdits();
    EXPECT_EQ(CountDevicesOfKind(edited, 2, kDeviceCurrentSensor), 1);
}

TEST_F(IdentityTransferTest, PowerBoardReadScalesAndValues)
{
    fake.Define(0x190023, 8.0);  // kHz, read as a double
    fake.Define(0x19000B, 123);  // tenths of an ampere
    fake.Define(0x19000C, 61);
    fake.Define(0x190008, 4000);
    fake.Define(0x190022, 1);  // internal shunt
    fake.Define(0x190019, 2);
    fake.Define(0x190021, 6);
    fake.Define(0x19001A, 150);
    fake.Define(0x190020, 33);
    PowerBoardTransfer transfer(&fake, &drive, &edited);
    // Raw numbers are scaled on the way in: 8.0 becomes 8000, 123 becomes 12.3 and 4000 becomes
    // 400. The shunt record takes its values unscaled, such as 150 and 33.
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    const PowerBoard& board = drive.GetPowerStage().GetPowerBoard();
    EXPECT_EQ(board.GetSwitchingFrequency(), 8000.0);
    EXPECT_NEAR(board.GetRatedPeakCurrent(), 12.3, 1e-12);
    EXPECT_NEAR(board.GetBusOverVoltage(), 400.0, 1e-9);
    EXPECT_EQ(board.GetShuntMaximumFrequency(), 2000.0);
    EXPECT_EQ(board.GetShuntMaximumContinuousCurrent(), 6.0);
    ASSERT_NE(board.GetShuntRecord(1), nullptr);
    EXPECT_EQ(board.GetShuntRecord(1)->GetValue(0), 150.0);
    EXPECT_EQ(board.GetShuntRecord(1)->GetValue(2), 33.0);

    transfer.RevertEdits();
    // After the revert both records are equal and the fake is unchanged, so the result is false.
    // It tells whether the models differ, not whether the read worked.
    EXPECT_FALSE(transfer.ReadIntoModel(0));
    edited.GetPowerStage().GetPowerBoard().SetRatedPeakCurrent(12.34);
    EXPECT_NEAR(transfer.GetValue(0x19000B, 1.0), 12.3, 1e-9);
    EXPECT_EQ(transfer.GetScale(0x19000B), 0.1);
    // The value the read fills is the one offered.
    EXPECT_EQ(transfer.GetValue(0x190021, 1.0), 6.0);
    EXPECT_EQ(transfer.GetValue(0x19001A, 1.0), 150.0);
    EXPECT_EQ(transfer.GetValue(0x123456, 1.0), 0.0);
    double resolution = 0, minimum = 0, maximum = 0;
    // The range follows the scale: one step is 0.1, and 65535 steps give the maximum of 6553.5.
    transfer.GetRange(0x19000B, &resolution, &minimum, &maximum);
    EXPECT_NEAR(resolution, 0.1, 1e-12);
    EXPECT_NEAR(maximum, 6553.5, 1e-9);

    // Without an internal shunt its values are not read.
    Fake noShunt;
    DriveModel drive2;
    DriveModel edited2;
    noShunt.Define(0x190022, 2);
    noShunt.Define(0x19001A, 150);
    PowerBoardTransfer second(&noShunt, &drive2, &edited2);
    second.ReadIntoModel(0);
    // Without this check the loop below would pass on an empty log. The loop looks at every logged
    // call, so even an availability check of 0x19001A would fail it.
    EXPECT_TRUE(noShunt.Calls(Fake::kGetInt).size() > 0);
    for (const auto& call : noShunt.Log())
        EXPECT_NE(call.code, 0x19001A);
    EXPECT_EQ(second.GetValue(0x19001A, 1.0), 0.0);
}

}  // namespace
