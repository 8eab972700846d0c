/*
 * Edits one of two limit switch patterns directly in the edited model, keeping its edges and
 * repeat delta consistent as they change. Open has to succeed first, because it binds the pattern
 * that the getters and setters work on. Numbers with a resolution are read through the transfer,
 * but they are stored through the pattern's own setters after conversion and range check. Setters
 * consult IsFieldEnabled, so a field that is disabled in the current mode refuses a new value.
 */
#include "app/editors/PLSPatternEditor.h"

#include <array>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/DriveModel.h"
#include "app/model/PLSPattern.h"
#include "app/model/ProgLimitSwitchSettings.h"

namespace {
namespace pls_pattern_editor {

using Units = MotionSettingEditor::Units;
using Editor = PLSPatternEditor;

// Codes of switch 0; switch 1's are in the second table.
constexpr std::array<MotionSettingEditor::FieldRow, 10> kFields{{
    {Editor::kEnable, "Enable", Units::kNone, "", 0},
    {Editor::kLevel, "Level", Units::kNone, "", 0},
    {Editor::kTrigger, "Trigger", Units::kNone, "", 0},
    {Editor::kWidth, "Width", Units::kNone, "", 0},
    {Editor::kLowerEdge, "Lower Edge", Units::kPosition, "", 0x7A000D},
    {Editor::kUpperEdge, "Upper Edge", Units::kPosition, "", 0x7A000E},
    {Editor::kPulseWidth, "Pulse Width", Units::kLiteral, "s", 0x7A0010},
    {Editor::kInfiniteRepeat, "", Units::kNone, "", 0},
    {Editor::kRepeats, "Repeats", Units::kNone, "", 0x7A000C},
    {Editor::kRepeatDelta, "Repeat Delta", Units::kPosition, "", 0x7A000F},
}};

// Only fields with a parameter need a row here, since labels and units come from kFields for both
// switches. A field missing from this table gets code 0 from CodeOf, the same as its row in
// kFields gives.
constexpr std::array<MotionSettingEditor::FieldRow, 5> kSecondSwitchCodes{{
    {Editor::kLowerEdge, "", Units::kNone, "", 0x7A0019},
    {Editor::kUpperEdge, "", Units::kNone, "", 0x7A001A},
    {Editor::kPulseWidth, "", Units::kNone, "", 0x7A001C},
    {Editor::kRepeats, "", Units::kNone, "", 0x7A0018},
    {Editor::kRepeatDelta, "", Units::kNone, "", 0x7A001B},
}};

bool IsPositionField(int field)
{
    return field == Editor::kLowerEdge || field == Editor::kUpperEdge || field == Editor::kRepeatDelta;
}

bool IsDoubleField(int field)
{
    return IsPositionField(field) || field == Editor::kPulseWidth;
}

}  // namespace pls_pattern_editor
}  // namespace

bool PLSPatternEditor::Open()
{
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetControlBoard().GetLimitSwitches();
    // The index is used here to pick the pattern, while MapFieldToCode reads it on each call.
    // Changing the index after Open would therefore pair one switch's codes with the other's
    // pattern until Open runs again.
    m_pattern = m_settings->GetSwitch(m_index);
    return m_pattern != nullptr;
}

bool PLSPatternEditor::IsFieldEnabled(int field)
{
    // A bound pattern implies that m_settings is set, as Open assigns it first. With signal 0 even
    // the enable field is locked.
    if (m_pattern == nullptr || m_settings->GetSignal() == 0 || field < kEnable || field > kRepeatDelta) {
        return false;
    }
    if (field == kEnable) {
        return true;
    }
    if (!m_pattern->GetEnable()) {
        return false;
    }
    // Width 0 leaves both edges editable. Otherwise trigger 2 locks the lower edge and trigger 1
    // the upper one: with width 1 and trigger 1, the lower edge and the pulse width can be edited
    // but the upper edge cannot.
    const bool byPosition = m_pattern->GetWidth() == 0;
    switch (field) {
    case kLowerEdge:
        return byPosition || m_pattern->GetTrigger() != 2;
    case kUpperEdge:
        return byPosition || m_pattern->GetTrigger() != 1;
    case kPulseWidth:
        return m_pattern->GetWidth() == 1;
    case kRepeats:
        // A repeat count has no use while the repeat flag is set; the repeat delta stays editable
        // through the default case.
        return !m_pattern->GetRepeatFlag();
    default:
        return true;
    }
}

bool PLSPatternEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(pls_pattern_editor::kFields, field, text);
}

bool PLSPatternEditor::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(pls_pattern_editor::kFields, field, text);
}

bool PLSPatternEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    if (field == kTrigger) {
        AppendEnumEntries(PlsDirectionEntries(), entries);
        return true;
    }
    if (field == kWidth) {
        AppendEnumEntries(PlsBaseEntries(), entries);
        return true;
    }
    return false;
}

int PLSPatternEditor::GetTransferId(int)
{
    return kTransferClass;
}

int PLSPatternEditor::MapFieldToCode(int field)
{
    // The explicit span is needed because the two arrays differ in length and so in type, and the
    // conditional needs one common type.
    return CodeOf(m_index == 1 ? std::span<const FieldRow>(pls_pattern_editor::kSecondSwitchCodes)
                               : pls_pattern_editor::kFields,
                  field);
}

double PLSPatternEditor::ToDisplay(int field, double value)
{
    return pls_pattern_editor::IsPositionField(field) ? ToUser(0, value) : value;
}

double PLSPatternEditor::FromDisplay(int field, double value)
{
    return pls_pattern_editor::IsPositionField(field) ? FromUser(0, value) : value;
}

bool PLSPatternEditor::GetDouble(int field, double& value)
{
    if (!pls_pattern_editor::IsDoubleField(field) || m_pattern == nullptr) {
        return false;
    }
    // The value comes from the transfer rather than from m_pattern, which is tested above only to
    // make sure that Open has bound one.
    return ReadDisplayed(field, value);
}

bool PLSPatternEditor::GetInt(int field, int& value)
{
    if (m_pattern == nullptr) {
        return false;
    }
    if (field == kLevel) {
        value = m_pattern->GetLevel();
        return true;
    }
    if (field == kRepeats) {
        value = m_pattern->GetRepeats();
        return true;
    }
    return false;
}

bool PLSPatternEditor::GetEnum(int field, int& value)
{
    if (m_pattern == nullptr) {
        return false;
    }
    switch (field) {
    case kEnable:
        value = m_pattern->GetEnable() ? 1 : 0;
        return true;
    case kTrigger:
        value = m_pattern->GetTrigger();
        return true;
    case kWidth:
        value = m_pattern->GetWidth();
        return true;
    case kInfiniteRepeat:
        value = m_pattern->GetRepeatFlag() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool PLSPatternEditor::SetDouble(int field, double display)
{
    // IsFieldEnabled also refuses when no pattern is bound, which is what allows m_pattern to be
    // dereferenced below.
    if (!pls_pattern_editor::IsDoubleField(field) || !IsFieldEnabled(field)) {
        return false;
    }
    double value = 0.0;
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    qvx_drive::PLSPattern& p = *m_pattern;
    // In this state the two edges act as one position, so setting either writes both and leaves
    // the repeat delta alone.
    const bool tied = p.IsTimedSingleDirection();
    switch (field) {
    case kLowerEdge:
        if (tied) {
            p.SetUpperEdge(value);
        } else if (p.GetUpperEdge() - value >= p.GetRepeatDelta()) {
            // The delta grows by as much as the window.
            p.SetRepeatDelta(p.GetLowerEdge() - value + p.GetRepeatDelta());
        }
        // Stored last because the delta above is worked out from the old edge. With edges 10 and
        // 20 and delta 15, a lower edge of 2 gives a window of 18, so the delta becomes 10 - 2 +
        // 15 = 23 and the gap of 5 is kept.
        p.SetLowerEdge(value);
        break;
    case kUpperEdge:
        if (tied) {
            p.SetLowerEdge(value);
        } else if (value - p.GetLowerEdge() >= p.GetRepeatDelta()) {
            // With edges 10 and 20 and delta 15, an upper edge of 30 raises the delta to 25, while
            // 24 leaves it at 15 because the window of 14 still fits.
            p.SetRepeatDelta(value - p.GetUpperEdge() + p.GetRepeatDelta());
        }
        p.SetUpperEdge(value);
        break;
    case kPulseWidth:
        p.SetPulseWidth(value);
        break;
    default:
        // Only the repeat delta gets here, as IsDoubleField has turned away the other fields.
        p.SetRepeatDelta(value);
        break;
    }
    return true;
}

bool PLSPatternEditor::SetInt(int field, int value)
{
    if (!IsFieldEnabled(field)) {
        return false;
    }
    if (field == kLevel) {
        m_pattern->SetLevel(value);
        return true;
    }
    if (field != kRepeats) {
        return false;
    }
    // The cast lets one comparison cover both ends: -1 becomes a very large unsigned number and is
    // refused just as 256 is.
    if (static_cast<unsigned int>(value) > kMaxRepeats) {
        SetError(kRepeatsError);
        return false;
    }
    m_pattern->SetRepeats(static_cast<uint16_t>(value));
    return true;
}

bool PLSPatternEditor::SetEnum(int field, int value)
{
    if (!IsFieldEnabled(field)) {
        return false;
    }
    qvx_drive::PLSPattern& p = *m_pattern;
    switch (field) {
    case kEnable:
        p.SetEnable(value == 1);
        return true;
    case kInfiniteRepeat:
        p.SetRepeatFlag(value == 1);
        return true;
    case kTrigger:
        p.SetTrigger(value);
        break;
    case kWidth:
        p.SetWidth(value);
        break;
    default:
        return false;
    }
    // Trigger and width leave the switch with break so that they reach this step. If the change
    // ties the edges, the lower one wins: 10 and 20 become 10 and 10, and SetDouble keeps them
    // equal from then on.
    if (p.IsTimedSingleDirection()) {
        p.SetUpperEdge(p.GetLowerEdge());
    }
    return true;
}
