/*
 * Brings the two PWM input readings into the models for display. ReadFromDrive fetches the values,
 * ReadIntoModel then scales them into the sensors serving the input in the selected model, and
 * GetValue formats them from the edited model's sensors. The values therefore appear in GetValue
 * only once ReadIntoModel has run for the edited model. WriteToDrive reports false and RevertEdits
 * does nothing, as there are no edits to send or undo.
 */
#include "app/model/transfer/PWMStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {
namespace pwm_status_transfer {

constexpr int kTransferClass = 37;
constexpr int kPwmValuesClass = 0x58;
constexpr int kPwmValue = 0x580000;
constexpr int kPwmSecondValue = 0x580001;
constexpr int kLists = 2;  // the command configurations' lists

// The sensor of the device that serves the PWM input in the list.
Sensor* ServingSensor(DriveModel& model, int list)
{
    // Null when no device serves the input in this list or the device has no first sensor; callers
    // then skip the list.
    Device* device =
        model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourcePwmAndDirection, 0), list);
    return device != nullptr ? device->GetSensor(0) : nullptr;
}

}  // namespace pwm_status_transfer
}  // namespace

PWMStatusTransfer::PWMStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

bool PWMStatusTransfer::IsPwmCode(int code)
{
    return code == pwm_status_transfer::kPwmValue || code == pwm_status_transfer::kPwmSecondValue;
}

int PWMStatusTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(pwm_status_transfer::kTransferClass, classes);
}

bool PWMStatusTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool PWMStatusTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    for (int list = 0; list < pwm_status_transfer::kLists; ++list) {
        Sensor* sensor = pwm_status_transfer::ServingSensor(model, list);
        if (sensor == nullptr)
            continue;
        double value = 0.0;
        // Each reading is stored only if the server has it; otherwise the sensor keeps its earlier
        // value. Both lists receive the same two parameters.
        if (paramTransfer->GetParameterValueDouble(pwm_status_transfer::kPwmValue, value))
            sensor->SetValue(value * GetEffectiveScale(pwm_status_transfer::kPwmValue));
        if (paramTransfer->GetParameterValueDouble(pwm_status_transfer::kPwmSecondValue, value))
            sensor->SetSecondValue(value * GetEffectiveScale(pwm_status_transfer::kPwmSecondValue));
    }
    // Reports true even when no sensor was found or no value could be read.
    return true;
}

bool PWMStatusTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(pwm_status_transfer::kPwmValuesClass), verified);
}

void PWMStatusTransfer::RevertEdits() {}

double PWMStatusTransfer::GetValue(int code, double displayFactor)
{
    const FixedPointFormat* format = GetFormat(code);
    // Also turns away codes other than the two readings, so the choice below is only between the
    // first and the second value.
    if (format == nullptr)
        return 0.0;
    // The first list with a serving sensor supplies the value; list 1 counts only when list 0 has
    // none.
    for (int list = 0; list < pwm_status_transfer::kLists; ++list) {
        if (const Sensor* sensor = pwm_status_transfer::ServingSensor(*editedModel, list)) {
            const double value = code == pwm_status_transfer::kPwmValue ? sensor->GetValue() : sensor->GetSecondValue();
            return format->QuantizeScaled(value, GetScale(code), displayFactor);
        }
    }
    return 0.0;
}

double PWMStatusTransfer::GetScale(int code)
{
    return IsPwmCode(code) ? 2.0 : 1.0;
}

const FixedPointFormat* PWMStatusTransfer::GetFormat(int code)
{
    return IsPwmCode(code) ? GetFixedPointFormat(true, 16, 14) : nullptr;
}

double PWMStatusTransfer::GetScaleDivisor(int code)
{
    return IsPwmCode(code) ? 200.0 : 1.0;
}

}  // namespace qvx_drive
