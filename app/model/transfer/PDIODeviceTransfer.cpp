/*
 * Translates between the drive's bit masks and the digital input and output devices of the models.
 * The drive keeps one mask per event or function with a bit per pin, whereas a PDIO device holds
 * the events and functions of one pin, so reading spreads each mask over the pins and writing
 * gathers it again. ForEachMask gives both directions the same masks in the same order. Active
 * levels are handled after the masks, and pin states are read into the drive-values devices alone.
 * After a write the drive-values model is filled again from the parameter transfer.
 */
#include "app/model/transfer/PDIODeviceTransfer.h"

#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/PDIO.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <memory>

namespace qvx_drive {

namespace {
namespace pdio_device_transfer {

constexpr int kTransferClass = 28;
constexpr int kOptionList = 2;
constexpr int kInputClass = 0x120000;
constexpr int kOutputClass = 0x110000;
// Index 0 of each class holds the active levels, so no row of the mask tables may use index 0; its
// mask would share a code with the levels.
constexpr int kInputLevels = 0x120000;
constexpr int kOutputLevels = 0x110000;
constexpr int kInputStates = 0x160000;
constexpr int kOutputStates = 0x170000;
constexpr int kNone = -1;

// One drive event and the indexes of its output mask (class 0x11) and input
// mask (class 0x12); kNone where the event has no mask of that kind.
struct EventMaskRow {
    int event;
    int outputIndex;
    int inputIndex;
};

// In the order the masks are read and written.
constexpr EventMaskRow kEventMasks[] = {
    {0, 0x0D, kNone},   {1, 0x56, kNone},    {2, 0x57, 0x12},    {3, 0x10, 0x02},    {4, 0x11, 0x03},
    {5, 0x12, kNone},   {6, 0x13, kNone},    {7, 0x14, kNone},   {8, 0x15, kNone},   {9, 0x16, kNone},
    {10, 0x17, kNone},  {11, 0x18, kNone},   {12, 0x5C, kNone},  {13, 0x58, 0x13},   {14, 0x1D, kNone},
    {15, 0x24, kNone},  {16, 0x21, kNone},   {17, 0x1F, kNone},  {18, 0x20, kNone},  {19, 0x22, kNone},
    {20, 0x23, kNone},  {21, 0x25, kNone},   {22, 0x28, kNone},  {23, 0x29, kNone},  {24, 0x2A, kNone},
    {25, 0x2B, kNone},  {26, 0x2C, kNone},   {28, 0x2E, kNone},  {30, 0x37, kNone},  {32, 0x30, kNone},
    {33, 0x31, kNone},  {34, 0x32, kNone},   {35, 0x33, kNone},  {36, 0x34, kNone},  {37, 0x35, kNone},
    {38, 0x38, kNone},  {39, 0x39, 0x0D},    {40, 0x53, kNone},  {41, 0x54, kNone},  {42, 0x55, kNone},
    {43, 0x51, kNone},  {44, 0x52, kNone},   {48, 0x08, kNone},  {49, 0x09, kNone},  {50, 0x0A, kNone},
    {51, 0x0B, kNone},  {52, 0x0C, 0x04},    {53, 0x19, kNone},  {54, 0x1C, kNone},  {55, 0x1E, kNone},
    {56, 0x26, kNone},  {57, 0x27, kNone},   {58, 0x36, kNone},  {59, 0x67, kNone},  {60, 0x5B, kNone},
    {61, 0x6B, 0x29},   {29, 0x6A, kNone},   {64, 0x01, kNone},  {65, 0x02, kNone},  {66, 0x03, kNone},
    {67, 0x04, kNone},  {68, 0x05, kNone},   {69, 0x06, kNone},  {70, 0x07, kNone},  {80, 0x3A, kNone},
    {81, 0x3B, 0x06},   {82, 0x3C, kNone},   {83, 0x3D, kNone},  {84, 0x3E, kNone},  {85, 0x3F, kNone},
    {86, 0x40, kNone},  {87, 0x2F, kNone},   {96, 0x65, kNone},  {99, 0x66, kNone},  {112, 0x5D, kNone},
    {113, 0x5E, kNone}, {114, 0x5F, kNone},  {115, 0x60, kNone}, {116, 0x61, kNone}, {117, 0x62, kNone},
    {118, 0x63, kNone}, {119, kNone, kNone},
};
// Catches a row lost or added by accident; an event without a row would be neither read nor
// written. The last row, event 119, has no mask of either kind, so ForEachMask passes over it.
static_assert(std::size(kEventMasks) == 82);

// A function number and the index of its mask.
struct FunctionMaskRow {
    int function;
    int index;
};

// Input functions, masks in class 0x12.
constexpr FunctionMaskRow kInputFunctions[] = {
    {0, 0x17},  {1, 0x14},  {3, 0x18},  {4, 0x09},  {5, 0x0C},  {6, 0x27},  {7, 0x28},  {8, 0x25},  {9, 0x26},
    {10, 0x23}, {11, 0x1B}, {12, 0x1A}, {13, 0x24}, {14, 0x1C}, {15, 0x1D}, {16, 0x1E}, {17, 0x1F}, {18, 0x20},
    {19, 0x05}, {23, 0x11}, {24, 0x07}, {25, 0x0E}, {26, 0x0F}, {27, 0x10}, {28, 0x19},
};
static_assert(std::size(kInputFunctions) == 25);

// Output functions, masks in class 0x11: the two pulses, then user bits 0
// to 15.
constexpr FunctionMaskRow kOutputFunctions[] = {
    {0, 0x68}, {1, 0x69},  {2, 0x41},  {3, 0x42},  {4, 0x43},  {5, 0x44},  {6, 0x45},  {7, 0x46},  {8, 0x47},
    {9, 0x48}, {10, 0x49}, {11, 0x4A}, {12, 0x4B}, {13, 0x4C}, {14, 0x4D}, {15, 0x4E}, {16, 0x4F}, {17, 0x50},
};
static_assert(std::size(kOutputFunctions) == 18);

// One mask of the drive: its code, the group its number goes into and the
// number (event or function).
struct Mask {
    int code;
    bool output;
    // False for events, true for functions. The two number ranges overlap, so event 3 and function
    // 3 are told apart by this flag alone.
    bool group1;
    int number;
};

// Every mask in the order they are read and written: the events' input
// masks, their output masks, the input functions, the output functions.
template <class Visit>
void ForEachMask(Visit visit)
{
    for (const EventMaskRow& row : kEventMasks) {
        // Class and index are joined by OR: the row {2, 0x57, 0x12} gives code 0x120012 here and
        // 0x110057 in the next loop.
        if (row.inputIndex != kNone)
            visit(Mask{kInputClass | row.inputIndex, false, false, row.event});
    }
    for (const EventMaskRow& row : kEventMasks) {
        if (row.outputIndex != kNone)
            visit(Mask{kOutputClass | row.outputIndex, true, false, row.event});
    }
    for (const FunctionMaskRow& row : kInputFunctions)
        visit(Mask{kInputClass | row.index, false, true, row.function});
    for (const FunctionMaskRow& row : kOutputFunctions)
        visit(Mask{kOutputClass | row.index, true, true, row.function});
}

// The argument must lie between 0 and 31, since a wider shift is undefined. The unsigned type
// keeps bit 31 clear of a sign.
constexpr uint32_t Bit(int i)
{
    return uint32_t{1} << i;
}

}  // namespace pdio_device_transfer
}  // namespace

// The device lists belong to the models, so both models must outlive this object.
PDIODeviceTransfer::PDIODeviceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                       DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_driveDevices(&driveModel_->GetPowerStage().GetDevices()),
      m_editedDevices(&editedModel_->GetPowerStage().GetDevices())
{
}

int PDIODeviceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(pdio_device_transfer::kTransferClass, classes);
}

int PDIODeviceTransfer::Count(DriveModel& model, bool output)
{
    const int32_t count = model.GetControlBoard().GetBoard().GetIoCount(
        output ? ControlBoardSettings::kIoDigitalOutputs : ControlBoardSettings::kIoDigitalInputs);
    // A negative count becomes 0 and one above kMaxMaskBits is cut, which bounds the pin numbers
    // that the loops pass to Bit.
    return std::clamp<int32_t>(count, 0, kMaxMaskBits);
}

// Goes from the pin number to the board's signal, and from there to the device on that signal in
// the option list. Null means there is no signal, no device, or a device of another kind; the kind
// check is what the cast to PDIO relies on.
PDIO* PDIODeviceTransfer::Find(DriveModel& model, bool output, int i)
{
    const ControlSignal* signal =
        model.GetControlBoard().GetBoard().FindSignal(output ? kSignalDigitalOutput : kSignalDigitalInput, i);
    if (signal == nullptr)
        return nullptr;
    Device* device =
        model.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, pdio_device_transfer::kOptionList);
    if (device == nullptr || device->GetKind() != (output ? kDevicePDO : kDevicePDI))
        return nullptr;
    return static_cast<PDIO*>(device);
}

PDIO* PDIODeviceTransfer::FindOrCreate(DriveModel& model, bool output, int i)
{
    const ControlSignal* signal =
        model.GetControlBoard().GetBoard().FindSignal(output ? kSignalDigitalOutput : kSignalDigitalInput, i);
    // Without the board's signal a new device could never be found again; a
    // device of another kind on the signal is not displaced.
    if (signal == nullptr)
        return nullptr;
    // Find repeats the lookup with the kind check, so an occupied signal yields its PDIO device or
    // null and does not get a second device.
    if (model.GetPowerStage().GetDevices().FindDeviceUsingSignal(signal, pdio_device_transfer::kOptionList) != nullptr)
        return Find(model, output, i);
    std::unique_ptr<Device> created = CreateDevice(output ? kDevicePDO : kDevicePDI, 0, i, model);
    if (!created)
        return nullptr;
    // The pointer has to come from AddDevice, because created is empty after the move.
    Device* added = model.GetPowerStage().GetDevices().AddDevice(std::move(created), pdio_device_transfer::kOptionList);
    return static_cast<PDIO*>(added);
}

bool PDIODeviceTransfer::AnyDeviceDiffers()
{
    for (bool output : {false, true}) {
        const int count = Count(*driveModel, output);
        for (int i = 0; i < count; ++i) {
            const PDIO* a = Find(*driveModel, output, i);
            const PDIO* b = Find(*editedModel, output, i);
            // A pin is compared where both models have a device on it. The test a != b skips the
            // comparison when both models are the same object.
            if (a != nullptr && b != nullptr && a != b && !a->Equals(*b))
                return true;
        }
    }
    return false;
}

bool PDIODeviceTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    // Indexed by the output flag: entry 0 counts the inputs, entry 1 the outputs.
    const int counts[2] = {Count(model, false), Count(model, true)};
    // The masks below only add functions, so all are cleared first; otherwise a function the drive
    // no longer assigns would stay on its pin.
    for (bool output : {false, true}) {
        for (int i = 0; i < counts[output]; ++i) {
            if (PDIO* device = Find(model, output, i)) {
                device->ClearGroup0Functions();
                device->ClearGroup1Functions();
            }
        }
    }
    pdio_device_transfer::ForEachMask([&](const pdio_device_transfer::Mask& mask) {
        int value = 0;
        if (!paramTransfer->GetParameterValueInt(mask.code, value) || value == 0)
            return;
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int i = 0; i < counts[mask.output]; ++i) {
            // A mask of 0x05 with four pins gives the function to pins 0 and 2. Bits at or above
            // the pin count are ignored.
            if ((bits & pdio_device_transfer::Bit(i)) == 0)
                continue;
            if (PDIO* device = FindOrCreate(model, mask.output, i)) {
                if (mask.group1)
                    device->AddGroup1Function(mask.number);
                else
                    device->AddGroup0Function(mask.number);
            }
        }
    });
    int levels = 0;
    if (paramTransfer->GetParameterValueInt(pdio_device_transfer::kInputLevels, levels)) {
        // A set bit means active low.
        for (int i = 0; i < counts[0]; ++i) {
            // Unlike the masks, this asks for a device on each counted pin, even one without a
            // function. Levels of 0x2 with three inputs give input 1 the level 0 and inputs 0 and
            // 2 the level 1.
            if (PDIO* device = FindOrCreate(model, false, i))
                device->SetActiveLevel((static_cast<uint32_t>(levels) & pdio_device_transfer::Bit(i)) != 0 ? 0 : 1);
        }
    }
    if (paramTransfer->GetParameterValueInt(pdio_device_transfer::kOutputLevels, levels)) {
        // A set bit means active high.
        for (int i = 0; i < counts[1]; ++i) {
            // The polarity is the reverse of the inputs: 0x2 with three outputs gives output 1 the
            // level 1 and the others 0.
            if (PDIO* device = FindOrCreate(model, true, i))
                device->SetActiveLevel((static_cast<uint32_t>(levels) & pdio_device_transfer::Bit(i)) != 0 ? 1 : 0);
        }
    }
    // False says that the edited and drive-values devices differ after the read, not that a get
    // has failed.
    return !AnyDeviceDiffers();
}

// Sends a mask only when it differs from the value held for the code, so changing one function on
// one pin costs a single mask write. A code with no held value counts as done and nothing is sent
// for it.
bool PDIODeviceTransfer::WriteMask(int code, uint32_t mask)
{
    int current = 0;
    if (!paramTransfer->GetParameterValueInt(code, current) || static_cast<uint32_t>(current) == mask)
        return true;
    // A value that did not reach the cache is not sent.
    if (!paramTransfer->SetParameterValueInt(code, static_cast<int>(mask)))
        return false;
    return paramTransfer->WriteParameterToDrive(code, false);
}

bool PDIODeviceTransfer::WriteToDrive(bool, bool)
{
    // Both arguments go unused: parameters are written one by one and without verification,
    // whatever the caller asks for.
    if (!AnyDeviceDiffers())
        return true;
    selectEdited = 1;
    const int counts[2] = {Count(*driveModel, false), Count(*driveModel, true)};
    bool result = true;
    pdio_device_transfer::ForEachMask([&](const pdio_device_transfer::Mask& mask) {
        // Each mask is built from zero, so a pin without an edited device drops out of it.
        uint32_t bits = 0;
        for (int i = 0; i < counts[mask.output]; ++i) {
            const PDIO* device = Find(*editedModel, mask.output, i);
            if (device != nullptr &&
                (mask.group1 ? device->HasGroup1Function(mask.number) : device->HasGroup0Function(mask.number)))
                bits |= pdio_device_transfer::Bit(i);
        }
        // A failure is remembered while the remaining masks still go out, so a false result does
        // not mean that nothing was written.
        if (!WriteMask(mask.code, bits))
            result = false;
    });
    int levels = 0;
    if (paramTransfer->GetParameterValueInt(pdio_device_transfer::kInputLevels, levels) && counts[0] > 0) {
        // Starting from the held value keeps the bits of pins that have no edited device or lie
        // beyond the count. With 0x8 held and two inputs, input 0 active low and input 1 active
        // high, the result is 0x9.
        uint32_t bits = static_cast<uint32_t>(levels);
        for (int i = 0; i < counts[0]; ++i) {
            if (const PDIO* device = Find(*editedModel, false, i))
                bits = device->GetActiveLevel() != 0 ? bits & ~pdio_device_transfer::Bit(i)
                                                     : bits | pdio_device_transfer::Bit(i);
        }
        if (!WriteMask(pdio_device_transfer::kInputLevels, bits))
            result = false;
    }
    if (paramTransfer->GetParameterValueInt(pdio_device_transfer::kOutputLevels, levels)) {
        uint32_t bits = static_cast<uint32_t>(levels);
        for (int i = 0; i < counts[1]; ++i) {
            // Only a level of exactly 1 sets an output's bit, whereas for inputs every nonzero
            // level counts as active high.
            if (const PDIO* device = Find(*editedModel, true, i))
                bits = device->GetActiveLevel() == 1 ? bits | pdio_device_transfer::Bit(i)
                                                     : bits & ~pdio_device_transfer::Bit(i);
        }
        if (!WriteMask(pdio_device_transfer::kOutputLevels, bits))
            result = false;
    }
    // The drive-values model takes what the server now holds; the read's own
    // answer is not the write's.
    ReadIntoModel(0);
    return result;
}

// Fetches the pin states and nothing else; functions and active levels reach the models through
// ReadIntoModel.
bool PDIODeviceTransfer::ReadFromDrive(bool)
{
    if (!paramTransfer->IsConnected())
        return false;
    bool result = true;
    for (bool output : {false, true}) {
        const int code = output ? pdio_device_transfer::kOutputStates : pdio_device_transfer::kInputStates;
        int states = 0;
        // The value is taken only after a successful read, so states held from earlier do not pass
        // for new ones. A failure in one direction does not stop the other.
        if (!paramTransfer->ReadParameterFromDrive(code, false) || !paramTransfer->GetParameterValueInt(code, states)) {
            result = false;
            continue;
        }
        const int count = Count(*driveModel, output);
        for (int i = 0; i < count; ++i) {
            if (PDIO* device = FindOrCreate(*driveModel, output, i))
                device->SetState((static_cast<uint32_t>(states) & pdio_device_transfer::Bit(i)) != 0 ? 1 : 0);
        }
    }
    return result;
}

// Works on the models alone and sends nothing. A pin with a drive-values device gets an equal
// edited one, created if needed, and a pin without one loses its edited device.
void PDIODeviceTransfer::RevertEdits()
{
    for (bool output : {false, true}) {
        const int count = Count(*driveModel, output);
        for (int i = 0; i < count; ++i) {
            const PDIO* from = Find(*driveModel, output, i);
            if (from != nullptr) {
                PDIO* to = FindOrCreate(*editedModel, output, i);
                // The two pointers are equal when both models are the same object, and then there
                // is nothing to copy.
                if (to != nullptr && to != from) {
                    to->AssignFrom(*from);
                    // ReadFromDrive sets states in the drive-values devices alone, so the edited
                    // device takes its state over here.
                    to->SetState(from->GetState());
                }
            } else if (PDIO* stale = Find(*editedModel, output, i)) {
                // Destroyed here, at the end of the statement.
                m_editedDevices->RemoveDeviceUsingSignalOf(stale, pdio_device_transfer::kOptionList);
            }
        }
    }
}

}  // namespace qvx_drive
