/*
 * Converts an analog command's calibration between the model's units and the displayed ones, and
 * supplies the device that carries it. Values are shown through GetDouble; entries go through
 * SetDouble and FromDisplay to StoreCalibrationField. The command kind picks the user units, and
 * m_list tells the model and the transfer which command is meant. CreateRoleDevice builds a new
 * device from the edited model, while CreateHeldDevice asks the source transfer for the input the
 * drive holds.
 */
#include "app/editors/AICommandEditor.h"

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
#include "app/model/transfer/AnalogSourceTransfer.h"
#include "app/model/transfer/SelectionTravel.h"
#include "app/model/transfer/TransferClass.h"
#include "app/model/transfer/TransferManager.h"
#include "app/units/UnitDefinitions.h"
#include "app/units/UnitRegistry.h"

namespace {

constexpr int kWorkingUnitsClass = 50;
constexpr int kSourceClass = 1;

}  // namespace

bool AICommandEditor::Open()
{
    EnsureTransfers({kWorkingUnitsClass});
    return AISigCnvEditor::Open();
}

bool AICommandEditor::IsFieldEnabled(int field)
{
    return field == kDeadband || AISigCnvEditor::IsFieldEnabled(field);
}

// Other kinds, such as a current command, get -1, which sends their scale and scaled value through
// unconverted.
int AICommandEditor::UserQuantity() const
{
    return m_kind == kPositionCommand ? 0 : m_kind == kVelocityCommand ? 1 : -1;
}

// The dead band is shown a thousand times larger: a held 0.05 reads 50. Without a conversion
// table, scale and scaled value appear unconverted.
double AICommandEditor::ToDisplay(int field, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if ((field == kScale || field == kScaled) && UserQuantity() >= 0 && table != nullptr)
        return table->ToUserUnits(UserQuantity(), value);
    return field == kDeadband ? value * 1000.0 : value;
}

// Must stay the inverse of ToDisplay for the fields that can be set, or a value would change by
// being shown and entered again: 50 entered is stored as 0.05. The scaled value cannot be set and
// has no branch here.
double AICommandEditor::FromDisplay(int field, double value)
{
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    if (field == kScale && UserQuantity() >= 0 && table != nullptr)
        return table->FromUserUnits(UserQuantity(), value);
    return field == kDeadband ? value / 1000.0 : value;
}

bool AICommandEditor::GetDouble(int field, double& value)
{
    switch (field) {
    case kOffset:
    case kScale:
    case kDeadband:
        // The calibration shown is the one an apply writes: the device of
        // this role, made from what the drive holds when the model has none.
        GetDevice();
        value = TransferValue(field);
        return true;
    case kInput:
        value = TransferValue(field);
        return true;
    case kScaled: {
        qvx_drive::Device* device = GetDevice();
        qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
        // No device or sensor means no reading, so the field reports failure and the value is left
        // alone.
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

bool AICommandEditor::SetDouble(int field, double value)
{
    if (field != kOffset && field != kScale && field != kDeadband)
        return false;
    // A position or velocity command is scaled in the loop's feedback units:
    // without a feedback device those have no size, and the range is empty.
    if (field == kScale && UserQuantity() >= 0 && editedModel != nullptr && (m_list == 0 || m_list == 1) &&
        qvx_drive::CommandBaseGain(*editedModel, m_list) == 0.0) {
        SetError(std::string("The ") + (m_kind == kPositionCommand ? "position" : "velocity") +
                 " loop has no feedback device set, so the Scale has no range. Set the feedback device on the Motor "
                 "page (Feedback) first.");
        return false;
    }
    return StoreCalibrationField(field, FromDisplay(field, value));
}

std::unique_ptr<qvx_drive::Device> AICommandEditor::CreateRoleDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    std::unique_ptr<qvx_drive::Device> device =
        qvx_drive::CreateDevice(qvx_drive::kDeviceAnalogGenerator, 0, m_input, *editedModel);
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    const Unit* volt = UnitRegistry::Instance().GetUnit(kUnitVolt);
    // Calibrating needs both the sensor and the volt unit; lacking either, the device is returned
    // as CreateDevice made it.
    if (sensor != nullptr && volt != nullptr)
        editedModel->ApplyCommandCalibration(m_list, *sensor, std::make_unique<qvx_drive::LinearDeadbandCalibration>(),
                                             *volt);
    return device;
}

std::unique_ptr<qvx_drive::Device> AICommandEditor::CreateHeldDevice()
{
    // The transfer is asked for lists 0 and 1 only; null also comes back when the source transfer
    // is of another type.
    if (transferManager == nullptr || (m_list != 0 && m_list != 1))
        return nullptr;
    auto* analog = dynamic_cast<qvx_drive::AnalogSourceTransfer*>(transferManager->GetTransfer(kSourceClass));
    return analog != nullptr ? analog->ReadHeldCommandInput(m_list, m_input) : nullptr;
}

// Position and velocity labels follow the user units; without a conversion table the label is
// empty.
std::string AICommandEditor::GetScaledUnitsLabel()
{
    if (m_kind == kCurrentCommand)
        return "A";
    qvx_drive::UnitConversionTable* table = GetUnitConversionTable();
    std::string label;
    if (UserQuantity() >= 0 && table != nullptr)
        table->GetUnitLabel(UserQuantity(), label);
    return label;
}
