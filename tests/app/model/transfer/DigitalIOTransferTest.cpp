/*
 * Exercises the transfer of digital input and output settings, which the server holds as bit masks
 * and the models hold as devices with lists of functions. A read takes each mask and adds its
 * event or function number to the device of every set bit. A write gathers the bits again from the
 * edited devices and sets the masks that differ between the models. Active levels are masks too,
 * and the present states come from a separate poll. Codes have to be defined before a read, and a
 * device can be looked up only after a read or poll has created it.
 */
#include "TransferTestRig.h"

#include "app/model/ControlBoardSettings.h"
#include "app/model/DeviceLists.h"
#include "app/model/PDI.h"
#include "app/model/PDO.h"
#include "app/model/transfer/PDIODeviceTransfer.h"

#include <algorithm>
#include <set>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// These masks have one bit per signal but opposite senses: a set bit means active low for an input
// and active high for an output.
constexpr int kInputLevels = 0x120000;
constexpr int kOutputLevels = 0x110000;

// The mask codes of the drive, as the drive documents them: the events'
// input and output masks and the two function tables.
const std::vector<int> kInputEventCodes = {0x120012, 0x120002, 0x120003, 0x120013,
                                           0x12000D, 0x120004, 0x120029, 0x120006};
// The order of both tables matters, because a test compares them position by position with the
// codes in the order they are read.
const std::vector<int> kInputFunctionCodes = {0x120017, 0x120014, 0x120018, 0x120009, 0x12000C, 0x120027, 0x120028,
                                              0x120025, 0x120026, 0x120023, 0x12001B, 0x12001A, 0x120024, 0x12001C,
                                              0x12001D, 0x12001E, 0x12001F, 0x120020, 0x120005, 0x120011, 0x120007,
                                              0x12000E, 0x12000F, 0x120010, 0x120019};

class DigitalIOTest : public TransferRig {
protected:
    void SetUp() override
    {
        TransferRig::SetUp();
        GiveBoards(8, 4);
    }

    // Gives both models the same counts, as each device is found through the signals of its own
    // model's board. Call it before the first read, which creates devices according to these
    // counts.
    void GiveBoards(int inputs, int outputs)
    {
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        board.SetIoCount(ControlBoardSettings::kIoDigitalInputs, inputs);
        board.SetIoCount(ControlBoardSettings::kIoDigitalOutputs, outputs);
        edited.GetControlBoard().GetBoard().CopyFrom(board);
    }

    // Every mask of the drive and both level masks hold 0; output event
    // masks are the codes 0x110001 to 0x11006B, the output functions 0x110041
    // to 0x110050 and 0x110068, 0x110069.
    void DefineDrive()
    {
        for (int code : kInputEventCodes)
            fake.Define(code, 0);
        for (int code : kInputFunctionCodes)
            fake.Define(code, 0);
        for (int index = 0x01; index <= 0x6B; ++index)
            fake.Define(0x110000 | index, 0);
        fake.Define(kInputLevels, 0);
        fake.Define(kOutputLevels, 0);
        fake.Define(0x160000, 0);
        fake.Define(0x170000, 0);
    }

    // The drive's values read into both models.
    void ReadBoth()
    {
        // Index 0 fills the drive-values model and 1 the edited one. Afterwards they agree, so a
        // later write shows just what the test has edited, and the cleared log holds just that
        // write's calls.
        transfer.ReadIntoModel(0);
        transfer.ReadIntoModel(1);
        fake.ClearLog();
    }

    // Looks the device up by its signal, so i is both the input or output number and the bit
    // number in the masks. The result is null if no device uses the signal. The model keeps
    // ownership, so the tests look devices up again after each transfer.
    PDIO* Device(DriveModel& model, bool output, int i)
    {
        ControlBoardSettings& board = model.GetControlBoard().GetBoard();
        const ControlSignal* signal = board.FindSignal(output ? kSignalDigitalOutput : kSignalDigitalInput, i);
        return dynamic_cast<PDIO*>(model.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, 2));
    }

    std::vector<int> CodesOf(Op operation) const
    {
        std::vector<int> codes;
        for (const Fake::Call& call : fake.Calls(operation))
            codes.push_back(call.code);
        return codes;
    }

    // The rig's members belong to the base class and are constructed first, so their addresses are
    // valid here. The transfer works on those same objects and sees whatever a test changes in
    // them later.
    PDIODeviceTransfer transfer{&fake, &drive, &edited};
};

TEST_F(DigitalIOTest, ReadingZeroLevelMasksCreatesADeviceForEveryInputAndOutput)
{
    DefineDrive();
    // The result is true even though the edited model has no devices yet, so devices that exist
    // only on the drive's side do not count as a disagreement.
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    for (int i = 0; i < 8; ++i) {
        const PDIO* input = Device(drive, false, i);
        ASSERT_NE(input, nullptr) << i;
        EXPECT_EQ(input->GetKind(), kDevicePDI);
        EXPECT_EQ(input->GetActiveLevel(), 1) << "a clear bit of 0x120000 is active high";
        EXPECT_TRUE(input->GetGroup0Functions().empty());
    }
    for (int i = 0; i < 4; ++i) {
        const PDIO* output = Device(drive, true, i);
        ASSERT_NE(output, nullptr) << i;
        EXPECT_EQ(output->GetKind(), kDevicePDO);
        EXPECT_EQ(output->GetActiveLevel(), 0) << "a clear bit of 0x110000 is active low";
    }
    EXPECT_EQ(drive.GetPowerStage().GetDevices().GetDevices(2).size(), 12u);
    EXPECT_TRUE(edited.GetPowerStage().GetDevices().GetDevices(2).empty());
}

TEST_F(DigitalIOTest, ReadPutsEveryMaskBitIntoItsDeviceInTableOrder)
{
    DefineDrive();
    fake.Define(0x120012, 0x8);       // event 2 on input 3
    fake.Define(0x11006A, 0x3);       // event 29 on outputs 0 and 1
    fake.Define(0x11006B, 0x1);       // event 61 on output 0
    fake.Define(0x120007, 0x81);      // input function 24 on inputs 0 and 7
    fake.Define(0x110050, 0x4);       // output function 17 (user bit 15) on output 2
    fake.Define(kInputLevels, 0x2);   // input 1 active low
    fake.Define(kOutputLevels, 0x8);  // output 3 active high
    transfer.ReadIntoModel(0);

    const std::vector<int> reads = CodesOf(Fake::kGetInt);
    // The terms are input events, output events, input functions, output functions and the two
    // level masks. The input functions therefore start at 8 + 81 = 89 and end before 114, which is
    // the slice compared below.
    EXPECT_EQ(reads.size(), 8u + 81u + 25u + 18u + 2u) << "every row but event 119 reads each of its masks once";
    EXPECT_EQ(std::set<int>(reads.begin(), reads.end()).size(), reads.size());
    const auto at = [&](int code) { return std::find(reads.begin(), reads.end(), code) - reads.begin(); };
    EXPECT_EQ(at(0x11006A), at(0x11006B) + 1) << "event 29 comes right after event 61";
    EXPECT_LT(at(0x120006), at(0x110001)) << "the input event masks come before the output event masks";
    EXPECT_EQ(std::vector<int>(reads.begin(), reads.begin() + 8), kInputEventCodes);
    EXPECT_EQ(std::vector<int>(reads.begin() + 89, reads.begin() + 114), kInputFunctionCodes);

    EXPECT_EQ(Device(drive, false, 3)->GetGroup0Functions(), std::vector<int32_t>{2});
    // Output 0 has a bit in both event masks. Its list follows the order of reading and not the
    // numbers, so 61 stands before 29.
    EXPECT_EQ(Device(drive, true, 0)->GetGroup0Functions(), (std::vector<int32_t>{61, 29}));
    EXPECT_EQ(Device(drive, true, 1)->GetGroup0Functions(), std::vector<int32_t>{29});
    EXPECT_EQ(Device(drive, false, 0)->GetGroup1Functions(), std::vector<int32_t>{24});
    EXPECT_EQ(Device(drive, false, 7)->GetGroup1Functions(), std::vector<int32_t>{24});
    EXPECT_EQ(Device(drive, true, 2)->GetGroup1Functions(), std::vector<int32_t>{17});
    EXPECT_EQ(Device(drive, false, 1)->GetActiveLevel(), 0);
    EXPECT_EQ(Device(drive, false, 2)->GetActiveLevel(), 1);
    EXPECT_EQ(Device(drive, true, 3)->GetActiveLevel(), 1);
    EXPECT_EQ(Device(drive, true, 2)->GetActiveLevel(), 0);

    // A second read replaces the lists rather than adding to them.
    fake.Define(0x120012, 0);
    transfer.ReadIntoModel(0);
    EXPECT_TRUE(Device(drive, false, 3)->GetGroup0Functions().empty());
}

TEST_F(DigitalIOTest, ReadAnswersWhetherTheModelsAgree)
{
    DefineDrive();
    transfer.ReadIntoModel(0);
    EXPECT_TRUE(transfer.ReadIntoModel(1));
    fake.Define(0x120012, 0x8);
    // Only the edited model receives the new event, so the two disagree until the drive-values
    // model is read again as well.
    EXPECT_FALSE(transfer.ReadIntoModel(1)) << "input 3 now differs";
    EXPECT_TRUE(transfer.ReadIntoModel(0));
}

TEST_F(DigitalIOTest, AnEventOnAnInputIsSetAndWrittenSingly)
{
    DefineDrive();
    fake.Define(0x120012, 0x1);
    ReadBoth();
    // Moving the event from input 0 to input 3 changes two devices but a single mask, from 0x1 to
    // 0x8, so one set has to cover both.
    Device(edited, false, 0)->RemoveGroup0Function(2);
    Device(edited, false, 3)->AddGroup0Function(2);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    const auto sets = fake.Calls(Fake::kSetInt);
    ASSERT_EQ(sets.size(), 1u) << Describe(fake.Log());
    EXPECT_EQ(sets[0].code, 0x120012);
    EXPECT_EQ(sets[0].value, 0x8);
    const auto writes = fake.Calls(Fake::kWrite);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].code, 0x120012);
    // The single write is unverified although verification was asked for.
    EXPECT_FALSE(writes[0].verified);
    // The write is followed at once by the set.
    const auto& log = fake.Log();
    const auto set =
        std::find_if(log.begin(), log.end(), [](const Fake::Call& c) { return c.operation == Fake::kSetInt; });
    ASSERT_NE(set + 1, log.end());
    EXPECT_EQ((set + 1)->operation, Fake::kWrite);
    // The drive-values model holds what the server now has.
    EXPECT_EQ(Device(drive, false, 3)->GetGroup0Functions(), std::vector<int32_t>{2});
    EXPECT_TRUE(Device(drive, false, 0)->GetGroup0Functions().empty());
    EXPECT_TRUE(Device(drive, false, 3)->Equals(*Device(edited, false, 3)));
}

TEST_F(DigitalIOTest, AnEventWithoutMasksIsNeverWritten)
{
    DefineDrive();
    ReadBoth();
    // Event 119 has no mask to hold it. The difference between the models is ignored rather than
    // reported as a failure.
    Device(edited, true, 0)->AddGroup0Function(119);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(fake.Calls(Fake::kSetInt).empty()) << Describe(fake.Log());
    EXPECT_TRUE(fake.Calls(Fake::kWrite).empty());
}

TEST_F(DigitalIOTest, LevelsOfZeroSetTheInputBitAndClearTheOutputBit)
{
    DefineDrive();
    fake.Define(kOutputLevels, 0xF);
    ReadBoth();
    Device(edited, false, 0)->SetActiveLevel(0);
    Device(edited, true, 1)->SetActiveLevel(0);
    // Neither immediate nor verified writing is asked for, yet the level masks are still written
    // one by one and not as a block.
    EXPECT_TRUE(transfer.WriteToDrive(false, false));
    const auto sets = fake.Calls(Fake::kSetInt);
    ASSERT_EQ(sets.size(), 2u) << Describe(fake.Log());
    EXPECT_EQ(sets[0].code, kInputLevels);
    EXPECT_EQ(sets[0].value, 0x1);
    EXPECT_EQ(sets[1].code, kOutputLevels);
    // Active low clears the bit of an output: 0xF without bit 1 is 0xD. For input 0 above, the
    // same level sets bit 0.
    EXPECT_EQ(sets[1].value, 0xD);
    EXPECT_EQ(CodesOf(Fake::kWrite), (std::vector<int>{kInputLevels, kOutputLevels}));
    EXPECT_EQ(Device(drive, false, 0)->GetActiveLevel(), 0);
    EXPECT_EQ(Device(drive, true, 1)->GetActiveLevel(), 0);
}

TEST_F(DigitalIOTest, ADeviceOnlyInTheEditedModelIsNoDifference)
{
    DefineDrive();
    auto device = std::make_unique<PDI>();
    PDI* input = device.get();
    // The raw pointer stays usable after the move because the model then owns the same object. The
    // drive-values model has no device on input 0 to compare with, so the event causes no call at
    // all, not even a read.
    edited.AssignSignalToDevice(*input, kSignalDigitalInput, 0, true);
    edited.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);
    input->AddGroup0Function(2);
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    EXPECT_TRUE(fake.Log().empty()) << Describe(fake.Log());
}

TEST_F(DigitalIOTest, AFailedWriteMakesTheResultFalseAndTheOtherMasksAreStillWritten)
{
    DefineDrive();
    ReadBoth();
    Device(edited, false, 3)->AddGroup0Function(2);  // 0x120012
    Device(edited, false, 1)->AddGroup0Function(4);  // 0x120003
    Device(edited, false, 0)->SetActiveLevel(0);     // 0x120000

    struct Case {
        const char* name;
        int code;
        Op operation;
        bool result;
        std::vector<int> written;
    };
    // A failed write does not stop the masks after it. A failed set skips the write of its own
    // mask, since there would be nothing new to store, and the rest still go out. Code 0 stands
    // for no failure.
    const Case cases[] = {
        {"all succeed", 0, Fake::kWrite, true, {0x120012, 0x120003, kInputLevels}},
        {"write fails", 0x120012, Fake::kWrite, false, {0x120012, 0x120003, kInputLevels}},
        {"set fails", 0x120003, Fake::kSetInt, false, {0x120012, kInputLevels}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier case has changed the fake and the drive-values model. Clearing the masks and
        // reading them back turns the three edits into differences again, while the edited model
        // stays as it was.
        DefineDrive();
        if (c.code != 0)
            fake.Fail(c.code, c.operation);
        transfer.ReadIntoModel(0);
        fake.ClearLog();
        EXPECT_EQ(transfer.WriteToDrive(true, true), c.result);
        EXPECT_EQ(CodesOf(Fake::kWrite), c.written) << Describe(fake.Log());
        if (c.code != 0)
            fake.Fail(c.code, c.operation, false);
    }
}

TEST_F(DigitalIOTest, CountsAboveThirtyTwoUseTheMasksBitsOnly)
{
    GiveBoards(40, 40);
    DefineDrive();
    // -1 sets all 32 bits. Signals from 32 up have no bit, and shifting a 32-bit value that far is
    // undefined in C++, so the transfer must stop at 32 and create no devices for them. That
    // leaves 32 inputs and 32 outputs, 64 devices in all.
    fake.Define(0x120012, -1);
    fake.Define(kInputLevels, -1);
    fake.Define(0x160000, -1);
    EXPECT_TRUE(transfer.ReadIntoModel(0));
    for (int i = 0; i < 32; ++i) {
        ASSERT_NE(Device(drive, false, i), nullptr) << i;
        EXPECT_EQ(Device(drive, false, i)->GetGroup0Functions(), std::vector<int32_t>{2});
        EXPECT_EQ(Device(drive, false, i)->GetActiveLevel(), 0);
    }
    for (int i = 32; i < 40; ++i) {
        EXPECT_EQ(Device(drive, false, i), nullptr) << i;
        EXPECT_EQ(Device(drive, true, i), nullptr) << i;
    }
    EXPECT_TRUE(transfer.ReadFromDrive(false));
    EXPECT_EQ(Device(drive, false, 31)->GetState(), 1);
    EXPECT_EQ(drive.GetPowerStage().GetDevices().GetDevices(2).size(), 64u);

    transfer.RevertEdits();
    Device(edited, false, 31)->RemoveGroup0Function(2);
    fake.ClearLog();
    EXPECT_TRUE(transfer.WriteToDrive(true, true));
    const auto sets = fake.Calls(Fake::kSetInt);
    ASSERT_EQ(sets.size(), 1u) << Describe(fake.Log());
    // Removing input 31 clears the top bit of a full mask. The comparison is unsigned, as the
    // server's value is a signed integer whose sign bit is that same bit.
    EXPECT_EQ(static_cast<uint32_t>(sets[0].value), 0x7FFFFFFFu);
}

TEST_F(DigitalIOTest, ThePollSetsTheStatesOnlyWhenConnected)
{
    DefineDrive();
    fake.SetConnected(false);
    EXPECT_FALSE(transfer.ReadFromDrive(false));
    // Without a connection the poll stops after asking for it, so no mask is read and no device is
    // created.
    ExpectCalls(fake, {Call(Fake::kIsConnected, 0)});
    EXPECT_TRUE(drive.GetPowerStage().GetDevices().GetDevices(2).empty());

    fake.SetConnected(true);
    fake.ClearLog();
    fake.Define(0x160000, 0x5);
    fake.Define(0x170000, 0x2);
    // No settings have been read in this test, so the poll itself must create the devices it gives
    // states to. 0x5 turns on inputs 0 and 2, and 0x2 turns on output 1.
    EXPECT_TRUE(transfer.ReadFromDrive(true));
    ExpectCalls(fake, {Call(Fake::kIsConnected, 0),
                       {Fake::kRead, 0x160000, 0.0, false, 0},
                       Call(Fake::kGetInt, 0x160000),
                       {Fake::kRead, 0x170000, 0.0, false, 0},
                       Call(Fake::kGetInt, 0x170000)});
    EXPECT_EQ(Device(drive, false, 0)->GetState(), 1);
    EXPECT_EQ(Device(drive, false, 1)->GetState(), 0);
    EXPECT_EQ(Device(drive, false, 2)->GetState(), 1);
    EXPECT_EQ(Device(drive, true, 1)->GetState(), 1);

    fake.Fail(0x170000, Fake::kRead);
    EXPECT_FALSE(transfer.ReadFromDrive(false)) << "the outputs' mask was not read";
}

TEST_F(DigitalIOTest, RevertCopiesTheDriveDevicesAndDropsTheEditedOnlyOnes)
{
    GiveBoards(2, 1);
    DefineDrive();
    fake.Define(0x120012, 0x1);
    fake.Define(0x160000, 0x1);
    transfer.ReadIntoModel(0);
    transfer.ReadFromDrive(false);
    // The drive-values model loses input 1's device; the edited model has one.
    auto spare = drive.GetPowerStage().GetDevices().RemoveDeviceUsingSignalOf(Device(drive, false, 1), 2);
    ASSERT_NE(spare, nullptr);
    auto device = std::make_unique<PDI>();
    edited.AssignSignalToDevice(*device, kSignalDigitalInput, 1, true);
    edited.GetPowerStage().GetDevices().AddDevice(std::move(device), 2);

    transfer.RevertEdits();
    ASSERT_NE(Device(edited, false, 0), nullptr);
    // The edited device has to be an object of its own with equal contents. A shared one would let
    // later edits change the drive's values too.
    EXPECT_NE(Device(edited, false, 0), Device(drive, false, 0));
    EXPECT_TRUE(Device(edited, false, 0)->Equals(*Device(drive, false, 0)));
    EXPECT_EQ(Device(edited, false, 0)->GetGroup0Functions(), std::vector<int32_t>{2});
    EXPECT_EQ(Device(edited, false, 0)->GetState(), 1);
    // Input 1 has no device on the drive's side any more, so the revert removes the edited one
    // instead of keeping it.
    EXPECT_EQ(Device(edited, false, 1), nullptr);
    EXPECT_NE(Device(edited, true, 0), nullptr);
}

TEST_F(DigitalIOTest, DependsOnTheControlBoard)
{
    const int* classes = nullptr;
    // The transfer hands out a pointer to its own list, and the return value is the number of
    // entries that may be read from it.
    ASSERT_EQ(transfer.GetDependencies(&classes), 1);
    EXPECT_EQ(classes[0], 8);
}

}  // namespace
