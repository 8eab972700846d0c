/*
 * Gives field-by-field access to the CANopen record of the edited model. Open binds m_record, and
 * without it the value getters and setters return false. Setters change just that record in
 * memory; Apply writes its transfer class to the drive and Cancel reverts it. The cyclic period
 * and guard time are held in seconds but exchanged in milliseconds.
 */
#include "app/connection/CANProtocolEditor.h"

#include <cmath>

#include "app/framework/texts/ConnectionTexts.h"
#include "app/model/CANOpenSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/NetworkSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kCanOpenKind = 1;
// The mode that needs the second configuration.
constexpr int kSecondConfigurationMode = 222;
constexpr double kMillisecondsPerSecond = 1000.0;
constexpr double kShortestPeriod = 0.001;  // ms
constexpr double kLongestPeriod = 1000.0;  // ms

struct FieldText {
    const char* label;
    const char* units;
};

// Indexed by the Field values, so the order must follow that enum and kFieldCount must match the
// number of entries.
constexpr FieldText kFields[] = {
    {"Initial Mode", ""},    {"Cyclic Period", "msec"},  {"Guard Time", "msec"},
    {"Lifetime Factor", ""}, {"Automatic Recovery", ""}, {"COB ID Filtering", ""},
};
constexpr int kFieldCount = 6;

bool IsModeCode(int value)
{
    for (const QVXDataEditor::EnumEntry& entry : CanOpenModeEntries()) {
        if (entry.value == value) {
            return true;
        }
    }
    return false;
}

// Milliseconds of a seconds value for display, rounded half up; a value
// that is no number, or none an int can hold, shows as 0.
int MillisecondsOf(double seconds)
{
    // For example, 0.0625 s gives 62.5, plus 0.5 is 63, so 63 is shown.
    const double shown = std::floor(seconds * kMillisecondsPerSecond + 0.5);
    // The negated test also catches NaN, which fails both comparisons; converting such a value to
    // int would be undefined.
    if (!(shown >= -2147483648.0 && shown <= 2147483647.0)) {
        return 0;
    }
    return static_cast<int>(shown);
}

}  // namespace

CANProtocolEditor::CANProtocolEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager)
    : TransferEditor(adapter, manager)
{
}

bool CANProtocolEditor::Open()
{
    EnsureTransfers({kTransferClass});
    // The record is borrowed from the edited model. With no model Open still succeeds, and the
    // value getters and setters then refuse.
    m_record = editedModel != nullptr ? &editedModel->GetNetwork().GetCANOpen() : nullptr;
    return true;
}

bool CANProtocolEditor::Apply()
{
    return WriteTransfers({kTransferClass}, true, false);
}

void CANProtocolEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

// All fields live in one transfer class, so the field number does not matter.
int CANProtocolEditor::GetTransferId(int)
{
    return kTransferClass;
}

// Just the two fields that SetInt range-checks have a parameter code; the others give 0.
int CANProtocolEditor::MapFieldToCode(int field)
{
    if (field == kGuardTimeField) {
        return kGuardTimeCode;
    }
    if (field == kLifetimeFactorField) {
        return kLifetimeFactorCode;
    }
    return 0;
}

// The cyclic period passes unscaled because GetDouble and SetDouble convert it themselves. A guard
// time of 0.5 s becomes 500.
double CANProtocolEditor::ToDisplay(int field, double value)
{
    return field == kGuardTimeField ? value * kMillisecondsPerSecond : value;
}

double CANProtocolEditor::FromDisplay(int field, double value)
{
    return field == kGuardTimeField ? value / kMillisecondsPerSecond : value;
}

bool CANProtocolEditor::IsFieldEnabled(int field)
{
    if (field == kModeField || field == kCyclicPeriodField) {
        return true;
    }
    // Relies on the four CANopen fields being numbered consecutively, 2 to 5. The network kind is
    // taken from driveModel, not from the model being edited.
    if (field >= kGuardTimeField && field <= kCobIdFilteringField) {
        return driveModel != nullptr && driveModel->GetNetwork().GetNetwork().GetKind() == kCanOpenKind;
    }
    return false;
}

bool CANProtocolEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    if (field < 0 || field >= kFieldCount) {
        return false;
    }
    text = kFields[field].label;
    return true;
}

bool CANProtocolEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (field < 0 || field >= kFieldCount) {
        return false;
    }
    text = kFields[field].units;
    return true;
}

bool CANProtocolEditor::GetDouble(int field, double& value)
{
    if (m_record == nullptr) {
        return false;
    }
    if (field != kCyclicPeriodField) {
        return false;
    }
    value = m_record->GetCyclicPeriod() * kMillisecondsPerSecond;
    return true;
}

bool CANProtocolEditor::SetDouble(int field, double value)
{
    if (m_record == nullptr || field != kCyclicPeriodField || !IsFieldEnabled(field)) {
        return false;
    }
    // Both limits are allowed; the negated form also rejects NaN.
    if (!(value >= kShortestPeriod && value <= kLongestPeriod)) {
        SetError("Cyclic Period must be between 0.001 and 1000 msec");
        return false;
    }
    // An entry of 10 ms is stored as 0.01 s.
    m_record->SetCyclicPeriod(value / kMillisecondsPerSecond);
    return true;
}

bool CANProtocolEditor::GetInt(int field, int& value)
{
    if (m_record == nullptr) {
        return false;
    }
    if (field == kGuardTimeField) {
        value = MillisecondsOf(m_record->GetGuardTime());
        return true;
    }
    if (field == kLifetimeFactorField) {
        value = m_record->GetLifetimeFactor();
        return true;
    }
    return false;
}

bool CANProtocolEditor::SetInt(int field, int value)
{
    if (m_record == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    if (field == kGuardTimeField) {
        // The range check works in seconds, the stored unit: 250 becomes 0.25 and is checked
        // before the record changes.
        const double seconds = value * 0.001;
        if (!CheckValueInRange(field, seconds)) {
            return false;
        }
        m_record->SetGuardTime(seconds);
        return true;
    }
    if (field == kLifetimeFactorField) {
        if (!CheckValueInRange(field, value)) {
            return false;
        }
        m_record->SetLifetimeFactor(value);
        return true;
    }
    return false;
}

bool CANProtocolEditor::GetEnum(int field, int& value)
{
    if (m_record == nullptr) {
        return false;
    }
    switch (field) {
    case kModeField:
        value = m_record->GetInitialMode();
        return true;
    case kAutomaticRecoveryField:
        value = m_record->GetAutomaticRecovery() ? 1 : 0;
        return true;
    case kCobIdFilteringField:
        value = m_record->GetCobIdFiltering() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool CANProtocolEditor::SetEnum(int field, int value)
{
    if (m_record == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    switch (field) {
    case kModeField:
        if (!IsModeCode(value)) {
            return false;
        }
        m_record->SetInitialMode(value);
        return true;
    case kAutomaticRecoveryField:
        // Just 1 switches the option on; any other value switches it off instead of being refused.
        m_record->SetAutomaticRecovery(value == 1);
        return true;
    case kCobIdFilteringField:
        m_record->SetCobIdFiltering(value == 1);
        return true;
    default:
        return false;
    }
}

bool CANProtocolEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    // The remaining fields have no list of choices here, so an empty list is a success.
    if (field != kModeField) {
        return true;
    }
    // The drive configuration is a different transfer class from the one Open ensures, so it has
    // to be present before its flag is read.
    EnsureTransfers({kDriveConfigurationClass});
    const bool secondConfiguration =
        editedModel != nullptr && editedModel->GetControl().GetDriveConfiguration().IsSecondConfigurationEnabled();
    for (const EnumEntry& entry : CanOpenModeEntries()) {
        // Mode 222 is offered just when the second configuration is enabled; without an edited
        // model it is left out.
        if (entry.value != kSecondConfigurationMode || secondConfiguration) {
            entries.push_back(entry);
        }
    }
    return true;
}
