/*
 * Edits one high-speed capture input in the edited model and converts its last value for display.
 * m_function selects the capture device, which FindDevice looks up for each access. Setters touch
 * only the edited model: Apply writes the capture transfer, Cancel reverts it, and Reload reads it
 * from the drive, which also brings a newly captured value. How that value is shown depends on the
 * kind of the captured signal, so choosing another signal changes the conversion too.
 */
#include "app/editors/CaptureEditor.h"

#include <array>
#include <numbers>

#include "app/framework/texts/SignalCategories.h"
#include "app/model/DeviceLists.h"
#include "app/model/DriveModel.h"
#include "app/model/HighSpeedCapture.h"
#include "app/model/MonitoringSection.h"
#include "app/model/SignalSettings.h"
#include "app/model/SoftwareSection.h"
#include "app/model/UnitConversionTable.h"
#include "app/model/WorkingUnitSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kCaptureClass = 6;
constexpr int kControlBoardClass = 8;
// Signal kinds whose captured values are converted for display.
constexpr int32_t kAngleKind = 1;
constexpr int32_t kPositionKind = 2;
constexpr int32_t kVelocityKind = 3;

// Fields 0 to 3 in the order of Field; kDisplayValue has no label of its own.
constexpr std::array<SettingEditor::FieldText, 4> kTexts = {{
    {"Captured Signal", nullptr},
    {"Trigger Edge", nullptr},
    {"Trigger Mode", nullptr},
    {"Captured Value", nullptr},
}};

}  // namespace

CaptureEditor::CaptureEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager, int function)
    : SettingEditor(adapter, manager),
      m_function(function)
{
}

qvx_drive::HighSpeedCapture* CaptureEditor::FindDevice() const
{
    // Null without an edited model, without a device for the function, or when that device is of
    // another type.
    return editedModel != nullptr ? dynamic_cast<qvx_drive::HighSpeedCapture*>(
                                        editedModel->GetPowerStage().GetDevices().FindDeviceForFunction(m_function))
                                  : nullptr;
}

bool CaptureEditor::Open()
{
    EnsureTransfers({kControlBoardClass, kCaptureClass});
    // Read only when the device is missing, so settings already edited are not replaced on a
    // second Open.
    if (FindDevice() == nullptr && transferManager != nullptr)
        transferManager->ReadTransfer(kCaptureClass, 1);
    return FindDevice() != nullptr;
}

bool CaptureEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kTexts, field, false, text);
}

bool CaptureEditor::GetFieldUnits(int, std::string& text)
{
    // Succeeds for every field with an empty text, so the result says nothing about whether a
    // value has a unit.
    text.clear();
    return true;
}

int CaptureEditor::GetTransferId(int)
{
    return kCaptureClass;
}

int CaptureEditor::MapFieldToCode(int field)
{
    // The field number itself serves as the code, so renumbering Field changes the codes as well.
    return field;
}

bool CaptureEditor::GetEnum(int field, int& value)
{
    const qvx_drive::HighSpeedCapture* device = FindDevice();
    if (device == nullptr) {
        value = -1;
        return false;
    }
    switch (field) {
    case kCapturedSignal:
        // No captured signal reads as 0, the number Validate also treats as not chosen.
        value = device->GetCapturedSignal() != nullptr ? device->GetCapturedSignal()->signalNumber : 0;
        return true;
    case kTriggerEdge:
        value = device->GetCaptureOption();
        return true;
    case kTriggerMode:
        value = device->GetCaptureSetting();
        return true;
    default:
        value = -1;
        return false;
    }
}

bool CaptureEditor::SetEnum(int field, int value)
{
    qvx_drive::HighSpeedCapture* device = FindDevice();
    if (device == nullptr)
        return false;
    switch (field) {
    case kCapturedSignal: {
        // The number is looked up in the signal list of the edited model, which cannot be null
        // once FindDevice has found a device. An unknown number is refused and the previous signal
        // stays.
        const qvx_drive::SignalEntry* entry = editedModel->GetMonitoring().GetSignals().GetEntry(value);
        if (entry == nullptr)
            return false;
        device->SetCapturedSignal(entry);
        return true;
    }
    case kTriggerEdge:
        device->SetCaptureOption(value);
        return true;
    case kTriggerMode:
        device->SetCaptureSetting(value);
        return true;
    default:
        return false;
    }
}

bool CaptureEditor::GetInt(int field, int& value)
{
    const qvx_drive::HighSpeedCapture* device = FindDevice();
    // The raw value belongs to kCapturedValue and the converted one to kDisplayValue; GetInt and
    // GetDouble each answer one of them.
    if (device == nullptr || field != kCapturedValue) {
        value = 0;
        return false;
    }
    value = device->GetCapturedRawValue();
    return true;
}

bool CaptureEditor::GetDouble(int field, double& value)
{
    const qvx_drive::HighSpeedCapture* device = FindDevice();
    if (device == nullptr || field != kDisplayValue) {
        value = 0.0;
        return false;
    }
    value = ToDisplay(field, device->GetCapturedValue());
    return true;
}

bool CaptureEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    switch (field) {
    case kTriggerEdge:
        // The edges start at 1. A capture option of 0 means that none is chosen, and Validate
        // rejects it.
        entries = {{1, "Rising"}, {2, "Falling"}, {3, "Both"}};
        return true;
    case kTriggerMode:
        entries = {{0, "Single"}, {1, "Continuous"}};
        return true;
    default:
        return false;
    }
}

bool CaptureEditor::Validate()
{
    const qvx_drive::HighSpeedCapture* device = FindDevice();
    // The tests run from left to right, so the signal number is read only after the device and its
    // signal are known to exist.
    return device != nullptr && device->GetCapturedSignal() != nullptr &&
           device->GetCapturedSignal()->signalNumber != 0 && device->GetCaptureOption() != 0;
}

bool CaptureEditor::Reload()
{
    return transferManager != nullptr && transferManager->ReadFromDrive(kCaptureClass, false);
}

bool CaptureEditor::Apply()
{
    return WriteTransfers({kCaptureClass}, true, false);
}

void CaptureEditor::Cancel()
{
    RevertTransfers({kCaptureClass});
}

double CaptureEditor::ToDisplay(int field, double value)
{
    const qvx_drive::HighSpeedCapture* device = FindDevice();
    // Values of other fields, and values with no signal to tell their kind, pass through
    // unchanged.
    if (field != kDisplayValue || device == nullptr || device->GetCapturedSignal() == nullptr)
        return value;
    const SignalInfo* signal = SignalCategories::GetSignal(device->GetCapturedSignal()->signalNumber);
    if (signal == nullptr)
        return value;
    switch (signal->kind) {
    case kAngleKind:
        // Radians to degrees: pi / 2 becomes 90.
        return value * 180.0 / std::numbers::pi;
    case kPositionKind:
    case kVelocityKind: {
        // The units come from the drive's model and not from the edited one, so unit changes that
        // are still being edited do not affect the shown value.
        qvx_drive::WorkingUnitSettings* units =
            driveModel != nullptr ? &driveModel->GetSoftware().GetWorkingUnits() : nullptr;
        const qvx_drive::UnitConversionTable* table = units != nullptr ? units->GetConversionTable() : nullptr;
        // The table takes 0 for positions and 1 for velocities. Without a table the value is
        // returned as it is.
        return table != nullptr ? table->ToUserUnits(signal->kind == kPositionKind ? 0 : 1, value) : value;
    }
    default:
        return value;
    }
}
