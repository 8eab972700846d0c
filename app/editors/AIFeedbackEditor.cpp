/*
 * Edits how an analog input's volts become a position or velocity used as loop feedback. The
 * remembered feedback type and the kind together pick the sensor's output quantity, and that
 * quantity decides which units the user may choose. Open must settle the type before anything
 * calls GetDevice, because the role device is built from it and replaces a model device of another
 * quantity. Changes to offset, scale, type or unit go into the model device's calibration, after
 * which the counts are derived again for the feedback slot.
 */
#include "app/editors/AIFeedbackEditor.h"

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

namespace {

constexpr int kMotorClass = 26;
constexpr int kSharedList = 2;

// The scaled quantity of a feedback input: [linear][velocity].
constexpr int kFeedbackDimension[2][2] = {{kDimensionAngle, kDimensionAngularVelocity},
                                          {kDimensionLength, kDimensionVelocity}};

}  // namespace

AIFeedbackEditor::AIFeedbackEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input, int kind)
    : AISigCnvEditor(adapter, manager, input, kSharedList, kind)
{
}

int AIFeedbackEditor::Slot() const
{
    return m_kind == kPositionFeedback ? qvx_drive::kSlotPositionFeedback : qvx_drive::kSlotVelocityFeedback;
}

bool AIFeedbackEditor::Open()
{
    // The motor's class is needed too, since the fallback below reads the motor's linear flag.
    EnsureTransfers({kMotorClass});
    if (!AISigCnvEditor::Open())
        return false;
    // The type of the device the input has, without making one.
    qvx_drive::Device* device = editedModel->GetPowerStage().GetDevices().FindDeviceForSource(
        qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, m_input), m_list);
    // GetDevice is not used here: with the type still undecided it would build a rotary role
    // device and could replace a linear one with it.
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    const bool velocity = m_kind == kVelocityFeedback;
    // The kind picks the column, so for position feedback an angle means rotary and a length means
    // linear. A quantity of the other loop, such as angular velocity, matches neither and leaves
    // the type as it was.
    if (sensor != nullptr) {
        if (sensor->GetOutputQuantity() == kFeedbackDimension[0][velocity])
            m_feedbackType = kRotary;
        else if (sensor->GetOutputQuantity() == kFeedbackDimension[1][velocity])
            m_feedbackType = kLinear;
    }
    // With no usable device the motor decides, so the type is rotary or linear once Open has
    // succeeded.
    if (m_feedbackType == kUndecided)
        m_feedbackType = editedModel->GetPowerStage().GetMotor().GetLinear() != 0 ? kLinear : kRotary;
    return true;
}

bool AIFeedbackEditor::IsFieldEnabled(int field)
{
    // The base class reports these two fields as disabled, so they are let through before it is
    // asked.
    return field == kFeedbackType || field == kScaledUnit || AISigCnvEditor::IsFieldEnabled(field);
}

bool AIFeedbackEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
    case kInput:
        value = TransferValue(field);
        return true;
    // The scale is the gain of the model's calibration, while offset and input come through the
    // transfer manager.
    case kScale: {
        const qvx_drive::LinearCalibration* calibration = Calibration();
        if (calibration == nullptr)
            return false;
        value = calibration->GetGain();
        return true;
    }
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        const qvx_drive::LinearCalibration* calibration = LinearOf(device);
        if (sensor == nullptr || calibration == nullptr || calibration->GetUnit(1) == nullptr)
            return false;
        // The sensor's value is in base units and is converted to the unit chosen for the
        // calibration's output side, index 1.
        value = calibration->GetUnit(1)->FromBase(sensor->GetCalibratedValue());
        return true;
    }
    default:
        value = 0.0;
        return false;
    }
}

bool AIFeedbackEditor::SetDouble(int field, double value)
{
    // Other fields are accepted without effect, so true does not prove that a value was stored.
    if (field != kOffset && field != kScale)
        return true;
    if (!StoreCalibrationField(field, value))
        return false;
    // The counts depend on the calibration, so a new offset or scale must be followed by this
    // step.
    if (qvx_drive::Device* device = GetDevice())
        qvx_drive::DeriveAnalogFeedbackCounts(*device, Slot());
    return true;
}

bool AIFeedbackEditor::GetEnum(int field, int& value)
{
    qvx_drive::Device* device = GetDevice();
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return false;
    if (field == kFeedbackType) {
        const int quantity = sensor->GetOutputQuantity();
        // The two angular quantities mean rotary; whatever else the sensor gives is reported as
        // linear.
        value = quantity == kDimensionAngle || quantity == kDimensionAngularVelocity ? kRotary : kLinear;
        return true;
    }
    if (field == kScaledUnit) {
        const qvx_drive::LinearCalibration* calibration = LinearOf(device);
        const Unit* unit = calibration ? calibration->GetUnit(1) : nullptr;
        return unit != nullptr && UnitRegistry::Instance().FindUnitId(*unit, value);
    }
    return false;
}

bool AIFeedbackEditor::SetEnum(int field, int value)
{
    if (field == kFeedbackType) {
        if (value != kRotary && value != kLinear)
            return false;
        if (value != m_feedbackType) {
            // The type must be stored before GetDevice is called. GetDevice compares the model
            // device with a role device of the new type, finds another quantity and puts a new
            // device in its place, so gain and offset return to 1 and 0 unless CreateHeldDevice
            // supplies others.
            m_feedbackType = value;
            if (qvx_drive::Device* device = GetDevice())
                ApplyFeedbackType(*device, value);
        }
        return true;
    }
    if (field == kScaledUnit) {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        qvx_drive::LinearCalibration* calibration = LinearOf(device);
        const UnitRegistry& registry = UnitRegistry::Instance();
        // Only a unit of the scaled quantity.
        if (calibration == nullptr || registry.GetUnit(value) == nullptr ||
            registry.GetUnitDimension(value) != sensor->GetOutputQuantity())
            return false;
        calibration->SetUnit(1, registry.GetUnit(value));
        qvx_drive::DeriveAnalogFeedbackCounts(*device, Slot());
        return true;
    }
    return false;
}

bool AIFeedbackEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // Cleared before any test, so a failing call leaves an empty list and not the previous field's
    // entries.
    entries.clear();
    if (field == kFeedbackType) {
        entries = {{kRotary, "Rotary"}, {kLinear, "Linear"}};
        return true;
    }
    if (field != kScaledUnit)
        return false;
    qvx_drive::Device* device = GetDevice();
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return false;
    std::vector<const Unit*> units;
    GetUnitChoices(sensor->GetOutputQuantity(), units);
    const UnitRegistry& registry = UnitRegistry::Instance();
    for (const Unit* unit : units) {
        int id = -1;
        // A unit the registry has no id for is left out, because SetEnum takes the choice back as
        // an id.
        if (unit != nullptr && registry.FindUnitId(*unit, id))
            entries.push_back({id, registry.GetUnitName(id)});
    }
    return true;
}

std::unique_ptr<qvx_drive::Device> AIFeedbackEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogFeedback, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    if (sensor == nullptr)
        return device;
    // A gain of 1 and an offset of 0 are the starting values. The calibration has to be attached
    // before ApplyFeedbackType, which sets the units on the sensor's calibration and skips that
    // when there is none.
    auto calibration = std::make_unique<qvx_drive::LinearCalibration>();
    calibration->SetGain(1.0);
    calibration->SetOffset(0.0);
    sensor->SetCalibration(std::move(calibration));
    // An undecided type is built as rotary.
    ApplyFeedbackType(*device, m_feedbackType == kLinear ? kLinear : kRotary);
    return device;
}

void AIFeedbackEditor::ApplyFeedbackType(qvx_drive::Device& device, int type)
{
    qvx_drive::Sensor* sensor = device.GetSensor(0);
    if (sensor == nullptr)
        return;
    // Linear with velocity feedback reads [1][1], a velocity; rotary with position feedback reads
    // [0][0], an angle.
    const int quantity = kFeedbackDimension[type == kLinear ? 1 : 0][m_kind == kVelocityFeedback ? 1 : 0];
    sensor->SetUnit(kDimensionElectricalPotential);
    sensor->SetOutputUnit(quantity);
    if (qvx_drive::Calibration* calibration = sensor->GetCalibration()) {
        const UnitRegistry& registry = UnitRegistry::Instance();
        calibration->SetUnit(0, registry.GetUnit(kUnitVolt));
        calibration->SetUnit(1, registry.GetQuantityUnit(quantity));
    }
    // Derived last, so that the counts follow the quantity and units just set.
    qvx_drive::DeriveAnalogFeedbackCounts(device, Slot());
}

std::string AIFeedbackEditor::GetScaledUnitsLabel()
{
    // Calibration goes through GetDevice, so even asking for the label can put a role device into
    // the model.
    const qvx_drive::LinearCalibration* calibration = Calibration();
    return calibration ? UnitName(calibration->GetUnit(1)) : std::string();
}
