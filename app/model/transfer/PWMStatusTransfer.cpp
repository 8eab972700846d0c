#include "app/model/transfer/PWMStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

namespace qvx_drive {

namespace {

constexpr int kTransferClass = 37;
constexpr int kPwmValuesClass = 0x58;
constexpr int kPwmValue = 0x580000;
constexpr int kPwmSecondValue = 0x580001;
constexpr int kLists = 2;  // the command configurations' lists

// The sensor of the device that serves the PWM input in the list.
Sensor* ServingSensor(DriveModel& model, int list)
{
    Device* device =
        model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourcePwmAndDirection, 0), list);
    return device != nullptr ? device->GetSensor(0) : nullptr;
}

}  // namespace

PWMStatusTransfer::PWMStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_, DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

bool PWMStatusTransfer::IsPwmCode(int code)
{
    return code == kPwmValue || code == kPwmSecondValue;
}

int PWMStatusTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(kTransferClass, classes);
}

bool PWMStatusTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool PWMStatusTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    for (int list = 0; list < kLists; ++list) {
        Sensor* sensor = ServingSensor(model, list);
        if (sensor == nullptr)
            continue;
        double value = 0.0;
        if (paramTransfer->GetParameterValueDouble(kPwmValue, value))
            sensor->SetValue(value * GetEffectiveScale(kPwmValue));
        if (paramTransfer->GetParameterValueDouble(kPwmSecondValue, value))
            sensor->SetSecondValue(value * GetEffectiveScale(kPwmSecondValue));
    }
    return true;
}

bool PWMStatusTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(kPwmValuesClass), verified);
}

void PWMStatusTransfer::RevertEdits() {}

double PWMStatusTransfer::GetValue(int code, double displayFactor)
{
    const FixedPointFormat* format = GetFormat(code);
    if (format == nullptr)
        return 0.0;
    for (int list = 0; list < kLists; ++list) {
        if (const Sensor* sensor = ServingSensor(*editedModel, list)) {
            const double value = code == kPwmValue ? sensor->GetValue() : sensor->GetSecondValue();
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
