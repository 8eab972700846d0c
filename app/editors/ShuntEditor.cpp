/*
 * Edits the shunt threshold, the two use flags and the external shunt's ratings directly in the
 * edited model, and shows the internal shunt's ratings without letting them be changed. The flags
 * and threshold live in the voltage indication settings, the ratings in shunt records of the power
 * board. Open takes the pointers to both, and until then reads and writes are refused or see no
 * shunt. Validate then judges the combination of flags and resistances, which the single setters
 * do not look at.
 */
#include "app/editors/ShuntEditor.h"

#include <array>

#include "app/model/DriveModel.h"
#include "app/model/PowerBoard.h"
#include "app/model/ShuntRecord.h"
#include "app/model/VoltageIndicationSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/VoltageIndicationTransfer.h"

namespace {

constexpr int kVoltageClass = 49;
constexpr int kPowerBoardClass = 33;
constexpr int kInternalRecord = 1;
constexpr int kExternalRecord = 2;
// The internal shunt record keeps its resistance after a value the power
// board class does not fill.
constexpr int kInternalResistanceValue = 2;
constexpr double kMicrohenriesPerHenry = 1000000.0;

// Indexed by field id. Power and resistance do not follow code order: field 3 has 0x1A0005 and
// field 4 has 0x1A0004. A 0 marks a field that is not read by code through the transfer.
constexpr std::array<int, 9> kCodes = {0x1A0002, 0, 0, 0x1A0005, 0x1A0004, 0x1A0006, 0, 0, 0};

// Also indexed by field id, so it must stay in step with the Field enum and kCodes. A null text
// makes TextOf answer false, as for the units of the two use flags.
constexpr std::array<SettingEditor::FieldText, 9> kTexts = {{
    {"Threshold Voltage", "V"},
    {"Use Internal", nullptr},
    {"Use External", nullptr},
    {"Ext. Power", "W"},
    {"Ext. Resistance", "Ohm"},
    {"Ext. Inductance", "uH"},
    {nullptr, "W"},
    {nullptr, "Ohm"},
    {nullptr, nullptr},
}};

int RoundUp(double value)
{
    // The cast drops the fraction, so adding a half first rounds to the nearest whole number for
    // ratings of zero or more: 14.4 gives 14 and 14.5 gives 15.
    return static_cast<int>(value + 0.5);
}

}  // namespace

bool ShuntEditor::Open()
{
    EnsureTransfers({kPowerBoardClass, kVoltageClass});
    if (editedModel == nullptr) {
        return false;
    }
    // Both pointers belong to the model and are only borrowed. They stay unset when there is no
    // edited model, which is what the null checks in the other methods rely on.
    m_settings = &editedModel->GetMonitoring().GetVoltageIndication();
    m_board = &editedModel->GetPowerStage().GetPowerBoard();
    return true;
}

qvx_drive::ShuntRecord* ShuntEditor::Internal()
{
    return m_board != nullptr ? m_board->GetShuntRecord(kInternalRecord) : nullptr;
}

qvx_drive::ShuntRecord* ShuntEditor::External()
{
    return m_board != nullptr ? m_board->GetShuntRecord(kExternalRecord) : nullptr;
}

bool ShuntEditor::IsFieldEnabled(int field)
{
    switch (field) {
    case kThreshold:
        return true;
    case kUseInternal:
    case kInternalPower:
    case kInternalResistance:
        // A rating or use flag is enabled only while the board has the matching shunt record.
        return Internal() != nullptr;
    case kUseExternal:
    case kExternalPower:
    case kExternalResistance:
    case kExternalInductance:
        return External() != nullptr;
    default:
        return false;
    }
}

bool ShuntEditor::GetFieldLabel(int field, std::string& text)
{
    return TextOf(kTexts, field, false, text);
}

bool ShuntEditor::GetFieldUnits(int field, std::string& text)
{
    return TextOf(kTexts, field, true, text);
}

int ShuntEditor::GetTransferId(int)
{
    return kVoltageClass;
}

int ShuntEditor::MapFieldToCode(int field)
{
    return field >= 0 && field < static_cast<int>(kCodes.size()) ? kCodes[static_cast<std::size_t>(field)] : 0;
}

double ShuntEditor::ToDisplay(int field, double value)
{
    // The model holds henries and the view shows microhenries, so 0.00025 is displayed as 250.
    // EditedValue also gets its factor of 1000000 from here.
    return field == kExternalInductance ? value * kMicrohenriesPerHenry : value;
}

double ShuntEditor::FromDisplay(int field, double value)
{
    return field == kExternalInductance ? value / kMicrohenriesPerHenry : value;
}

bool ShuntEditor::GetDouble(int field, double& value)
{
    if (field != kThreshold || m_settings == nullptr) {
        return false;
    }
    value = EditedValue(field);
    return true;
}

bool ShuntEditor::SetDouble(int field, double value)
{
    double volts = 0.0;
    if (field != kThreshold || m_settings == nullptr || !ToEngineering(field, value, volts)) {
        return false;
    }
    m_settings->SetShuntEnableThreshold(volts);
    return true;
}

bool ShuntEditor::GetInt(int field, int& value)
{
    // This range test and the one in SetInt rely on the rating ids being consecutive, 3 to 5 for
    // the external shunt and 6 to 7 for the internal one.
    if (field < kExternalPower || field > kInternalResistance) {
        return false;
    }
    if (!IsFieldEnabled(field)) {
        // A missing shunt record still counts as a successful read and shows 0. It also keeps the
        // code below from using a null record.
        value = 0;
        return true;
    }
    switch (field) {
    case kInternalPower:
        // Internal ratings have no parameter code here, so they are read straight from the record,
        // while the external ones go through EditedValue.
        value = RoundUp(Internal()->GetValue(qvx_drive::VoltageIndicationTransfer::kShuntPower));
        return true;
    case kInternalResistance:
        value = RoundUp(Internal()->GetValue(kInternalResistanceValue));
        return true;
    default:
        value = RoundUp(EditedValue(field));
        return true;
    }
}

bool ShuntEditor::SetInt(int field, int value)
{
    if (field < kExternalPower || field > kExternalInductance || !IsFieldEnabled(field)) {
        return false;
    }
    double stored = 0.0;
    if (!ToEngineering(field, value, stored)) {
        return false;
    }
    // The range test above admits three fields, so the last choice can only be the inductance.
    // IsFieldEnabled has already shown that the external record exists.
    const int index = field == kExternalPower        ? qvx_drive::VoltageIndicationTransfer::kShuntPower
                      : field == kExternalResistance ? qvx_drive::VoltageIndicationTransfer::kShuntResistance
                                                     : qvx_drive::VoltageIndicationTransfer::kShuntInductance;
    External()->SetValue(index, stored);
    return true;
}

bool ShuntEditor::GetEnum(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    switch (field) {
    case kUseInternal:
        value = m_settings->GetUseInternalShunt() ? 1 : 0;
        return true;
    case kUseExternal:
        value = m_settings->GetUseExternalShunt() ? 1 : 0;
        return true;
    case kShuntInUse:
        // Derived from the two flags and read-only: SetEnum refuses this field.
        value = m_settings->GetUseInternalShunt() || m_settings->GetUseExternalShunt() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool ShuntEditor::SetEnum(int field, int value)
{
    if (m_settings == nullptr || (field != kUseInternal && field != kUseExternal)) {
        return false;
    }
    if (field == kUseInternal) {
        // Only 1 switches a shunt on; any other value switches it off.
        m_settings->SetUseInternalShunt(value == 1);
    } else {
        m_settings->SetUseExternalShunt(value == 1);
    }
    return true;
}

bool ShuntEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    // The list stays empty even for the fields that are accepted, so true only says that the field
    // is a flag.
    return field == kUseInternal || field == kUseExternal || field == kShuntInUse;
}

bool ShuntEditor::Validate()
{
    // Without the external shunt there is nothing to check, even if the internal one is in use.
    if (m_settings == nullptr || !m_settings->GetUseExternalShunt()) {
        return true;
    }
    const qvx_drive::ShuntRecord* external = External();
    const double externalOhms =
        external != nullptr ? external->GetValue(qvx_drive::VoltageIndicationTransfer::kShuntResistance) : 0.0;
    if (externalOhms == 0.0) {
        SetError("Cannot use external shunt with zero resistance.");
        return false;
    }
    double ohms = externalOhms;
    const qvx_drive::ShuntRecord* internal = Internal();
    if (m_settings->GetUseInternalShunt() && internal != nullptr) {
        const double internalOhms = internal->GetValue(kInternalResistanceValue);
        const double sum = internalOhms + externalOhms;
        // Two shunts in use are connected in parallel for this check: 10 and 15 ohms give 150 / 25
        // = 6 ohms.
        ohms = sum != 0.0 ? internalOhms * externalOhms / sum : 0.0;
    }
    // A nonzero external resistance can only have come from a record, so the board is known to
    // exist here. With 6 ohms and a 40 A limit the product is 360, so an over-voltage of 350 or
    // 360 passes and 400 is refused.
    if (m_board->GetShuntMaximumContinuousCurrent() * ohms * 1.5 < m_board->GetBusOverVoltage()) {
        SetError("Shunt(s) will draw too much current at max power board voltage.");
        return false;
    }
    return true;
}
