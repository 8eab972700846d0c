/*
 * Edits three voltages held in the model's voltage indication record. Open points m_settings at
 * that record, and until then GetDouble and SetDouble refuse and Validate passes. Field codes are
 * looked up in kRows, which supplies the label and the setter. SetDouble changes the record at
 * once, while Apply, Reload and Cancel act on the whole transfer class, so the three values are
 * written, read or reverted together.
 */
#include "app/editors/VoltageLimitsEditor.h"

#include <array>

#include "app/model/DriveModel.h"
#include "app/model/VoltageIndicationSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {
namespace voltage_limits_editor {

using Editor = VoltageLimitsEditor;
using Settings = qvx_drive::VoltageIndicationSettings;

struct Row {
    int code;
    const char* label;
    double (Settings::*get)() const;
    void (Settings::*set)(double);
};

constexpr std::array<Row, 3> kRows{{
    {Editor::kNominalBusVoltage, "Nominal Bus Voltage", &Settings::GetNominalBusVoltage,
     &Settings::SetNominalBusVoltage},
    {Editor::kOverVoltageLimit, "Over Voltage Limit", &Settings::GetOverVoltageLimit, &Settings::SetOverVoltageLimit},
    {Editor::kUnderVoltageLimit, "Under Voltage Limit", &Settings::GetUnderVoltageLimit,
     &Settings::SetUnderVoltageLimit},
}};

// Null for a code outside kRows; the accessors use that as their test for whether a field belongs
// to this editor.
const Row* FindRow(int code)
{
    for (const Row& row : kRows) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

}  // namespace voltage_limits_editor
}  // namespace

bool VoltageLimitsEditor::Open()
{
    EnsureTransfers({kTransferClass});
    if (editedModel == nullptr)
        return false;
    // Points into the edited model rather than at a copy, so the pointer is good only as long as
    // that model's record is.
    m_settings = &editedModel->GetMonitoring().GetVoltageIndication();
    return true;
}

bool VoltageLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    const voltage_limits_editor::Row* row = voltage_limits_editor::FindRow(field);
    if (row == nullptr)
        return false;
    text = row->label;
    return true;
}

bool VoltageLimitsEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (voltage_limits_editor::FindRow(field) == nullptr)
        return false;
    text = "V";
    return true;
}

bool VoltageLimitsEditor::GetDouble(int field, double& value)
{
    if (voltage_limits_editor::FindRow(field) == nullptr || m_settings == nullptr)
        return false;
    return ReadDisplayed(field, value);
}

bool VoltageLimitsEditor::SetDouble(int field, double display)
{
    const voltage_limits_editor::Row* row = voltage_limits_editor::FindRow(field);
    if (row == nullptr || m_settings == nullptr)
        return false;
    double value = 0.0;
    // The setter runs only with a converted value; a refused entry leaves the record as it was.
    if (!TakeDisplayed(field, display, value))
        return false;
    (m_settings->*(row->set))(value);
    return true;
}

// Returns false in every case, so Validate can report and fail in one statement.
bool VoltageLimitsEditor::OrderError(int field, const char* relation, int other)
{
    std::string label;
    std::string otherLabel;
    GetFieldLabel(field, label);
    GetFieldLabel(other, otherLabel);
    SetError(label + " must be " + relation + " " + otherLabel + ".");
    return false;
}

// Stops at the first broken rule. With under 20, over 60 and nominal 70 the first two tests pass
// and the third reports that the nominal voltage must be less or equal to the over voltage limit.
bool VoltageLimitsEditor::Validate()
{
    if (m_settings == nullptr)
        return true;
    const double nominal = m_settings->GetNominalBusVoltage();
    const double over = m_settings->GetOverVoltageLimit();
    const double under = m_settings->GetUnderVoltageLimit();
    if (under > over)
        return OrderError(kOverVoltageLimit, "greater than", kUnderVoltageLimit);
    if (under > nominal)
        return OrderError(kNominalBusVoltage, "greater or equal to", kUnderVoltageLimit);
    if (over < nominal)
        return OrderError(kNominalBusVoltage, "less or equal to", kOverVoltageLimit);
    return true;
}

bool VoltageLimitsEditor::Reload()
{
    if (transferManager == nullptr)
        return false;
    const bool taken = transferManager->ReadTransfer(kTransferClass, 0);
    if (taken)
        transferManager->RevertTransfer(kTransferClass);
    // Asked for even when the read above failed; the result is true only if both succeeded.
    const bool asked = transferManager->ReadFromDrive(kTransferClass, false);
    return taken && asked;
}

bool VoltageLimitsEditor::Apply()
{
    return WriteClass(kTransferClass);
}

void VoltageLimitsEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

int VoltageLimitsEditor::GetTransferId(int)
{
    return kTransferClass;
}
