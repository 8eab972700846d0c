/*
 * Edits the conversion of an analog input that measures a current limit, a temperature or a plain
 * voltage. The kind fixes the output quantity of the role device, which the base class uses to
 * decide whether the model's device fits. A current limit is kept as a ratio but shown in percent,
 * so its scale and scaled value pass through ToDisplay and FromDisplay.
 */
#include "app/editors/AISensorEditor.h"

#include <array>
#include <cstdio>
#include <vector>

#include "app/framework/editing/EditingServices.h"
#include "app/model/AnalogFeedback.h"
#include "app/model/ControlSource.h"
#include "app/model/CreateDevice.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/LinearCalibration.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/MotorSettings.h"
#include "app/model/PowerStageSection.h"
#include "app/model/Sensor.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

// A ratio of 0.5 is shown as 50; offset and input are volts and stay unchanged.
double AISensorEditor::ToDisplay(int field, double value)
{
    return m_kind == kCurrentLimit && (field == kScale || field == kScaled) ? value * 100.0 : value;
}

// The exact inverse of ToDisplay; the two must cover the same fields and factor.
double AISensorEditor::FromDisplay(int field, double value)
{
    return m_kind == kCurrentLimit && (field == kScale || field == kScaled) ? value / 100.0 : value;
}

bool AISensorEditor::GetDouble(int field, double& value)
{
    switch (field) {
    // TransferValue already gives display units, so ToDisplay would scale a percentage twice. The
    // scaled value below comes straight from the sensor and does need it.
    case kOffset:
    case kScale:
    case kInput:
        value = TransferValue(field);
        return true;
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        if (sensor == nullptr)
            return false;
        value = ToDisplay(kScaled, sensor->GetCalibratedValue());
        return true;
    }
    default:
        value = 0.0;
        return false;
    }
}

bool AISensorEditor::SetDouble(int field, double value)
{
    if (field != kOffset && field != kScale)
        return false;
    // Converted before the range check: for a current limit, an entry of 25 is checked and stored
    // as a gain of 0.25.
    return StoreCalibrationField(field, FromDisplay(field, value));
}

std::unique_ptr<qvx_drive::Device> AISensorEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogSensor, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return device;
    // GetDevice compares this quantity with the model device's, so changing the mapping makes it
    // replace devices that fitted before.
    const int quantity = m_kind == kCurrentLimit       ? kDimensionRatio
                         : m_kind == kMotorTemperature ? kDimensionTemperature
                                                       : kDimensionElectricalPotential;
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(quantity);
    auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
    const UnitRegistry& registry = UnitRegistry::Instance();
    // Index 0 is the input side in volts, index 1 the scaled side. Gain and offset keep the
    // calibration's own defaults.
    calibration->SetUnit(0, registry.GetUnit(kUnitVolt));
    calibration->SetUnit(1, registry.GetQuantityUnit(quantity));
    sensor->SetCalibration(std::move(calibration));
    return device;
}

std::string AISensorEditor::GetScaledUnitsLabel()
{
    // The percent sign belongs with the factor of 100 in ToDisplay.
    if (m_kind == kCurrentLimit)
        return "%";
    if (m_kind == kVoltage)
        return "V";
    qvx_drive::WorkingUnitSettings* units = GetWorkingUnitSettings();
    return m_kind == kMotorTemperature && units != nullptr ? UnitName(units->GetTemperatureUnit()) : std::string();
}
