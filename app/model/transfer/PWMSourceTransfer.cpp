/*
 * Carries the PWM command input between the parameter server and a drive model. ReadDevice builds
 * a new PWM sensor device from the server's invert flags, gain and offset; WriteDevice stores a
 * device's settings on the server and takes back what was kept; ClearSource zeroes a
 * configuration's gain and offset. These three work on parameter values, while ReadFromDrive and
 * WriteBlocks transfer the whole block. Gain and offset are addressed by selection words from
 * Word, whose quantity depends on the selected model, so the right model must be selected before a
 * word is built or scaled.
 */
#include "app/model/transfer/PWMSourceTransfer.h"

#include "app/model/ControlSection.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/PWMSensor.h"
#include "app/model/PowerStageSection.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/units/UnitRegistry.h"

namespace qvx_drive {

namespace {
namespace pwm_source_transfer {

constexpr int kTransferClass = 36;
constexpr int kBlock = 0x40570000;
constexpr int kConfigurationWord = 0x570000;
// Per configuration 0 and 1.
constexpr int kScaleFactor[2] = {0x57000A, 0x57000C};
// Both tables have two entries, so a configuration must pass IsCommandConfiguration before it is
// used as an index.
constexpr int kOffset[2] = {0x570009, 0x57000B};
constexpr int kFieldOffset = 1;
constexpr int kFieldGain = 2;
constexpr int kSubKindCommand = 0;
// Function flag of PWM and direction (rather than PWM alone).
constexpr int kFunctionPwmAndDirection = 6;
constexpr int kInvertPwm = 1;
constexpr int kInvertDirection = 2;
constexpr int kUnitRatio = 11;

}  // namespace pwm_source_transfer
}  // namespace

PWMSourceTransfer::PWMSourceTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : SourceTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

int PWMSourceTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(pwm_source_transfer::kTransferClass, classes);
}

// Reads the whole block through the parameter server; the models stay as they are until devices
// are built from the values.
bool PWMSourceTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(pwm_source_transfer::kBlock, verified);
}

void PWMSourceTransfer::GetRange(int word, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0, lo = 0.0, hi = 0.0;
    ScaledRange(*this, word, &r, &lo, &hi);
    // The offset is offered from -1 to 1 whatever limits ScaledRange computed, but it keeps the
    // computed resolution. A gain keeps all three results.
    if (SourceSelectionField(word) == pwm_source_transfer::kFieldOffset) {
        lo = -1.0;
        hi = 1.0;
    }
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double PWMSourceTransfer::GetValue(int word, double displayFactor)
{
    // Words for fields other than offset and gain have no format and give 0 before any device is
    // looked up.
    if (GetFormat(word) == nullptr)
        return 0.0;
    // The displayed value comes from the edited model, so that model is selected before
    // DisplayValue runs: a gain's scale depends on the selected model. The selection stays
    // switched after the return.
    selectEdited = 1;
    Device* device = editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        ControlSource(kSourcePwmAndDirection, 0), SourceSelectionList(word));
    Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return 0.0;
    return DisplayValue(*this, word, CalibrationField(sensor->GetCalibration(), SourceSelectionField(word)),
                        displayFactor);
}

double PWMSourceTransfer::GetScale(int word)
{
    const int field = SourceSelectionField(word);
    if (field == pwm_source_transfer::kFieldOffset)
        return 2.0;
    // Only a gain of the command sub-kind has a scale that depends on the model; any other word
    // that reaches this point uses 1.
    if (field != pwm_source_transfer::kFieldGain ||
        SourceSelectionSubKind(word) != pwm_source_transfer::kSubKindCommand)
        return 1.0;
    DriveModel& model = *GetSelectedModel();
    // Half the command's base gain, times the loop rate for a velocity command. A base gain of 10
    // gives 5, and with a loop rate of 4000 a velocity command gets 20000.
    double scale = CommandBaseGain(model, SourceSelectionList(word)) * 0.5;
    if (SourceSelectionKind(word) == kQuantityVelocity)
        scale *= LoopRateOf(model);
    return scale;
}

const FixedPointFormat* PWMSourceTransfer::GetFormat(int word)
{
    const int field = SourceSelectionField(word);
    if (field == pwm_source_transfer::kFieldOffset)
        return GetFixedPointFormat(true, 16, 14);
    // The format follows the quantity packed into the word, so changing a configuration's command
    // quantity also changes how its gain is represented.
    if (field == pwm_source_transfer::kFieldGain)
        return GetFixedPointFormat(true, 32, SourceSelectionKind(word) == kQuantityPosition ? 2 : 18);
    return nullptr;
}

double PWMSourceTransfer::GetScaleDivisor(int word)
{
    if (SourceSelectionField(word) == pwm_source_transfer::kFieldOffset)
        return 1.0;
    return FormatDivisor(GetFormat(word));
}

bool PWMSourceTransfer::NextSource(ControlSource& cursor)
{
    // A walk that starts at kSourceDefault visits exactly one source: the first call moves the
    // cursor to the PWM input, and the next finds another kind and ends the walk.
    if (cursor.GetKind() != kSourceDefault)
        return false;
    cursor = ControlSource(kSourcePwmAndDirection, 0);
    return true;
}

std::unique_ptr<Device> PWMSourceTransfer::CloneDevice(const Device& from)
{
    // The copy is created for the selected model and then filled from the given device; the result
    // is null when no device could be created.
    std::unique_ptr<Device> clone = CreateDevice(kDevicePWMSensor, 0, 0, *GetSelectedModel());
    if (clone)
        clone->AssignFrom(from);
    return clone;
}

int PWMSourceTransfer::Word(int field, int configuration)
{
    return PackSourceSelection(0, field, GetSelectedModel()->GetCommandQuantity(configuration),
                               pwm_source_transfer::kSubKindCommand, configuration);
}

std::unique_ptr<Device> PWMSourceTransfer::ReadDevice(ControlSource&, int slot, int list)
{
    return slot == kSlotCommandInput ? ReadPwmInput(list) : nullptr;
}

std::unique_ptr<Device> PWMSourceTransfer::ReadPwmInput(int configuration)
{
    DriveModel& model = *GetSelectedModel();
    const Unit* ratio = UnitRegistry::Instance().GetUnit(pwm_source_transfer::kUnitRatio);
    // The configuration is checked first, so an invalid one is neither looked up in the model nor
    // used to index the tables below. No device results without a command calibration or the ratio
    // unit.
    if (!IsCommandConfiguration(configuration) || model.GetCommandCalibration(configuration) == nullptr ||
        ratio == nullptr)
        return nullptr;
    std::unique_ptr<Device> device = CreateDevice(kDevicePWMSensor, 0, 0, model);
    // The cast of a null pointer is null, so one test covers both a failed creation and an
    // unexpected type. The unique_ptr keeps ownership; pwm is only a view of it.
    auto* pwm = dynamic_cast<PWMSensor*>(device.get());
    if (pwm == nullptr)
        return nullptr;
    // Whether a direction signal is used is taken from the drive-values model, even when the
    // device is built for the edited model.
    const bool withDirection =
        driveModel->GetControl().GetDriveConfiguration().GetDeviceFlag(pwm_source_transfer::kFunctionPwmAndDirection);
    pwm->SetSignalUsed(kSignalPWMDirInput, 0, withDirection);
    auto calibration = std::make_unique<LinearCalibration>();
    // Taken before the unique_ptr is moved away, because gain and offset are filled in only after
    // the calibration has been handed over.
    LinearCalibration* linear = calibration.get();
    model.ApplyCommandCalibration(configuration, *pwm, std::move(calibration), *ratio);
    int flags = 0;
    // A flag word of 2 clears flag A and sets flag B; 3 sets both. If the word cannot be read, the
    // device keeps the flags it was created with.
    if (paramTransfer->GetParameterValueInt(pwm_source_transfer::kConfigurationWord, flags)) {
        pwm->SetFlagA((flags & pwm_source_transfer::kInvertPwm) != 0 ? 1 : 0);
        pwm->SetFlagB((flags & pwm_source_transfer::kInvertDirection) != 0 ? 1 : 0);
    }
    double value = 0.0;
    // Gain and offset are read independently, the gain as a count and the offset as a double. One
    // that cannot be read leaves its calibration value alone and does not stop the device from
    // being returned.
    if (GetSelected(*this, *paramTransfer, Word(pwm_source_transfer::kFieldGain, configuration),
                    pwm_source_transfer::kScaleFactor[configuration], Travel::kCount, &value))
        linear->SetGain(value);
    if (GetSelected(*this, *paramTransfer, Word(pwm_source_transfer::kFieldOffset, configuration),
                    pwm_source_transfer::kOffset[configuration], Travel::kDouble, &value))
        linear->SetOffset(value);
    return device;
}

bool PWMSourceTransfer::WriteDevice(Device* device, int slot, int list)
{
    return slot == kSlotCommandInput && WritePwmInput(device, list);
}

bool PWMSourceTransfer::WritePwmInput(Device* device, int configuration)
{
    auto* pwm = dynamic_cast<PWMSensor*>(device);
    // Only a PWM sensor with a linear calibration can be stored; a null device or another type
    // fails before anything is set.
    auto* linear = pwm ? dynamic_cast<LinearCalibration*>(pwm->GetCalibration()) : nullptr;
    if (linear == nullptr || !IsCommandConfiguration(configuration))
        return false;
    // The word is composed anew from the two flags, so both set gives 3 and any other bit becomes
    // 0. It has no configuration index: both configurations share it, and the last device written
    // decides it.
    const int flags = (pwm->GetFlagA() != 0 ? pwm_source_transfer::kInvertPwm : 0) |
                      (pwm->GetFlagB() != 0 ? pwm_source_transfer::kInvertDirection : 0);
    bool ok = paramTransfer->SetParameterValueInt(pwm_source_transfer::kConfigurationWord, flags);
    double stored = 0.0;
    // On success the device takes the value reported back, so it matches what was stored rather
    // than what was asked for. A failure is remembered, but the offset is still tried.
    if (SetSelected(*this, *paramTransfer, Word(pwm_source_transfer::kFieldGain, configuration),
                    pwm_source_transfer::kScaleFactor[configuration], Travel::kCount, linear->GetGain(), &stored))
        linear->SetGain(stored);
    else
        ok = false;
    if (SetSelected(*this, *paramTransfer, Word(pwm_source_transfer::kFieldOffset, configuration),
                    pwm_source_transfer::kOffset[configuration], Travel::kDouble, linear->GetOffset(), &stored))
        linear->SetOffset(stored);
    else
        ok = false;
    return ok;
}

bool PWMSourceTransfer::ClearSource(ControlSource&, int list)
{
    // The shared slots have no scale factor or offset of their own.
    if (!IsCommandConfiguration(list))
        return true;
    // Both values are set before the results are combined, so a failure on the gain does not skip
    // the offset. The shared invert flags are left as they are.
    const bool gain = paramTransfer->SetParameterValueInt(pwm_source_transfer::kScaleFactor[list], 0);
    const bool offset = paramTransfer->SetParameterValueDouble(pwm_source_transfer::kOffset[list], 0.0);
    return gain && offset;
}

bool PWMSourceTransfer::WriteBlocks()
{
    return paramTransfer->WriteParameterToDrive(pwm_source_transfer::kBlock, true);
}

}  // namespace qvx_drive
