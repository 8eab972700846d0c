/*
 * Edits one filter stage held in two places: the location is a filter point of the command
 * configuration, while gain and coefficients belong to the filter object. SelectFilter binds both
 * objects from the edited model, and the setters change those objects; coefficient reads go
 * through the transfer manager by parameter code instead. Validate checks the filter as a whole,
 * Apply writes both transfers and Cancel reverts them. Open and SelectFilter have to run before
 * the setters can reach a stage.
 */
#include "app/loops/BiquadEditor.h"

#include <cmath>

#include "app/model/BiquadFilter.h"
#include "app/model/BiquadFilterSettings.h"
#include "app/model/CommandConfiguration.h"
#include "app/model/ControlSection.h"
#include "app/model/DriveConfigurationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/transfer/TransferManager.h"

namespace {

constexpr int kFieldCount = 7;
// The codes of one configuration's stage: stage 3 * configuration.
constexpr int kCodesPerConfiguration = 18;
constexpr int kStageCount = qvx_drive::BiquadFilterSettings::kSectionCount;
// The filter points a stage may be given (2 and 6 are never offered).
constexpr int kHighestPoint = 6;

// Indexed by field number, so the order must follow the Field enum: K is 1, B0 is 2, A1 is 5.
const char* const kLabels[kFieldCount] = {"Location", "K", "B0", "B1", "B2", "A1", "A2"};

struct LocationEntry {
    int value;
    const char* text;
};
// Each entry carries its value because value and list position differ: position 2 holds value 3
// and position 3 holds value 5.
constexpr LocationEntry kLocations[] = {
    {0, "Disabled"}, {1, "Velocity Feedback"}, {3, "Command Source"}, {5, "Velocity Command "}, {4, "Current Command"},
};

}  // namespace

BiquadEditor::BiquadEditor(IDriveAdapter* adapter, qvx_drive::TransferManager* manager)
    : TransferEditor(adapter, manager)
{
}

bool BiquadEditor::Open()
{
    EnsureTransfers({kConfigurationClass, kBiquadClass});
    return true;
}

void BiquadEditor::SelectFilter(int configuration, int stage)
{
    m_configuration = configuration;
    m_stage = stage;
    // Both pointers are dropped before the checks, so that a bad stage or a missing model cannot
    // leave the former stage bound. They are borrowed and never deleted here.
    m_filter = nullptr;
    m_commandConfiguration = nullptr;
    if (editedModel == nullptr || stage < 0 || stage >= kStageCount) {
        return;
    }
    qvx_drive::ControlSection& control = editedModel->GetControl();
    m_filter = control.GetBiquadFilters().GetFilter(stage);
    m_commandConfiguration = control.GetDriveConfiguration().GetConfiguration(configuration);
}

int BiquadEditor::GetLocation() const
{
    return m_commandConfiguration != nullptr ? m_commandConfiguration->GetFilterPoint(m_stage) : 0;
}

bool BiquadEditor::GetFieldLabel(int field, std::string& text)
{
    if (field < 0 || field >= kFieldCount) {
        return false;
    }
    text = kLabels[field];
    return true;
}

bool BiquadEditor::GetDouble(int field, double& value)
{
    if (field <= kLocation || field >= kFieldCount || transferManager == nullptr) {
        return false;
    }
    value = transferManager->GetValue(kBiquadClass, MapFieldToCode(field), 1.0);
    return true;
}

bool BiquadEditor::GetEnum(int field, int& value)
{
    if (field != kLocation) {
        return false;
    }
    value = GetLocation();
    return true;
}

bool BiquadEditor::Validate()
{
    // The setters see one coefficient at a time, so conditions that span several are tested here.
    // With no filter bound only the approval of the configuration transfer counts.
    if (m_filter != nullptr) {
        if (!m_filter->HasValidDenominator()) {
            SetError("Sum of A1 and A2 cannot be 1.");
            return false;
        }
        if (!m_filter->HasValidNumerator()) {
            SetError("Sum of B0, B1 and B2 cannot be zero.");
            return false;
        }
    }
    return transferManager == nullptr || transferManager->ApproveChange(kConfigurationClass);
}

bool BiquadEditor::Apply()
{
    // The location first: the drive takes the coefficients of a stage whose
    // place in the chain is already set.
    return WriteTransfers({kConfigurationClass, kBiquadClass});
}

bool BiquadEditor::SetDouble(int field, double value)
{
    // Tested before the range, because NaN fails every ordered comparison and could slip past a
    // check against limits.
    if (!std::isfinite(value)) {
        SetError("Please enter a valid number.");
        return false;
    }
    if (!CheckValueInRange(field, value)) {
        return false;
    }
    if (m_filter == nullptr) {
        // Unbound, the six numeric fields fail, while other field numbers report success just as
        // the default case below does.
        return field <= kLocation || field >= kFieldCount;
    }
    switch (field) {
    case kGain:
        if (value == 0.0) {
            SetError("Gain K cannot be 0.");
            return false;
        }
        m_filter->SetK(value);
        return true;
    case kB0:
        m_filter->SetB0(value);
        return true;
    case kB1:
        m_filter->SetB1(value);
        return true;
    case kB2:
        m_filter->SetB2(value);
        return true;
    case kA1:
        m_filter->SetA1(value);
        return true;
    case kA2:
        m_filter->SetA2(value);
        return true;
    default:
        return true;
    }
}

bool BiquadEditor::SetEnum(int field, int value)
{
    if (field != kLocation || m_commandConfiguration == nullptr || value < 0 || value > kHighestPoint) {
        return false;
    }
    m_commandConfiguration->SetFilterPoint(m_stage, value);
    return true;
}

bool BiquadEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    // Clearing first means that a field other than the location yields an empty list, which still
    // counts as success.
    entries.clear();
    if (field == kLocation) {
        for (const LocationEntry& entry : kLocations) {
            entries.push_back({entry.value, entry.text});
        }
    }
    return true;
}

void BiquadEditor::Cancel()
{
    RevertTransfers({kConfigurationClass, kBiquadClass});
}

int BiquadEditor::GetTransferId(int field)
{
    return field == kLocation ? kConfigurationClass : kBiquadClass;
}

int BiquadEditor::MapFieldToCode(int field)
{
    if (field == kLocation) {
        return 0;
    }
    // Six codes for each of three stages give the step of 18. For configuration 1, B1 (field 3)
    // gets kFirstCode + 18 + 2 = kFirstCode + 20. The stage number does not enter, so the code
    // fits the bound stage only while that stage is 3 * configuration.
    return kFirstCode + kCodesPerConfiguration * m_configuration + (field - 1);
}
