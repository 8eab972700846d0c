/*
 * Carries the analog input readings from the drive into the sensors that display them, in one
 * direction only. ReadFromDrive fetches the whole parameter class, then ReadIntoModel takes one
 * value per input from the parameter transfer, scales it and stores it in the sensor found for
 * that input in each device list. GetValue goes the other way round, from a parameter code back to
 * the sensor, and rounds to the drive's number format.
 */
#include "app/model/transfer/AnalogStatusTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/Sensor.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <cmath>

namespace qvx_drive {

namespace {
namespace analog_status_transfer {

constexpr int kTransferClass = 2;
constexpr int kAnalogValuesClass = 0x0C;
constexpr int kFirstInput = 0xC0000;
constexpr int kMaxInputs = 4;
constexpr double kScale = 20.0;

// Sensor 0 of the device that serves analog input `input` in the list.
Sensor* ServingSensor(DriveModel& model, int input, int list)
{
    // Null when no device in that list is bound to the input, so callers must check before use.
    Device* device =
        model.GetPowerStage().GetDevices().FindDeviceForSource(ControlSource(kSourceAnalogInput, input), list);
    return device != nullptr ? device->GetSensor(0) : nullptr;
}

}  // namespace analog_status_transfer
}  // namespace

AnalogStatusTransfer::AnalogStatusTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
}

// The upper bound is exclusive: 0xC0000 to 0xC0003 pass, 0xC0004 does not.
bool AnalogStatusTransfer::IsInputCode(int code)
{
    return code >= analog_status_transfer::kFirstInput &&
           code < analog_status_transfer::kFirstInput + analog_status_transfer::kMaxInputs;
}

int AnalogStatusTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(analog_status_transfer::kTransferClass, classes);
}

bool AnalogStatusTransfer::WriteToDrive(bool, bool)
{
    return false;
}

bool AnalogStatusTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    DriveModel& model = *GetSelectedModel();
    // The clamp keeps the codes built below inside the four this class knows: a board reporting 6
    // inputs is read as 4, and a count below zero reads none.
    const int inputs = std::clamp(model.GetControlBoard().GetBoard().GetIoCount(ControlBoardSettings::kIoAnalogInputs),
                                  0, analog_status_transfer::kMaxInputs);
    // One input can be served in more than one list, so the search goes on after a hit and each
    // serving sensor gets the value.
    for (int list = 0; list < DeviceLists::kListCount; ++list) {
        for (int input = 0; input < inputs; ++input) {
            Sensor* sensor = analog_status_transfer::ServingSensor(model, input, list);
            if (sensor == nullptr)
                continue;
            const int code = analog_status_transfer::kFirstInput + input;
            double value = 0.0;
            // When the value can't be had, the sensor keeps its former one and the result is still
            // true.
            if (paramTransfer->GetParameterValueDouble(code, value))
                sensor->SetValue(value * GetEffectiveScale(code));
        }
    }
    return true;
}

bool AnalogStatusTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(analog_status_transfer::kAnalogValuesClass), verified);
}

void AnalogStatusTransfer::RevertEdits() {}

double AnalogStatusTransfer::GetValue(int code, double displayFactor)
{
    // The null format doubles as the range check: past it, the code less 0xC0000 is an input from
    // 0 to 3.
    const FixedPointFormat* format = GetFormat(code);
    if (format == nullptr)
        return 0.0;
    // The first list with a serving sensor decides. The sensor is taken from the edited model,
    // whichever model was selected last.
    for (int list = 0; list < DeviceLists::kListCount; ++list) {
        if (const Sensor* sensor =
                analog_status_transfer::ServingSensor(*editedModel, code - analog_status_transfer::kFirstInput, list))
            return format->QuantizeScaled(sensor->GetValue(), GetScale(code), displayFactor);
    }
    return 0.0;
}

double AnalogStatusTransfer::GetScale(int code)
{
    return IsInputCode(code) ? analog_status_transfer::kScale : 1.0;
}

const FixedPointFormat* AnalogStatusTransfer::GetFormat(int code)
{
    return IsInputCode(code) ? GetFixedPointFormat(true, 16, 14) : nullptr;
}

double AnalogStatusTransfer::GetScaleDivisor(int code)
{
    return IsInputCode(code) ? analog_status_transfer::kScale : 1.0;
}

}  // namespace qvx_drive
