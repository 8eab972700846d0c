/*
 * Moves the analog inputs between drive parameters and the model's devices, where an input can
 * serve as command, current limit, motor temperature, or position or velocity feedback. ReadDevice
 * and WriteDevice choose a read or write method by slot. These pack input, field, quantity and
 * sub-kind into a selection word, and GetFormat, GetScale and GetRange answer for such a word how
 * its value is coded. ReadFromDrive and WriteBlocks move the parameters to and from the drive
 * itself, while the device methods work on parameter values through paramTransfer.
 */
#include "app/model/transfer/AnalogSourceTransfer.h"

#include "app/model/AnalogFeedback.h"
#include "app/model/AnalogSensor.h"
#include "app/model/ControlBoardSection.h"
#include "app/model/ControlBoardSettings.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/UnitCodes.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

#include <cmath>

namespace qvx_drive {

namespace {
namespace analog_source_transfer {

constexpr int kTransferClass = 1;
constexpr int kInputsBlock = 0x40150000;
constexpr int kDeadbandBlock = 0x40530000;

// Analog input n's codes in configuration c: base + 2n.
constexpr int kScaleFactorBase[2] = {0x150021, 0x150029};
// Offsets take the even codes and scale factors the odd ones. Input 3 of configuration 0 has
// offset 0x150026 and scale factor 0x150027, and configuration 1 starts right after at 0x150028,
// so a fifth input would run into the next configuration's codes.
constexpr int kOffsetBase[2] = {0x150020, 0x150028};
// One dead band per configuration, not per input: the input number is never added to these codes.
constexpr int kDeadband[2] = {0x53000D, 0x530010};

// The feedback inputs' codes, position feedback (slot 3) then velocity
// feedback (slot 4).
constexpr int kFeedbackGain[2] = {0x180017, 0x180018};
constexpr int kFeedbackLinear[2] = {0x18001B, 0x18001C};
constexpr int kFeedbackUnit[2] = {0x18001D, 0x18001E};
// The same six codes as the three pairs above, listed flat for the loops that read and write them
// on the drive. A code added to a pair must be added here too.
constexpr int kFeedbackCodes[] = {0x180017, 0x180018, 0x18001B, 0x18001C, 0x18001D, 0x18001E};

// The output dimension a feedback input gives, by linear flag (rotary,
// linear) and slot (position, velocity).
constexpr int kFeedbackDimension[2][2] = {{kDimensionAngle, kDimensionAngularVelocity},
                                          {kDimensionLength, kDimensionVelocity}};

// The selection word's fields.
constexpr int kFieldDeadband = 0;
// These field numbers are packed into the selection word and are also handed to CalibrationField
// by GetValue.
constexpr int kFieldOffset = 1;
constexpr int kFieldGain = 2;
constexpr int kSubKindCommand = 0;
constexpr int kSubKindFeedback = 1;
constexpr int kSubKindSensor = 2;

constexpr int kUnitVolt = 21;
constexpr int kUnitRatio = 11;
// Bits 8 to 15 hold the temperature unit code.
constexpr int kTemperatureUnitWord = 0x1D0010;
// The drive's 1.0 in the scale factor's 18 fraction bits.
constexpr int kUnitScaleFactor = 0x40000;
// Volts per count of the drive's analog reading.
constexpr double kVoltsPerStep = 0.05;

// Guards the code arithmetic below, because an input outside the range would address another
// input's or configuration's parameter.
bool IsInput(int input)
{
    return input >= 0 && input < AnalogSourceTransfer::kMaxAnalogInputs;
}

// The configuration indexes a table of two without a check here, so callers pass 0 or 1. Input 2
// of configuration 1 gives 0x150029 + 4 = 0x15002D.
int ScaleFactorCode(int configuration, int input)
{
    return kScaleFactorBase[configuration] + 2 * input;
}

int OffsetCode(int configuration, int input)
{
    return kOffsetBase[configuration] + 2 * input;
}

// The registered id and dimension of a unit; false for none or an unknown
// unit.
bool RegisteredUnit(const Unit* unit, int* id, int* dimension)
{
    // On failure the dimension keeps the caller's value, which is why callers start it at -1.
    const UnitRegistry& registry = UnitRegistry::Instance();
    if (unit == nullptr || !registry.FindUnitId(*unit, *id))
        return false;
    *dimension = registry.GetUnitDimension(*id);
    return true;
}

// Gives null for a missing sensor, a missing calibration or one that is not linear, so callers
// need a single test for all three.
LinearCalibration* LinearOf(Sensor* sensor)
{
    return sensor ? dynamic_cast<LinearCalibration*>(sensor->GetCalibration()) : nullptr;
}

}  // namespace analog_source_transfer
}  // namespace

AnalogSourceTransfer::AnalogSourceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : SourceTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int AnalogSourceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(analog_source_transfer::kTransferClass, classes);
}

bool AnalogSourceTransfer::ReadFromDrive(bool verified)
{
    bool ok = paramTransfer->ReadParameterFromDrive(analog_source_transfer::kInputsBlock, verified);
    // The read stands before "&& ok" so that it still runs after an earlier failure. Swapping the
    // operands would skip the remaining blocks once one fails.
    ok = paramTransfer->ReadParameterFromDrive(analog_source_transfer::kDeadbandBlock, verified) && ok;
    for (int code : analog_source_transfer::kFeedbackCodes)
        ok = paramTransfer->ReadParameterFromDrive(code, verified) && ok;
    return ok;
}

void AnalogSourceTransfer::GetRange(int word, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0, lo = 0.0, hi = 0.0;
    // ScaledRange supplies the resolution and the default limits. The branches below replace only
    // the limits, so the resolution still follows from the word.
    ScaledRange(*this, word, &r, &lo, &hi);
    const int field = SourceSelectionField(word);
    // Dead band and offset are limited to -10 to 10 for every quantity and sub-kind.
    if (field == analog_source_transfer::kFieldDeadband || field == analog_source_transfer::kFieldOffset) {
        lo = -10.0;
        hi = 10.0;
    } else if (field == analog_source_transfer::kFieldGain &&
               SourceSelectionSubKind(word) == analog_source_transfer::kSubKindSensor &&
               SourceSelectionKind(word) == kQuantityCurrent) {
        // The gain of a current limit input is held to -1 to 1; the gain of a temperature input
        // keeps the range computed above.
        lo = -1.0;
        hi = 1.0;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double AnalogSourceTransfer::GetValue(int word, double displayFactor)
{
    // A word without a format, such as a temperature dead band, has no value to show.
    if (GetFormat(word) == nullptr)
        return 0.0;
    // The device below is taken from editedModel, so the selection is switched to match before
    // DisplayValue works on the word. It stays switched on return.
    selectEdited = 1;
    const int subKind = SourceSelectionSubKind(word);
    // Sensor and feedback inputs take shared slots, whose devices are in
    // list 2.
    const int list = subKind == analog_source_transfer::kSubKindCommand ? SourceSelectionList(word) : 2;
    Device* device = editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        ControlSource(kSourceAnalogInput, SourceSelectionSource(word)), list);
    Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    const int field = SourceSelectionField(word);
    // Only command inputs have a dead band, so for the other sub-kinds the value is 0 even when a
    // device is found.
    if (sensor == nullptr ||
        (field == analog_source_transfer::kFieldDeadband && subKind != analog_source_transfer::kSubKindCommand))
        return 0.0;
    return DisplayValue(*this, word, CalibrationField(sensor->GetCalibration(), field), displayFactor);
}

// Gives the factor for a word's field. Offsets use a fixed 20, sensor gains the volts per count,
// and feedback gains 1. Command gains and dead bands start from the configuration's command base
// gain, so their factor changes with the model's settings.
double AnalogSourceTransfer::GetScale(int word)
{
    const int field = SourceSelectionField(word);
    const int subKind = SourceSelectionSubKind(word);
    if (field == analog_source_transfer::kFieldOffset)
        return 20.0;
    if (field != analog_source_transfer::kFieldGain && field != analog_source_transfer::kFieldDeadband)
        return 1.0;
    if (subKind != analog_source_transfer::kSubKindCommand)
        return field == analog_source_transfer::kFieldGain && subKind == analog_source_transfer::kSubKindSensor
                   ? analog_source_transfer::kVoltsPerStep
                   : 1.0;
    DriveModel& model = *GetSelectedModel();
    // With a command base gain of 2, the gain's factor is 2 * 0.05 = 0.1. For a velocity command
    // it is then multiplied by the loop rate as well.
    double scale = CommandBaseGain(model, SourceSelectionList(word));
    if (field == analog_source_transfer::kFieldGain) {
        scale *= analog_source_transfer::kVoltsPerStep;
    } else {
        // While ReadCommandInput is building a device, this returns that device, so the dead band
        // scales with the gain just read and not with one from the model.
        Device* device = FindDeviceForSelection(word);
        const LinearCalibration* calibration =
            device ? analog_source_transfer::LinearOf(device->GetSensor(0)) : nullptr;
        const double baseGain = calibration ? calibration->GetBaseGain() : 0.0;
        // A missing calibration or a base gain of 0 leaves the scale undivided and avoids a
        // division by zero. Otherwise a command base gain of 2 and a calibration base gain of 4
        // give 0.5.
        if (baseGain != 0.0)
            scale /= baseGain;
    }
    // Velocity commands take the loop rate for both the gain and the dead band.
    if (SourceSelectionKind(word) == kQuantityVelocity)
        scale *= LoopRateOf(model);
    return scale;
}

// Chooses the fixed-point format by field and quantity. Null means that the combination has no
// coded value, and GetValue relies on this to answer 0.
const FixedPointFormat* AnalogSourceTransfer::GetFormat(int word)
{
    const int kind = SourceSelectionKind(word);
    switch (SourceSelectionField(word)) {
    case analog_source_transfer::kFieldOffset:
        // With 14 fraction bits, one step of the offset is 1/16384.
        return GetFixedPointFormat(true, 16, 14);
    case analog_source_transfer::kFieldGain:
        // Position gains keep 2 fraction bits, a step of 0.25, while the other quantities keep 18,
        // a step of 1/262144.
        return GetFixedPointFormat(true, 32, kind == kQuantityPosition ? 2 : 18);
    case analog_source_transfer::kFieldDeadband:
        if (kind == kQuantityCurrent || kind == kQuantityVelocity)
            return GetFixedPointFormat(true, 32, 16);
        // A position dead band has no fraction bits, so it is coded in whole steps.
        if (kind == kQuantityPosition)
            return GetFixedPointFormat(true, 32, 0);
        return nullptr;
    default:
        return nullptr;
    }
}

double AnalogSourceTransfer::GetScaleDivisor(int word)
{
    // The same 20 that GetScale returns for an offset. Changing one without the other would alter
    // the ratio between them.
    if (SourceSelectionField(word) == analog_source_transfer::kFieldOffset)
        return 20.0;
    return FormatDivisor(GetFormat(word));
}

bool AnalogSourceTransfer::NextSource(ControlSource& cursor)
{
    // The drive's tables cover four inputs, whatever count the board reports.
    int count = GetSelectedModel()->GetControlBoard().GetBoard().GetIoCount(ControlBoardSettings::kIoAnalogInputs);
    // A board that reports more than four inputs is cut to four, since the parameter codes leave
    // no room for a fifth.
    if (count > kMaxAnalogInputs)
        count = kMaxAnalogInputs;
    // A default source starts the walk. With two inputs the cursor goes from default to input 0,
    // then to input 1, and the next call returns false and leaves it there.
    if (cursor.GetKind() == kSourceDefault) {
        if (count <= 0)
            return false;
        cursor = ControlSource(kSourceAnalogInput, 0);
        return true;
    }
    if (cursor.GetKind() != kSourceAnalogInput || cursor.GetIndex() + 1 >= count)
        return false;
    cursor.SetIndex(cursor.GetIndex() + 1);
    return true;
}

// Answers -1 for a device without a signal, with another kind of signal or with an index out of
// range. The write methods refuse such a device before they compute a parameter code.
int AnalogSourceTransfer::InputOf(const Device& device)
{
    const ControlSignal* signal = device.GetSignal();
    if (signal == nullptr || signal->GetKind() != kSignalAnalogInput ||
        !analog_source_transfer::IsInput(signal->GetIndex()))
        return -1;
    return signal->GetIndex();
}

std::unique_ptr<Device> AnalogSourceTransfer::CloneDevice(const Device& from)
{
    std::unique_ptr<Device> clone;
    switch (from.GetKind()) {
    case kDeviceAnalogFeedback:
    case kDeviceAnalogGenerator:
        clone = CreateDevice(from.GetKind(), 0, InputOf(from), *GetSelectedModel());
        break;
    case kDeviceAnalogSensor:
        // A sensor is made directly, without CreateDevice, and gets its state from AssignFrom
        // below.
        clone = std::make_unique<AnalogSensor>();
        break;
    default:
        // Other device kinds are not handled by this transfer and give no clone.
        return nullptr;
    }
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

Device* AnalogSourceTransfer::FindDeviceForSelection(int word)
{
    // A device being read is passed back to the caller only at the end, so a lookup in the model
    // could not be relied on to find it. The pointer is set just around the dead band read in
    // ReadCommandInput.
    if (deviceUnderConstruction != nullptr)
        return deviceUnderConstruction;
    return GetSelectedModel()->GetPowerStage().GetDevices().FindDeviceForSource(
        ControlSource(kSourceAnalogInput, SourceSelectionSource(word)), SourceSelectionList(word));
}

std::unique_ptr<Device> AnalogSourceTransfer::ReadDevice(ControlSource& cursor, int slot, int list)
{
    const int input = cursor.GetIndex();
    // Checked once here for every slot, because the read methods below build parameter codes from
    // the input without checking it again.
    if (!analog_source_transfer::IsInput(input))
        return nullptr;
    switch (slot) {
    case kSlotCommandInput:
        return ReadCommandInput(list, input);
    // Current limit and motor temperature share one method, which picks units and quantity by the
    // slot.
    case kSlotCurrentLimitInput:
    case kSlotMotorTemperatureInput:
        return ReadSensorInput(input, slot);
    case kSlotPositionFeedback:
    case kSlotVelocityFeedback:
        return ReadFeedbackInput(input, slot);
    default:
        return nullptr;
    }
}

bool AnalogSourceTransfer::WriteDevice(Device* device, int slot, int list)
{
    switch (slot) {
    case kSlotCommandInput:
        return WriteCommandInput(device, list);
    case kSlotCurrentLimitInput:
    case kSlotMotorTemperatureInput:
        return WriteSensorInput(device, slot);
    case kSlotPositionFeedback:
    case kSlotVelocityFeedback:
        return WriteFeedbackInput(device, slot);
    // An unknown slot counts as a failed write, just as ReadDevice gives no device for it.
    default:
        return false;
    }
}

// Reads a command input with the edited model selected, whatever the selection was before, and
// puts the old selection back. It checks configuration and input itself because it does not go
// through ReadDevice.
std::unique_ptr<Device> AnalogSourceTransfer::ReadHeldCommandInput(int configuration, int input)
{
    if (!IsCommandConfiguration(configuration) || !analog_source_transfer::IsInput(input))
        return nullptr;
    const int select = selectEdited;
    selectEdited = 1;
    std::unique_ptr<Device> device = ReadCommandInput(configuration, input);
    selectEdited = select;
    return device;
}

// Builds a generator device whose calibration runs from volts to the quantity of the
// configuration's command. Gain and offset are read first, then the calibration is attached, and
// the dead band comes last because its scale depends on the other steps.
std::unique_ptr<Device> AnalogSourceTransfer::ReadCommandInput(int configuration, int input)
{
    DriveModel& model = *GetSelectedModel();
    const Calibration* command =
        IsCommandConfiguration(configuration) ? model.GetCommandCalibration(configuration) : nullptr;
    const UnitRegistry& registry = UnitRegistry::Instance();
    // Without a command calibration there is no output unit to aim for, and without the volt unit
    // no input unit, so no device is made.
    if (command == nullptr || registry.GetUnit(analog_source_transfer::kUnitVolt) == nullptr)
        return nullptr;
    std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogGenerator, 0, input, model);
    Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return nullptr;
    int unitId = -1;
    int quantity = -1;
    // Unit 1 of the command calibration is its output side; its dimension becomes the sensor's
    // output unit.
    analog_source_transfer::RegisteredUnit(command->GetUnit(1), &unitId, &quantity);
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(quantity);
    auto calibration = std::make_unique<LinearDeadbandCalibration>();
    // This plain pointer is kept because ownership moves to the sensor below, while the dead band
    // is still to be set through it.
    LinearDeadbandCalibration* linear = calibration.get();
    calibration->SetUnit(0, registry.GetUnit(analog_source_transfer::kUnitVolt));
    calibration->SetUnit(1, registry.GetQuantityUnit(quantity));
    const int commandQuantity = model.GetCommandQuantity(configuration);
    double value = 0.0;
    // If the value cannot be read, the calibration keeps the gain it was created with, and the
    // device is still returned.
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldGain, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::ScaleFactorCode(configuration, input), Travel::kCount, &value))
        linear->SetGain(value);
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldOffset, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::OffsetCode(configuration, input), Travel::kDouble, &value))
        linear->SetOffset(value);
    // Must come before the dead band is read: GetScale reaches the calibration through the
    // device's sensor and takes its base gain from there.
    sensor->SetCalibration(std::move(calibration));
    // The dead band scales with the gain just read.
    deviceUnderConstruction = device.get();
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldDeadband, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::kDeadband[configuration], Travel::kCount, &value))
        linear->SetDeadband(value);
    // Cleared at once, because a pointer left set would make every later lookup return this device
    // whatever the word names.
    deviceUnderConstruction = nullptr;
    return device;
}

// Writes gain, offset and dead band of one configuration. Each is tried even if an earlier one
// failed, and the result is true only when all three were taken.
bool AnalogSourceTransfer::WriteCommandInput(Device* device, int configuration)
{
    const int input = device ? InputOf(*device) : -1;
    LinearCalibration* linear = device ? analog_source_transfer::LinearOf(device->GetSensor(0)) : nullptr;
    if (linear == nullptr || input < 0 || !IsCommandConfiguration(configuration))
        return false;
    const int commandQuantity = GetSelectedModel()->GetCommandQuantity(configuration);
    bool ok = true;
    double stored = 0.0;
    // The stored value comes back from SetSelected and replaces the device's own, so the device
    // shows what the parameter can actually hold.
    if (SetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldGain, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::ScaleFactorCode(configuration, input), Travel::kCount, linear->GetGain(),
                    &stored))
        linear->SetGain(stored);
    else
        ok = false;
    if (SetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldOffset, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::OffsetCode(configuration, input), Travel::kDouble, linear->GetOffset(),
                    &stored))
        linear->SetOffset(stored);
    else
        ok = false;
    // A calibration without a dead band still writes 0, so that no earlier dead band stays in
    // force for the configuration. There is then nowhere to keep the stored value.
    auto* deadband = dynamic_cast<LinearDeadbandCalibration*>(linear);
    if (SetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldDeadband, commandQuantity,
                                        analog_source_transfer::kSubKindCommand, configuration),
                    analog_source_transfer::kDeadband[configuration], Travel::kCount,
                    deadband ? deadband->GetDeadband() : 0.0, &stored)) {
        if (deadband)
            deadband->SetDeadband(stored);
    } else {
        ok = false;
    }
    return ok;
}

// Builds a sensor device from volts to a ratio for the current limit, or to a temperature for the
// motor temperature. The values come from configuration 0 alone, which is enough because
// WriteSensorInput puts the same ones in both configurations.
std::unique_ptr<Device> AnalogSourceTransfer::ReadSensorInput(int input, int slot)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    if ((slot != kSlotCurrentLimitInput && slot != kSlotMotorTemperatureInput) ||
        registry.GetUnit(analog_source_transfer::kUnitVolt) == nullptr)
        return nullptr;
    std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogSensor, 0, input, *GetSelectedModel());
    Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return nullptr;
    sensor->SetUnit(kDimensionElectricalPotential);
    auto calibration = std::make_unique<LinearCalibration>();
    LinearCalibration* linear = calibration.get();
    calibration->SetUnit(0, registry.GetUnit(analog_source_transfer::kUnitVolt));
    if (slot == kSlotCurrentLimitInput) {
        sensor->SetOutputUnit(kDimensionRatio);
        calibration->SetUnit(1, registry.GetUnit(analog_source_transfer::kUnitRatio));
    } else {
        sensor->SetOutputUnit(kDimensionTemperature);
        int word = 0;
        // The unit code sits in the second-lowest byte: a word of 0x0312 gives (0x0312 >> 8) &
        // 0xFF = 3. If the word cannot be read, code 0 is used.
        const int code = paramTransfer->GetParameterValueInt(analog_source_transfer::kTemperatureUnitWord, word)
                             ? (word >> 8) & 0xFF
                             : 0;
        calibration->SetUnit(1, TemperatureUnitOfCode(code));
    }
    // The quantity goes into the selection words, where it decides the gain's range in GetRange.
    // It must match the one WriteSensorInput uses for the same slot.
    const int quantity = slot == kSlotCurrentLimitInput ? kQuantityCurrent : kQuantityTemperature;
    double value = 0.0;
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldGain, quantity,
                                        analog_source_transfer::kSubKindSensor, 0),
                    analog_source_transfer::ScaleFactorCode(0, input), Travel::kCount, &value))
        linear->SetGain(value);
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldOffset, quantity,
                                        analog_source_transfer::kSubKindSensor, 0),
                    analog_source_transfer::OffsetCode(0, input), Travel::kDouble, &value))
        linear->SetOffset(value);
    sensor->SetCalibration(std::move(calibration));
    return device;
}

// Writes gain and offset to both configurations, so the input behaves the same whichever
// configuration is used. The two fields are independent: a refused gain does not stop the offset
// from being written.
bool AnalogSourceTransfer::WriteSensorInput(Device* device, int slot)
{
    const int input = device ? InputOf(*device) : -1;
    LinearCalibration* linear = device ? analog_source_transfer::LinearOf(device->GetSensor(0)) : nullptr;
    if (linear == nullptr || input < 0)
        return false;
    const int quantity = slot == kSlotCurrentLimitInput ? kQuantityCurrent : kQuantityTemperature;
    const int gainWord = PackSourceSelection(input, analog_source_transfer::kFieldGain, quantity,
                                             analog_source_transfer::kSubKindSensor, 0);
    const int offsetWord = PackSourceSelection(input, analog_source_transfer::kFieldOffset, quantity,
                                               analog_source_transfer::kSubKindSensor, 0);
    // Both configurations take the values; the second only when the first
    // did.
    double gain = 0.0;
    bool gainOk = SetSelected(*this, *paramTransfer, gainWord, analog_source_transfer::ScaleFactorCode(0, input),
                              Travel::kCount, linear->GetGain(), &gain);
    // Passes the device's own gain again, not the value stored by the first write, so both
    // configurations start from the same number.
    gainOk = gainOk && SetSelected(*this, *paramTransfer, gainWord, analog_source_transfer::ScaleFactorCode(1, input),
                                   Travel::kCount, linear->GetGain(), &gain);
    double offset = 0.0;
    bool offsetOk = SetSelected(*this, *paramTransfer, offsetWord, analog_source_transfer::OffsetCode(0, input),
                                Travel::kDouble, linear->GetOffset(), &offset);
    offsetOk = offsetOk && SetSelected(*this, *paramTransfer, offsetWord, analog_source_transfer::OffsetCode(1, input),
                                       Travel::kDouble, linear->GetOffset(), &offset);
    // The device is changed only after both configurations took the value. After a partial failure
    // it keeps its old gain, although configuration 0 may already hold the new one.
    if (gainOk)
        linear->SetGain(gain);
    if (offsetOk)
        linear->SetOffset(offset);
    return gainOk && offsetOk;
}

// Builds a feedback device from volts to an angle, a length or one of their speeds. Gain, linear
// flag and unit come from the feedback codes of the slot, and they are used only if they agree
// with each other. The offset comes from the input's own code in configuration 0.
std::unique_ptr<Device> AnalogSourceTransfer::ReadFeedbackInput(int input, int slot)
{
    DriveModel& model = *GetSelectedModel();
    const UnitRegistry& registry = UnitRegistry::Instance();
    if (registry.GetUnit(analog_source_transfer::kUnitVolt) == nullptr)
        return nullptr;
    // Turns the slot into a table index: 0 for position feedback and 1 for velocity feedback.
    const int row = slot - kSlotPositionFeedback;
    // Reduced to 0 or 1 because it indexes the dimension table.
    const int motorLinear = model.GetPowerStage().GetMotor().GetLinear() != 0 ? 1 : 0;
    std::unique_ptr<Device> device = CreateDevice(kDeviceAnalogFeedback, 0, input, model);
    Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return nullptr;
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(analog_source_transfer::kFeedbackDimension[motorLinear][row]);
    auto calibration = std::make_unique<LinearCalibration>();
    LinearCalibration* linear = calibration.get();
    calibration->SetUnit(0, registry.GetUnit(analog_source_transfer::kUnitVolt));
    // A gain of 1 stays in place when the stored one cannot be read or does not fit its unit.
    calibration->SetGain(1.0);

    int linearFlag = motorLinear;
    float gain = 0.0F;
    int flag = 0;
    int unitId = -1;
    // The gain has a meaning only together with its unit and linear flag, so all three must be
    // read before it is considered.
    if (paramTransfer->GetParameterValueFloat(analog_source_transfer::kFeedbackGain[row], gain) &&
        paramTransfer->GetParameterValueInt(analog_source_transfer::kFeedbackLinear[row], flag) &&
        paramTransfer->GetParameterValueInt(analog_source_transfer::kFeedbackUnit[row], unitId)) {
        const int dimension = registry.GetUnitDimension(unitId);
        // The order matters: the flag is checked for 0 or 1 before it indexes the table. For
        // velocity feedback, flag 1 needs a unit of kDimensionVelocity and flag 0 one of
        // kDimensionAngularVelocity.
        const bool fits = registry.GetUnit(unitId) != nullptr && registry.GetQuantityUnit(dimension) != nullptr &&
                          (flag == 0 || flag == 1) &&
                          dimension == analog_source_transfer::kFeedbackDimension[flag][row];
        if (fits) {
            linearFlag = flag;
            calibration->SetUnit(1, registry.GetUnit(unitId));
            calibration->SetGain(gain);
        } else {
            // The stored unit does not fit, so the standard unit for the motor's type is taken,
            // and the stored gain is dropped because it was expressed in the refused unit.
            calibration->SetUnit(
                1, registry.GetQuantityUnit(analog_source_transfer::kFeedbackDimension[motorLinear][row]));
        }
    }
    // Replaces the output unit set above from the motor's type, since an accepted linear flag may
    // differ from it.
    sensor->SetOutputUnit(analog_source_transfer::kFeedbackDimension[linearFlag][row]);
    const int quantity = slot == kSlotPositionFeedback ? kQuantityPosition : kQuantityVelocity;
    double value = 0.0;
    if (GetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldOffset, quantity,
                                        analog_source_transfer::kSubKindFeedback, 0),
                    analog_source_transfer::OffsetCode(0, input), Travel::kDouble, &value))
        linear->SetOffset(value);
    sensor->SetCalibration(std::move(calibration));
    // Runs last, once the device has its calibration with the final gain, unit and offset.
    DeriveAnalogFeedbackCounts(*device, slot);
    return device;
}

// Writes gain, linear flag and unit to the slot's feedback codes, then the offset and a neutral
// scale factor to the input's codes in both configurations. Failures are collected and the later
// writes still run.
bool AnalogSourceTransfer::WriteFeedbackInput(Device* device, int slot)
{
    const int input = device ? InputOf(*device) : -1;
    LinearCalibration* linear = device ? analog_source_transfer::LinearOf(device->GetSensor(0)) : nullptr;
    if (linear == nullptr || input < 0)
        return false;
    const int row = slot - kSlotPositionFeedback;
    const int quantity = slot == kSlotPositionFeedback ? kQuantityPosition : kQuantityVelocity;
    bool ok = true;
    double stored = 0.0;
    if (SetSelected(*this, *paramTransfer,
                    PackSourceSelection(input, analog_source_transfer::kFieldGain, quantity,
                                        analog_source_transfer::kSubKindFeedback, 0),
                    analog_source_transfer::kFeedbackGain[row], Travel::kFloat, linear->GetGain(), &stored))
        linear->SetGain(stored);
    else
        ok = false;
    int unitId = -1;
    int dimension = -1;
    const bool registered = analog_source_transfer::RegisteredUnit(linear->GetUnit(1), &unitId, &dimension);
    // The flag follows from the unit's dimension, not from the motor. An unregistered unit leaves
    // the dimension at -1 and so writes flag 0.
    const bool isLinear = dimension == kDimensionVelocity || dimension == kDimensionLength;
    ok = paramTransfer->SetParameterValueInt(analog_source_transfer::kFeedbackLinear[row], isLinear ? 1 : 0) && ok;
    // A unit the registry does not know has no id to write.
    ok = registered && paramTransfer->SetParameterValueInt(analog_source_transfer::kFeedbackUnit[row], unitId) && ok;
    const int offsetWord = PackSourceSelection(input, analog_source_transfer::kFieldOffset, quantity,
                                               analog_source_transfer::kSubKindFeedback, 0);
    // Copied before the loop because SetOffset replaces the device's offset with the stored value.
    // Without the copy, configuration 1 would be given the already rounded number.
    const double offset = linear->GetOffset();
    for (int configuration = 0; configuration < 2; ++configuration) {
        if (SetSelected(*this, *paramTransfer, offsetWord, analog_source_transfer::OffsetCode(configuration, input),
                        Travel::kDouble, offset, &stored))
            linear->SetOffset(stored);
        else
            ok = false;
    }
    // Repeated after the write because the gain and offset in the device may have changed to their
    // stored values.
    DeriveAnalogFeedbackCounts(*device, slot);
    // Both scale factors are set to 1.0, which is 0x40000 = 262144 = 2 to the power of 18, because
    // a feedback input carries its gain in the slot's own feedback code.
    for (int configuration = 0; configuration < 2; ++configuration)
        ok = paramTransfer->SetParameterValueInt(analog_source_transfer::ScaleFactorCode(configuration, input),
                                                 analog_source_transfer::kUnitScaleFactor) &&
             ok;
    return ok;
}

bool AnalogSourceTransfer::ClearSource(ControlSource& cursor, int list)
{
    // The shared slots have no scale factor or offset of their own: a shared
    // input's values belong to the configurations, which may still use it as
    // their command.
    if (!IsCommandConfiguration(list))
        return true;
    // Needed before the codes are computed, since a bad index would clear a parameter of another
    // input or configuration.
    if (!analog_source_transfer::IsInput(cursor.GetIndex()))
        return false;
    // Gain and offset are written in separate statements, so the offset is cleared even when the
    // gain is refused. The dead band is left alone because the configuration's inputs share it.
    const bool gain =
        paramTransfer->SetParameterValueInt(analog_source_transfer::ScaleFactorCode(list, cursor.GetIndex()), 0);
    const bool offset =
        paramTransfer->SetParameterValueDouble(analog_source_transfer::OffsetCode(list, cursor.GetIndex()), 0.0);
    return gain && offset;
}

// Sends the same blocks and codes that ReadFromDrive fetches, in the same order. The values set by
// the write methods must be in place before this runs.
bool AnalogSourceTransfer::WriteBlocks()
{
    bool ok = paramTransfer->WriteParameterToDrive(analog_source_transfer::kInputsBlock, true);
    // As in ReadFromDrive, the call stands before "&& ok", so one failed write does not hold back
    // the others.
    ok = paramTransfer->WriteParameterToDrive(analog_source_transfer::kDeadbandBlock, true) && ok;
    for (int code : analog_source_transfer::kFeedbackCodes)
        ok = paramTransfer->WriteParameterToDrive(code, true) && ok;
    return ok;
}

}  // namespace qvx_drive
