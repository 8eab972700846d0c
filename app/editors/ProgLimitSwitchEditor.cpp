/*
 * Edits the settings shared by the programmable limit switches: the driving signal, the mode and
 * the rollover distance. The fields depend on each other in that order, and the setters use
 * IsFieldEnabled as their gate, so a signal must be chosen before the mode, and rollover mode
 * before the distance. Changes stay in the edited model until Apply passes the class on to be
 * written. Validate compares the rollover distance with the switch patterns held in the same
 * settings.
 */
#include "app/editors/ProgLimitSwitchEditor.h"

#include <array>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/framework/texts/SignalCategories.h"
#include "app/model/DriveModel.h"
#include "app/model/ProgLimitSwitchSettings.h"

namespace {
namespace prog_limit_switch_editor {

using Units = MotionSettingEditor::Units;

constexpr std::array<MotionSettingEditor::FieldRow, 3> kFields{{
    {ProgLimitSwitchEditor::kSignal, "Signal", Units::kNone, "", 0},
    {ProgLimitSwitchEditor::kMode, "Mode", Units::kNone, "", 0},
    {ProgLimitSwitchEditor::kRollover, "Rollover", Units::kPosition, "", 0x7A0004},
}};

constexpr int kWorkingUnitsClass = 50;

// The catalog signals the switches can follow, by entry: 1 the measured
// position, 2 the demanded position.
constexpr std::array<int, 2> kEntrySignals{9, 8};

// Fills in the shared entry list, leaving entry 0 alone: signal 9 names entry 1 and signal 8 names
// entry 2. Entries that already have text are skipped, so repeated calls change nothing. If a
// signal is not found its entry stays as it is and is tried again at the next Open.
void NameSignalEntries()
{
    auto& entries = PlsModeEntries();
    for (std::size_t i = 0; i < kEntrySignals.size(); ++i) {
        QVXDataEditor::EnumEntry& entry = entries[i + 1];
        if (!entry.text.empty()) {
            continue;
        }
        if (const SignalInfo* signal = SignalCategories::GetSignal(kEntrySignals[i])) {
            entry.text = signal->name;
        }
    }
}

bool InRange(double value, double rollover)
{
    // Both ends are allowed. A value that is not a number fails the comparisons and counts as out
    // of range.
    return value >= 0.0 && value <= rollover;
}

}  // namespace prog_limit_switch_editor
}  // namespace

bool ProgLimitSwitchEditor::Open()
{
    EnsureTransfers({kTransferClass, prog_limit_switch_editor::kWorkingUnitsClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetControlBoard().GetLimitSwitches();
    prog_limit_switch_editor::NameSignalEntries();
    return true;
}

bool ProgLimitSwitchEditor::IsFieldEnabled(int field)
{
    if (m_settings == nullptr) {
        return false;
    }
    switch (field) {
    case kSignal:
        return true;
    case kMode:
        return m_settings->GetSignal() != 0;
    case kRollover:
        // A stored mode of 0 is rollover mode, so the distance can be edited only then, and only
        // with a signal chosen.
        return m_settings->GetSignal() != 0 && m_settings->GetMode() == 0;
    default:
        return false;
    }
}

bool ProgLimitSwitchEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(prog_limit_switch_editor::kFields, field, text);
}

bool ProgLimitSwitchEditor::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(prog_limit_switch_editor::kFields, field, text);
}

bool ProgLimitSwitchEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kSignal) {
        // The signal field takes its choices from PlsModeEntries and the mode field from
        // PlsRolloverEntries, whatever the list names suggest.
        AppendEnumEntries(PlsModeEntries(), entries);
        return true;
    }
    if (field == kMode) {
        AppendEnumEntries(PlsRolloverEntries(), entries);
        return true;
    }
    return false;
}

int ProgLimitSwitchEditor::GetTransferId(int)
{
    return kTransferClass;
}

int ProgLimitSwitchEditor::MapFieldToCode(int field)
{
    return CodeOf(prog_limit_switch_editor::kFields, field);
}

double ProgLimitSwitchEditor::ToDisplay(int field, double value)
{
    return field == kRollover ? ToUser(0, value) : value;
}

double ProgLimitSwitchEditor::FromDisplay(int field, double value)
{
    return field == kRollover ? FromUser(0, value) : value;
}

bool ProgLimitSwitchEditor::GetDouble(int field, double& value)
{
    if (field != kRollover || m_settings == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool ProgLimitSwitchEditor::GetEnum(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    if (field == kSignal) {
        value = m_settings->GetSignal();
        return true;
    }
    if (field == kMode) {
        // The stored value and the shown one are inverted: stored 0 reads as 1 and anything else
        // reads as 0. SetEnum turns it round in the same way, so both must change together.
        value = m_settings->GetMode() == 0 ? 1 : 0;
        return true;
    }
    return false;
}

bool ProgLimitSwitchEditor::SetDouble(int field, double display)
{
    if (field != kRollover || !IsFieldEnabled(field)) {
        return false;
    }
    double value = 0.0;
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    // The distance is stored without a look at the patterns; Validate makes that comparison, so
    // distance and edges can be edited in any order.
    m_settings->SetRollover(value);
    return true;
}

bool ProgLimitSwitchEditor::SetEnum(int field, int value)
{
    if (!IsFieldEnabled(field)) {
        return false;
    }
    if (field == kSignal) {
        m_settings->SetSignal(value);
        return true;
    }
    if (field == kMode) {
        m_settings->SetMode(value != 1 ? 1 : 0);
        return true;
    }
    return false;
}

bool ProgLimitSwitchEditor::Validate()
{
    if (m_settings == nullptr) {
        return false;
    }
    // Outside rollover mode the distance is not in use, so the patterns are not checked.
    if (m_settings->GetMode() != 0) {
        return true;
    }
    const double rollover = m_settings->GetRollover();
    for (int i = 0; i < qvx_drive::ProgLimitSwitchSettings::kPatternCount; ++i) {
        const qvx_drive::PLSPattern& pattern = *m_settings->GetSwitch(i);
        // With a rollover of 360, edges at 0 and 360 pass, while an edge at 361 or a repeat delta
        // of 400 is refused. The negated <= also refuses a repeat delta that is not a number,
        // which a plain > would let through.
        if (!prog_limit_switch_editor::InRange(pattern.GetLowerEdge(), rollover) ||
            !prog_limit_switch_editor::InRange(pattern.GetUpperEdge(), rollover) ||
            !(pattern.GetRepeatDelta() <= rollover)) {
            SetError(kRolloverError);
            return false;
        }
    }
    return true;
}

bool ProgLimitSwitchEditor::Apply()
{
    return WriteClass(kTransferClass, false);
}

void ProgLimitSwitchEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}
