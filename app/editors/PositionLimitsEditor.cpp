/*
 * Edits the position limits, position windows and limits switch of a drive through the edited
 * model. Open takes a pointer into that model, and the value getters and setters refuse to work
 * until it is set. Numeric fields go through a table of getter and setter pairs, the switch
 * through the enum calls. The setters change the model alone; Apply and Revert pass the whole
 * class on to be written. Snapshot copies from the drive model rather than the edited one, so
 * Revert goes back to what the drive model held at that moment.
 */
#include "app/editors/PositionLimitsEditor.h"

#include <array>

#include "app/model/DriveModel.h"

namespace {
namespace position_limits_editor {

using Units = MotionSettingEditor::Units;
using Editor = PositionLimitsEditor;

constexpr std::array<MotionSettingEditor::FieldRow, 8> kFields{{
    {Editor::kMaxMeasured, "Max Measured Position Limit", Units::kPosition, "", Editor::kMaxMeasured},
    {Editor::kMinMeasured, "Min Measured Position Limit", Units::kPosition, "", Editor::kMinMeasured},
    {Editor::kInHomeWindow, "In-Home-Position Window", Units::kPosition, "", Editor::kInHomeWindow},
    {Editor::kInPositionWindow, "In-Position Window", Units::kPosition, "", Editor::kInPositionWindow},
    {Editor::kFollowingErrorWindow, "Position Following Error Window", Units::kPosition, "",
     Editor::kFollowingErrorWindow},
    {Editor::kMaxTarget, "Max Target Position Limit", Units::kPosition, "", Editor::kMaxTarget},
    {Editor::kMinTarget, "Min Target Position Limit", Units::kPosition, "", Editor::kMinTarget},
    {Editor::kLimitsEnabled, "Disable Position Limits", Units::kNone, "", Editor::kLimitsEnabled},
}};

constexpr int kWorkingUnitsClass = 50;

using Settings = qvx_drive::PositionIndicationSettings;

using Storage = MotionSettingEditor::Member<Settings>;

// The limits switch has no row because it is a flag, so FindStorage gives null for it and the
// double calls refuse it.
constexpr std::array<Storage, 7> kStorage{{
    {Editor::kMaxMeasured, &Settings::GetUpperMeasuredLimit, &Settings::SetUpperMeasuredLimit},
    {Editor::kMinMeasured, &Settings::GetLowerMeasuredLimit, &Settings::SetLowerMeasuredLimit},
    {Editor::kInHomeWindow, &Settings::GetInHomeWindow, &Settings::SetInHomeWindow},
    {Editor::kInPositionWindow, &Settings::GetInPositionWindow, &Settings::SetInPositionWindow},
    {Editor::kFollowingErrorWindow, &Settings::GetFollowingErrorWindow, &Settings::SetFollowingErrorWindow},
    {Editor::kMaxTarget, &Settings::GetUpperTargetLimit, &Settings::SetUpperTargetLimit},
    {Editor::kMinTarget, &Settings::GetLowerTargetLimit, &Settings::SetLowerTargetLimit},
}};

const Storage* FindStorage(int field)
{
    return MotionSettingEditor::FindMember<Settings>(kStorage, field);
}

// The order rule of a limit: the other limit of its pair, the relation its
// value must keep to it, and whether it is the maximum.
struct Order {
    int field;
    int other;
    const char* relation;
    bool isMaximum;
};

// Both limits of a pair have a row, so the rule holds whichever one is edited. The three windows
// have none and are not compared with anything here.
constexpr std::array<Order, 4> kOrders{{
    {Editor::kMaxMeasured, Editor::kMinMeasured, "greater", true},
    {Editor::kMinMeasured, Editor::kMaxMeasured, "less", false},
    {Editor::kMaxTarget, Editor::kMinTarget, "greater", true},
    {Editor::kMinTarget, Editor::kMaxTarget, "less", false},
}};

}  // namespace position_limits_editor
}  // namespace

bool PositionLimitsEditor::Open()
{
    // The transfers are requested before the model is looked at, so they are asked for even when
    // Open then fails.
    EnsureTransfers({kTransferClass, position_limits_editor::kWorkingUnitsClass});
    if (editedModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMonitoring().GetPositionIndication();
    return true;
}

bool PositionLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(position_limits_editor::kFields, field, text);
}

bool PositionLimitsEditor::GetFieldUnits(int field, std::string& text)
{
    // Every id except the switch is mapped to one position row, which is why the lookup result can
    // be ignored and unknown ids get the position label too.
    UnitsOf(position_limits_editor::kFields, field == kLimitsEnabled ? kLimitsEnabled : kMaxMeasured, text);
    return true;
}

int PositionLimitsEditor::GetTransferId(int)
{
    return kTransferClass;
}

// The field is ignored because all numeric fields here are positions and share one conversion.
double PositionLimitsEditor::ToDisplay(int, double value)
{
    return ToUser(0, value);
}

double PositionLimitsEditor::FromDisplay(int, double value)
{
    return FromUser(0, value);
}

bool PositionLimitsEditor::GetDouble(int field, double& value)
{
    if (position_limits_editor::FindStorage(field) == nullptr || m_settings == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool PositionLimitsEditor::GetEnum(int field, int& value)
{
    if (field != kLimitsEnabled || m_settings == nullptr) {
        return false;
    }
    value = m_settings->GetPositionLimitsEnabled() ? 1 : 0;
    return true;
}

bool PositionLimitsEditor::SetDouble(int field, double display)
{
    const position_limits_editor::Storage* storage = position_limits_editor::FindStorage(field);
    if (storage == nullptr || m_settings == nullptr) {
        return false;
    }
    double value = 0.0;
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    for (const position_limits_editor::Order& order : position_limits_editor::kOrders) {
        if (order.field != field) {
            continue;
        }
        // The looked-up row is used without a null check, so each limit named in kOrders must also
        // have a row in kStorage.
        const double other = (m_settings->*(position_limits_editor::FindStorage(order.other)->get))();
        // Compares the converted value, not the displayed one, since the other limit comes
        // straight from the model. With a minimum of 10, a maximum of 5 is refused and the model
        // stays unchanged, while a maximum of 10 is accepted.
        if (order.isMaximum ? value < other : value > other) {
            SetOrderError(field, order.other, order.relation);
            return false;
        }
    }
    (m_settings->*(storage->set))(value);
    return true;
}

bool PositionLimitsEditor::SetEnum(int field, int value)
{
    if (field != kLimitsEnabled || m_settings == nullptr) {
        return false;
    }
    // Only 1 enables the limits and any other value disables them, the opposite sense to the
    // field's label.
    m_settings->SetPositionLimitsEnabled(value == 1);
    return true;
}

void PositionLimitsEditor::SetOrderError(int field, int other, const char* relation)
{
    // For kMaxTarget against kMinTarget with "greater" this gives "Max Target Position Limit must
    // be greater than Min Target Position Limit."
    std::string label;
    std::string otherLabel;
    GetFieldLabel(field, label);
    GetFieldLabel(other, otherLabel);
    SetError(label + " must be " + relation + " than " + otherLabel + ".");
}

bool PositionLimitsEditor::Apply()
{
    return WriteClass(kTransferClass);
}

void PositionLimitsEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

bool PositionLimitsEditor::Reload()
{
    return ReloadClass(kTransferClass);
}

bool PositionLimitsEditor::Snapshot()
{
    if (driveModel == nullptr) {
        return false;
    }
    m_snapshot.CopyFrom(driveModel->GetMonitoring().GetPositionIndication());
    return true;
}

// Snapshot must have succeeded first, because the copy is written back as it stands.
bool PositionLimitsEditor::Revert()
{
    if (m_settings == nullptr) {
        return false;
    }
    // Uses the model's setters directly, since SetDouble could refuse a step on the way. Going
    // from limits 10 to 20 back to 0 to 5 sets the maximum first, and 5 is below the minimum of 10
    // still in place.
    for (const position_limits_editor::Storage& row : position_limits_editor::kStorage) {
        (m_settings->*(row.set))((m_snapshot.*(row.get))());
    }
    m_settings->SetPositionLimitsEnabled(m_snapshot.GetPositionLimitsEnabled());
    // After a failed write the model already holds the snapshot values, but the editor's modified
    // state is left as it was.
    if (!WriteClass(kTransferClass)) {
        return false;
    }
    SetModified(false);
    MotionSettingEditor::Revert();
    return true;
}
