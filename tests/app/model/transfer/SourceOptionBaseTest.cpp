/*
 * Tests the common write, read and revert sequences of SourceTransfer and OptionTransfer without a
 * drive. Two small subclasses supply two analog inputs or outputs and record the calls they
 * receive as text, so a test can compare both the choice and the order of calls. The fixture
 * places devices in the drive and edited models, runs one sequence and then checks that both
 * models hold equal but separate devices. The recorded calls pile up, so a test clears them before
 * it starts another sequence.
 */
#include "TransferTestRig.h"

#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/OptionTransfer.h"
#include "app/model/transfer/SourceTransfer.h"
#include "app/units/UnitDefinitions.h"

#include <string>

using namespace qvx_drive;
using namespace qvx_drive::test;

namespace {

// Formats a call such as "Write(0,1,2)". A negative second or third number is left out, so two
// numbers give "Clear(0,2)"; the first number is printed even if it is negative.
std::string Text(const char* name, int a, int b = -1, int c = -1)
{
    std::string text = std::string(name) + "(" + std::to_string(a);
    for (int value : {b, c}) {
        if (value >= 0)
            text += "," + std::to_string(value);
    }
    return text + ")";
}

// A source transfer over analog inputs 0 and 1 that records the calls of its
// slots; its devices are analog sensors on the input of the source's index.
class RecordingSourceTransfer : public SourceTransfer {
public:
    // The parameter transfer is null, so the slots below must answer from the members of this
    // class and not try to reach a drive.
    RecordingSourceTransfer(DriveModel* drive, DriveModel* edited) : SourceTransfer(nullptr, drive, edited) {}

    std::vector<std::string> calls;
    // Indexed by list number, so a test can give each list its own answer and see which one
    // WriteToDrive passes on.
    bool unusedResult[3] = {true, true, true};
    bool blocksResult = true;
    // The devices ReadDevice hands out, by source index; null reads none.
    std::unique_ptr<Device> toRead[2];

    bool ReadFromDrive(bool) override { return true; }

protected:
    // Walks from the default source to input 0, then input 1, and then reports the end. The cursor
    // carries the whole state of the walk, and it is left unchanged when there is no further
    // source.
    bool NextSource(ControlSource& cursor) override
    {
        if (cursor.GetKind() == kSourceDefault) {
            cursor = ControlSource(kSourceAnalogInput, 0);
            return true;
        }
        if (cursor.GetKind() == kSourceAnalogInput && cursor.GetIndex() == 0) {
            cursor.SetIndex(1);
            return true;
        }
        return false;
    }
    // The clone starts as a sensor on input 0 and then takes over the contents of the given
    // device.
    std::unique_ptr<Device> CloneDevice(const Device& from) override
    {
        std::unique_ptr<Device> clone = CreateDevice(kDeviceAnalogSensor, 0, 0, *driveModel);
        clone->AssignFrom(from);
        return clone;
    }
    void AfterRevert() override { calls.push_back("AfterRevert"); }
    std::unique_ptr<Device> ReadDevice(ControlSource& cursor, int slot, int list) override
    {
        calls.push_back(Text("Read", cursor.GetIndex(), slot, list));
        // Moving the device out leaves the place empty, so a second read of the same source gives
        // null unless the test fills it again.
        return std::move(toRead[cursor.GetIndex()]);
    }
    bool WriteDevice(Device* device, int slot, int list) override
    {
        EXPECT_NE(device, nullptr);
        // The index comes from the device's own signal, not from a cursor, so the text shows which
        // device was handed over. The expectation above does not stop the test, hence the -1 for a
        // null device.
        calls.push_back(Text("Write", device ? device->GetSignal()->GetIndex() : -1, slot, list));
        return true;
    }
    bool ClearSource(ControlSource& cursor, int list) override
    {
        calls.push_back(Text("Clear", cursor.GetIndex(), list));
        return true;
    }
    bool WriteUnused(int list) override
    {
        calls.push_back(Text("Unused", list));
        return unusedResult[list];
    }
    bool WriteBlocks() override
    {
        calls.push_back("Blocks");
        return blocksResult;
    }
};

// An option transfer over the two analog outputs (functions 14 and 15),
// recording its slots.
class RecordingOptionTransfer : public OptionTransfer {
public:
    RecordingOptionTransfer(DriveModel* drive, DriveModel* edited) : OptionTransfer(nullptr, drive, edited) {}

    std::vector<std::string> calls;
    bool unusedResult = true;

    bool ReadFromDrive(bool) override { return true; }

protected:
    // Steps from {kNoFunction} to {14}, then {15}, and then reports the end. The whole list is
    // compared, so another combination of functions also ends the walk.
    bool NextOption(std::vector<int>& functions) override
    {
        if (functions == std::vector<int>{kNoFunction}) {
            functions = {14};
            return true;
        }
        if (functions == std::vector<int>{14}) {
            functions = {15};
            return true;
        }
        return false;
    }
    std::unique_ptr<Device> CloneDevice(const Device& from) override
    {
        std::unique_ptr<Device> clone = CreateDevice(kDeviceAnalogOutput, 0, 0, *driveModel);
        clone->AssignFrom(from);
        return clone;
    }
    void AfterRevert() override { calls.push_back("AfterRevert"); }
    std::unique_ptr<Device> ReadDevice(std::vector<int>& functions) override
    {
        calls.push_back(Text("Read", functions.front()));
        // No device is ever read here; a read test can see just which options were asked for and
        // that a null result leaves the existing device alone.
        return nullptr;
    }
    bool WriteDevice(Device*, std::vector<int>& functions) override
    {
        calls.push_back(Text("Write", functions.front()));
        return true;
    }
    bool ClearOption(std::vector<int>& functions) override
    {
        calls.push_back(Text("Clear", functions.front()));
        return true;
    }
    bool WriteUnused() override
    {
        calls.push_back("Unused");
        return unusedResult;
    }
    bool WriteBlocks() override
    {
        calls.push_back("Blocks");
        return true;
    }
};

class SourceOptionBaseTest : public TransferRig {
protected:
    // Both models need the same two analog inputs and outputs, so the board is set up once in the
    // drive values and then copied to the edited model.
    void SetUp() override
    {
        TransferRig::SetUp();
        ControlBoardSettings& board = drive.GetControlBoard().GetBoard();
        board.SetIoCount(ControlBoardSettings::kIoAnalogInputs, 2);
        board.SetIoCount(ControlBoardSettings::kIoAnalogOutputs, 2);
        edited.GetControlBoard().GetBoard().CopyFrom(board);
    }

    static DeviceLists& Lists(DriveModel& model) { return model.GetPowerStage().GetDevices(); }
    static DriveConfigurationSettings& Config(DriveModel& model) { return model.GetControl().GetDriveConfiguration(); }

    // Analog input `index` in `slot` of list 0 or 1 (a configuration) or 2
    // (the shared slots), in both models.
    void UseInput(int index, int slot, int list)
    {
        for (DriveModel* model : {&drive, &edited}) {
            if (list == 2)
                Config(*model).SetSource(slot, ControlSource(kSourceAnalogInput, index));
            else
                Config(*model).GetConfiguration(list)->SetSource(slot, ControlSource(kSourceAnalogInput, index));
        }
    }
    // A quantity of 0 or more changes the sensor's output unit, which is how the tests make two
    // devices on the same input unequal. The device list takes ownership, and the returned pointer
    // is for inspection.
    Device* AddInputDevice(DriveModel& model, int index, int list, int32_t outputQuantity = -1)
    {
        std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogSensor, 0, index, model);
        if (outputQuantity >= 0)
            device->GetSensor(0)->SetOutputUnit(outputQuantity);
        return Lists(model).AddDevice(std::move(device), list);
    }
    static Device* InputDevice(DriveModel& model, int index, int list)
    {
        return Lists(model).FindDeviceForSource(ControlSource(kSourceAnalogInput, index), list);
    }
    // Output devices go into list 2, and they are looked up by function: output 0 answers to
    // function 14 and output 1 to function 15.
    Device* AddOutputDevice(DriveModel& model, int index, int32_t outputQuantity = -1)
    {
        std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogOutput, 0, index, model);
        if (outputQuantity >= 0)
            device->GetSensor(0)->SetOutputUnit(outputQuantity);
        return Lists(model).AddDevice(std::move(device), 2);
    }
    static Device* OutputDevice(DriveModel& model, int function)
    {
        return Lists(model).FindDeviceForFunction(function);
    }

    // Every served source or option has equal devices (or none) in both
    // models.
    void ExpectModelsAgree()
    {
        for (int list = 0; list < 3; ++list) {
            for (int index = 0; index < 2; ++index) {
                SCOPED_TRACE(Text("input", index, list));
                const Device* a = InputDevice(drive, index, list);
                const Device* b = InputDevice(edited, index, list);
                // A device present in just one model ends the helper here, before either pointer
                // is dereferenced.
                ASSERT_EQ(a == nullptr, b == nullptr);
                if (a != nullptr) {
                    // Equal contents are not enough: one object shared by both models would let an
                    // edit change the drive values at once.
                    EXPECT_NE(a, b);
                    EXPECT_TRUE(a->Equals(*b));
                }
            }
        }
        for (int function : {14, 15}) {
            SCOPED_TRACE(Text("option", function));
            const Device* a = OutputDevice(drive, function);
            const Device* b = OutputDevice(edited, function);
            ASSERT_EQ(a == nullptr, b == nullptr);
            if (a != nullptr) {
                EXPECT_NE(a, b);
                EXPECT_TRUE(a->Equals(*b));
            }
        }
    }

    using Calls = std::vector<std::string>;
    // Both transfers are built with the fixture, before SetUp runs, and keep working on the two
    // models that SetUp fills afterwards.
    RecordingSourceTransfer sources{&drive, &edited};
    RecordingOptionTransfer options{&drive, &edited};
};

TEST_F(SourceOptionBaseTest, SourcesUsedNowhereAnswerTheUnusedResultOfTheLastList)
{
    sources.unusedResult[2] = false;
    sources.unusedResult[1] = true;
    sources.unusedResult[0] = false;
    // The lists are visited in the order 2, 1, 0, so the answer for list 0 decides. No block write
    // is recorded, because no device was written or removed.
    EXPECT_FALSE(sources.WriteToDrive(true, true));
    EXPECT_EQ(sources.calls, (Calls{"Unused(2)", "Unused(1)", "Unused(0)"}));

    sources.calls.clear();
    sources.unusedResult[2] = false;
    sources.unusedResult[0] = true;
    EXPECT_TRUE(sources.WriteToDrive(true, true)) << "each unused list overwrites the result of the one before";
    EXPECT_EQ(sources.calls, (Calls{"Unused(2)", "Unused(1)", "Unused(0)"}));
}

TEST_F(SourceOptionBaseTest, TheCommandInputIsWrittenEvenWhenNothingDiffers)
{
    UseInput(0, 0, 0);  // command input of configuration 0
    // Input 1 sits in slot 3 with equal devices in both models, so it serves as the contrast: it
    // must not be written while the command input in slot 0 is.
    UseInput(1, 3, 0);
    for (DriveModel* model : {&drive, &edited}) {
        AddInputDevice(*model, 0, 0);
        AddInputDevice(*model, 1, 0);
    }
    sources.blocksResult = false;
    EXPECT_FALSE(sources.WriteToDrive(false, false)) << "the blocks' result decides";
    // List 0 has sources in use and therefore gets no call for an unused list, unlike lists 2 and
    // 1.
    EXPECT_EQ(sources.calls, (Calls{"Unused(2)", "Unused(1)", "Write(0,0,0)", "Blocks"}));
    EXPECT_EQ(sources.GetSelectEdited(), 0);

    // A changed device in another slot is written as well.
    InputDevice(edited, 1, 0)->GetSensor(0)->SetOutputUnit(kDimensionRate);
    sources.calls.clear();
    sources.blocksResult = true;
    EXPECT_TRUE(sources.WriteToDrive(false, false));
    EXPECT_EQ(sources.calls, (Calls{"Unused(2)", "Unused(1)", "Write(0,0,0)", "Write(1,3,0)", "Blocks"}));
    ExpectModelsAgree();
}

TEST_F(SourceOptionBaseTest, OnlyTheFirstSourceNoLongerUsedIsClearedAndBothDevicesGo)
{
    // The devices exist in both models but no slot refers to their inputs, which makes them
    // sources no longer used.
    for (DriveModel* model : {&drive, &edited}) {
        AddInputDevice(*model, 0, 2);
        AddInputDevice(*model, 1, 1);
    }
    EXPECT_TRUE(sources.WriteToDrive(true, true));
    // List 2 is visited first, so input 0 is the one cleared. Input 1 in list 1 gets no such call,
    // yet its devices are removed from both models as well.
    EXPECT_EQ(sources.calls, (Calls{"Clear(0,2)", "Unused(2)", "Unused(1)", "Unused(0)", "Blocks"}));
    for (DriveModel* model : {&drive, &edited}) {
        EXPECT_TRUE(Lists(*model).GetDevices(2).empty());
        EXPECT_TRUE(Lists(*model).GetDevices(1).empty());
    }

    // Nothing is cleared after a source was written.
    UseInput(0, 0, 2);
    for (DriveModel* model : {&drive, &edited}) {
        AddInputDevice(*model, 0, 2);
        AddInputDevice(*model, 1, 1);
    }
    sources.calls.clear();
    EXPECT_TRUE(sources.WriteToDrive(true, true));
    EXPECT_EQ(sources.calls, (Calls{"Write(0,0,2)", "Unused(1)", "Unused(0)", "Blocks"}));
    EXPECT_EQ(InputDevice(edited, 1, 1), nullptr);
    EXPECT_EQ(InputDevice(drive, 1, 1), nullptr);
    ExpectModelsAgree();
}

TEST_F(SourceOptionBaseTest, WriteAndRevertMakeOneModelsDevicesEqualTheOthers)
{
    UseInput(0, 1, 2);
    UseInput(1, 2, 1);
    // Three differences at once: input 0 has a device in the edited model alone, input 1 has
    // unequal devices in list 1, and the drive values hold a leftover in list 0.
    AddInputDevice(edited, 0, 2, kDimensionLength);
    AddInputDevice(edited, 1, 1);
    AddInputDevice(drive, 1, 1, kDimensionRate);
    AddInputDevice(drive, 1, 0);  // used nowhere in configuration 0 any more
    EXPECT_TRUE(sources.WriteToDrive(true, true));
    // The leftover in list 0 produces no clear call, because sources were written before that list
    // was reached; it disappears from the drive values all the same.
    EXPECT_EQ(sources.calls, (Calls{"Write(0,1,2)", "Write(1,2,1)", "Unused(0)", "Blocks"}));
    ExpectModelsAgree();
    EXPECT_EQ(InputDevice(drive, 1, 0), nullptr);

    // Revert: edits are undone on the edited model's own objects, a device
    // only there goes, one only in the drive values is cloned.
    Device* kept = InputDevice(edited, 0, 2);
    kept->GetSensor(0)->SetOutputUnit(kDimensionCurrent);
    // Removing hands ownership back, so the device is destroyed by the reset that follows. The
    // revert then has to clone it from the drive values.
    std::unique_ptr<Device> gone = Lists(edited).RemoveDeviceUsingSignalOf(InputDevice(edited, 1, 1), 1);
    gone.reset();
    AddInputDevice(edited, 1, 0);
    sources.calls.clear();
    sources.RevertEdits();
    EXPECT_EQ(sources.calls, Calls{"AfterRevert"});
    // The revert changes the edited device in place, so a pointer taken before it still refers to
    // the device in the list.
    EXPECT_EQ(InputDevice(edited, 0, 2), kept);
    ExpectModelsAgree();
    // The value 1 dates from the write with true arguments above; the revert does not reset it.
    EXPECT_EQ(sources.GetSelectEdited(), 1);
}

TEST_F(SourceOptionBaseTest, ReadKeepsAnEqualDeviceAndReplacesADifferentOne)
{
    UseInput(0, 1, 2);
    Device* existing = AddInputDevice(drive, 0, 2);
    AddInputDevice(drive, 1, 0);  // not used in configuration 0: removed

    // A newly created device with the same contents as the existing one, so the comparison has to
    // go by contents rather than by address.
    sources.toRead[0] = CreateDevice(kDeviceAnalogSensor, 0, 0, drive);
    EXPECT_TRUE(sources.ReadIntoModel(0));
    EXPECT_EQ(sources.calls, Calls{"Read(0,1,2)"});
    EXPECT_EQ(InputDevice(drive, 0, 2), existing) << "an equal device read keeps the existing object";
    EXPECT_EQ(InputDevice(drive, 1, 0), nullptr);

    sources.toRead[0] = CreateDevice(kDeviceAnalogSensor, 0, 0, drive);
    sources.toRead[0]->GetSensor(0)->SetOutputUnit(kDimensionRate);
    // The address is taken before the read moves the device out, which lets the test show that the
    // device read goes into the list itself and not as a clone.
    Device* replacement = sources.toRead[0].get();
    EXPECT_TRUE(sources.ReadIntoModel(0));
    EXPECT_EQ(InputDevice(drive, 0, 2), replacement);
    // The different device takes the old one's place; a size of 2 would mean that it had been
    // added beside it.
    EXPECT_EQ(Lists(drive).GetDevices(2).size(), 1u);

    sources.calls.clear();
    // The previous read emptied the place for input 0, so this one is handed null.
    EXPECT_TRUE(sources.ReadIntoModel(0)) << "a read that gives no device changes nothing";
    EXPECT_EQ(InputDevice(drive, 0, 2), replacement);
}

TEST_F(SourceOptionBaseTest, AnOptionSwitchedOffAfterAnEnabledOneIsNotCleared)
{
    // The flags are set in the edited model alone, so the edited model decides which options a
    // write treats as enabled.
    Config(edited).SetDeviceFlag(14, true);
    AddOutputDevice(edited, 0);
    AddOutputDevice(edited, 1);
    AddOutputDevice(drive, 1);
    EXPECT_TRUE(options.WriteToDrive(true, true));
    // Option 15 is off but comes after the written option 14, so no clear is recorded; its devices
    // are removed from both models nevertheless.
    EXPECT_EQ(options.calls, (Calls{"Write(14)", "Blocks"}));
    EXPECT_EQ(OutputDevice(edited, 15), nullptr);
    ExpectModelsAgree();
    EXPECT_EQ(options.GetSelectEdited(), 1);

    // Switched off before any enabled option: cleared.
    Config(edited).SetDeviceFlag(14, false);
    Config(edited).SetDeviceFlag(15, true);
    AddOutputDevice(edited, 1);
    options.calls.clear();
    EXPECT_TRUE(options.WriteToDrive(true, true));
    EXPECT_EQ(options.calls, (Calls{"Clear(14)", "Write(15)", "Blocks"}));
    ExpectModelsAgree();

    // Nothing enabled: the unused result, and no blocks without a change.
    Config(edited).SetDeviceFlag(15, false);
    // Both devices are removed by hand, so the write finds nothing to change and its result is the
    // false set for unused options.
    Lists(edited).RemoveDeviceUsingSignalOf(OutputDevice(edited, 15), 2).reset();
    Lists(drive).RemoveDeviceUsingSignalOf(OutputDevice(drive, 15), 2).reset();
    options.unusedResult = false;
    options.calls.clear();
    EXPECT_FALSE(options.WriteToDrive(true, true));
    EXPECT_EQ(options.calls, Calls{"Unused"});
}

TEST_F(SourceOptionBaseTest, OptionRevertAndReadFollowTheFlags)
{
    AddOutputDevice(drive, 0, kDimensionRate);
    Device* own = AddOutputDevice(edited, 0);
    AddOutputDevice(edited, 1);
    // No flag has been set at this point, so the revert goes by the devices in the drive values:
    // option 14 keeps its edited object with new contents, and option 15, unknown to the drive
    // values, is dropped.
    options.RevertEdits();
    EXPECT_EQ(options.calls, Calls{"AfterRevert"});
    EXPECT_EQ(OutputDevice(edited, 14), own);
    ExpectModelsAgree();
    EXPECT_EQ(options.GetSelectEdited(), 0);

    // A read drops the device of an option switched off and asks for the
    // enabled one.
    Config(edited).SetDeviceFlag(15, true);
    AddOutputDevice(edited, 1);
    options.calls.clear();
    // The argument 1 directs the read at the edited model, whereas the source tests pass 0 and
    // find the result in the drive values.
    EXPECT_TRUE(options.ReadIntoModel(1));
    EXPECT_EQ(options.calls, Calls{"Read(15)"});
    EXPECT_EQ(OutputDevice(edited, 14), nullptr);
    // The recorded read returned null, so the device of the enabled option stays as it was.
    EXPECT_NE(OutputDevice(edited, 15), nullptr);
}

}  // namespace
