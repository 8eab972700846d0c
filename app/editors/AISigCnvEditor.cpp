/*
 * Holds the common part of editing an analog input's conversion: which fields are enabled, how
 * they are labelled, which transfer code they have and how values reach the model. Subclasses
 * supply the role device and the unit label. Access to the calibration goes through GetDevice,
 * which makes the model's device fit the role first, so reading can change the model too. Settings
 * travel in one transfer class and live values in another; Apply writes the settings and Reload
 * refreshes the live values.
 */
#include "app/editors/AISigCnvEditor.h"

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

constexpr int kSourceClass = 1;
constexpr int kStatusClass = 2;
constexpr int kInputCount = 4;
constexpr int kLiveInputBase = 0x0C0000;

// The selection word's selector of a field: 1 offset, 2 scale, 0 dead band.
constexpr int kSelectOffset = 1;
constexpr int kSelectScale = 2;
constexpr int kSelectDeadband = 0;
// Source types A and B by kind.
constexpr std::array<int, 8> kSourceTypeA = {2, 2, 4, 4, 1, 1, 3, 0};
// Read with the row above by kind: kind 5 gives types 1 and 2. The pair differs for each kind and
// so tells the roles apart in the selection word; a new kind needs an entry in both rows.
constexpr std::array<int, 8> kSourceTypeB = {1, 0, 1, 0, 0, 2, 2, 2};

}  // namespace

bool AISigCnvEditor::IsFeedbackKind(int kind)
{
    return kind == kPositionFeedback || kind == kVelocityFeedback;
}

bool AISigCnvEditor::IsCommandKind(int kind)
{
    return kind == kPositionCommand || kind == kVelocityCommand || kind == kCurrentCommand;
}

qvx_drive::LinearCalibration* AISigCnvEditor::LinearOf(qvx_drive::Device* device)
{
    qvx_drive::Sensor* sensor = device ? device->GetSensor(0) : nullptr;
    // The cast gives null for a calibration that is not linear, so callers must test the result
    // even when the device exists.
    return sensor ? dynamic_cast<qvx_drive::LinearCalibration*>(sensor->GetCalibration()) : nullptr;
}

std::string AISigCnvEditor::UnitName(const Unit* unit)
{
    const UnitRegistry& registry = UnitRegistry::Instance();
    int id = -1;
    return unit != nullptr && registry.FindUnitId(*unit, id) ? registry.GetUnitName(id) : std::string();
}

AISigCnvEditor::AISigCnvEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int input, int list,
                               int kind)
    : SettingEditor(adapter, manager),
      m_input(input),
      m_list(list),
      m_kind(kind)
{
}

bool AISigCnvEditor::Open()
{
    EnsureTransfers({kSourceClass, kStatusClass});
    // Subclasses rely on this result before they use editedModel.
    return editedModel != nullptr && m_input >= 0 && m_input < kInputCount;
}

bool AISigCnvEditor::IsFieldEnabled(int field)
{
    switch (field) {
    case kOffset:
        return true;
    // A plain voltage has no scaling to edit, so its scale and scaled value are both disabled.
    case kScale:
        return m_kind != kVoltage;
    case kInput:
        return IsConnected();
    case kScaled:
        return m_kind != kVoltage && IsConnected();
    default:
        return false;
    }
}

bool AISigCnvEditor::GetFieldLabel(int field, std::string& text)
{
    static constexpr std::array<const char*, 7> kLabels = {"Offset",   "Scale", nullptr, nullptr,
                                                           "Deadband", "Input", "Scaled"};
    text.clear();
    // The feedback type and scaled unit have null entries and report no label. The range tests
    // must come before the table is indexed.
    if (field < 0 || field >= static_cast<int>(kLabels.size()) || kLabels[static_cast<std::size_t>(field)] == nullptr)
        return false;
    text = kLabels[static_cast<std::size_t>(field)];
    return true;
}

bool AISigCnvEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    switch (field) {
    case kOffset:
    case kInput:
        text = "V";
        return true;
    // Scaled units per volt: a label of "%" becomes "% / V". Text too long for the buffer is cut.
    case kScale: {
        const std::string label = GetScaledUnitsLabel();
        char units[128];
        std::snprintf(units, sizeof units, "%s / V", label.c_str());
        text = units;
        return true;
    }
    case kDeadband:
        text = "mV";
        return true;
    case kScaled:
        text = GetScaledUnitsLabel();
        return true;
    default:
        return false;
    }
}

bool AISigCnvEditor::Reload()
{
    if (transferManager == nullptr)
        return false;
    transferManager->ReadTransfer(kStatusClass, 0);
    transferManager->ReadTransfer(kStatusClass, 1);
    return transferManager->ReadFromDrive(kStatusClass, false);
}

bool AISigCnvEditor::Apply()
{
    // The source-dependent data further down is written only after this write has succeeded.
    if (transferManager == nullptr || !transferManager->WriteTransfer(kSourceClass, true, false))
        return false;
    if (!IsFeedbackKind(m_kind))
        return true;
    // A feedback changed: what depends on the loops' sources goes too.
    IEditingServices* services = GetEditingServices();
    // False for a feedback can therefore mean that the settings were written but the dependent
    // data was not.
    return services != nullptr && services->WriteSourceDependentData();
}

void AISigCnvEditor::Cancel()
{
    // Only the settings are reverted; the status class holds live values, not edits.
    RevertTransfers({kSourceClass});
}

int AISigCnvEditor::GetTransferId(int field)
{
    return field == kInput || field == kScaled ? kStatusClass : kSourceClass;
}

int AISigCnvEditor::MapFieldToCode(int field)
{
    // Both live fields share one code that depends on the input alone: input 2 gives 0x0C0002.
    // GetTransferId must send the same fields to the status class.
    if (field == kInput || field == kScaled)
        return kLiveInputBase + m_input;
    // The kind indexes the type tables below, so one outside them yields code 0 first.
    if (m_kind < 0 || m_kind >= static_cast<int>(kSourceTypeA.size()))
        return 0;
    const auto kind = static_cast<std::size_t>(m_kind);
    switch (field) {
    case kOffset:
        return qvx_drive::PackSourceSelection(m_input, kSelectOffset, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    case kScale:
        return qvx_drive::PackSourceSelection(m_input, kSelectScale, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    case kDeadband:
        return qvx_drive::PackSourceSelection(m_input, kSelectDeadband, kSourceTypeA[kind], kSourceTypeB[kind], m_list);
    default:
        return 0;
    }
}

std::unique_ptr<qvx_drive::Device> AISigCnvEditor::CreateHeldDevice()
{
    return nullptr;
}

qvx_drive::Device* AISigCnvEditor::GetDevice()
{
    if (editedModel == nullptr)
        return nullptr;
    qvx_drive::DeviceLists& lists = editedModel->GetPowerStage().GetDevices();
    qvx_drive::Device* found =
        lists.FindDeviceForSource(qvx_drive::ControlSource(qvx_drive::kSourceAnalogInput, m_input), m_list);
    // Built on each call as the pattern of what the role needs, and thrown away when the model's
    // device fits. CreateRoleDevice must therefore not call GetDevice, or the two would recurse
    // without end.
    std::unique_ptr<qvx_drive::Device> fresh = CreateRoleDevice();
    // Without a role device there is nothing to compare with, so the caller gets whatever was
    // found, possibly null.
    if (!fresh)
        return found;
    qvx_drive::Sensor* foundSensor = found ? found->GetSensor(0) : nullptr;
    qvx_drive::Sensor* freshSensor = fresh->GetSensor(0);
    // Same kind and same output quantity: the device already serves this role and keeps its
    // calibration with the user's edits.
    if (found != nullptr && found->GetKind() == fresh->GetKind() && foundSensor != nullptr && freshSensor != nullptr &&
        foundSensor->GetOutputQuantity() == freshSensor->GetOutputQuantity())
        return found;
    // What the drive holds for the input in this role, when it is of the
    // role's kind and quantity, rather than the role's defaults.
    if (std::unique_ptr<qvx_drive::Device> held = CreateHeldDevice()) {
        qvx_drive::Sensor* heldSensor = held->GetSensor(0);
        // A held device must pass the same comparison and also have a calibration; otherwise the
        // role's defaults stay.
        if (held->GetKind() == fresh->GetKind() && heldSensor != nullptr && freshSensor != nullptr &&
            heldSensor->GetOutputQuantity() == freshSensor->GetOutputQuantity() &&
            heldSensor->GetCalibration() != nullptr)
            fresh = std::move(held);
    }
    // The old device leaves before the new one enters, so that the input does not have two devices
    // in the list. Pointers obtained from an earlier GetDevice call must not be kept across this
    // point.
    if (found != nullptr)
        lists.RemoveDeviceUsingSignalOf(found, m_list);
    return lists.AddDevice(std::move(fresh), m_list);
}

qvx_drive::LinearCalibration* AISigCnvEditor::Calibration()
{
    return LinearOf(GetDevice());
}

double AISigCnvEditor::TransferValue(int field)
{
    return EditedValue(field);
}

bool AISigCnvEditor::StoreCalibrationField(int field, double value)
{
    // Checked before Calibration is called, so a rejected value neither alters nor replaces the
    // model's device.
    if (!CheckValueInRange(field, value))
        return false;
    qvx_drive::LinearCalibration* calibration = Calibration();
    if (calibration == nullptr)
        return false;
    switch (field) {
    case kOffset:
        calibration->SetOffset(value);
        return true;
    case kScale:
        // A gain of zero would give the same scaled value for every input voltage, so it is
        // refused with a message and the old gain stays.
        if (value == 0.0) {
            SetError("Scaling cannot be zero.");
            return false;
        }
        calibration->SetGain(value);
        return true;
    case kDeadband:
        // Only a calibration with a dead band can take this field; a plain linear one makes the
        // call fail.
        if (auto* deadband = dynamic_cast<qvx_drive::LinearDeadbandCalibration*>(calibration)) {
            deadband->SetDeadband(value);
            return true;
        }
        return false;
    default:
        return false;
    }
}
