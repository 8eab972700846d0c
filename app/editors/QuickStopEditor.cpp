/*
 * Edits two deceleration limits held in gain set 0 of the edited model, one in its position loop
 * and one in its velocity loop. The field id picks the transfer class, and applying, reloading and
 * cancelling handle both classes as a pair. Reads come back in display units, while an entered
 * value is converted by TakeDisplayed before it reaches the model. Open comes first, since it
 * makes sure that both transfers exist.
 */
#include "app/editors/QuickStopEditor.h"

#include <array>

#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"

namespace {
namespace quick_stop_editor {

using Units = MotionSettingEditor::Units;

constexpr std::array<MotionSettingEditor::FieldRow, 2> kFields{{
    {QuickStopEditor::kPositionModeDeceleration, "Position Mode Deceleration Limit", Units::kAcceleration, "",
     QuickStopEditor::kPositionModeDeceleration},
    {QuickStopEditor::kVelocityModeDeceleration, "Velocity Mode Deceleration Limit", Units::kAcceleration, "",
     QuickStopEditor::kVelocityModeDeceleration},
}};

}  // namespace quick_stop_editor
}  // namespace

bool QuickStopEditor::Open()
{
    EnsureTransfers({kPositionLoopClass, kVelocityLoopClass});
    return editedModel != nullptr && editedModel->GetControl().GetGainSet(0) != nullptr;
}

bool QuickStopEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(quick_stop_editor::kFields, field, text);
}

bool QuickStopEditor::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(quick_stop_editor::kFields, field, text);
}

int QuickStopEditor::GetTransferId(int field)
{
    switch (field) {
    case kPositionModeDeceleration:
        return kPositionLoopClass;
    case kVelocityModeDeceleration:
        return kVelocityLoopClass;
    default:
        return kNoTransferClass;
    }
}

double QuickStopEditor::ToDisplay(int field, double value)
{
    // Any id but the position mode one takes the velocity mode conversion. FromDisplay branches
    // the same way and must stay its inverse, or an entered value would read back changed.
    return field == kPositionModeDeceleration ? RateToDisplay(value) : ToUser(1, value);
}

double QuickStopEditor::FromDisplay(int field, double value)
{
    return field == kPositionModeDeceleration ? RateFromDisplay(value) : FromUser(1, value);
}

bool QuickStopEditor::GetDouble(int field, double& value)
{
    if (FindField(quick_stop_editor::kFields, field) == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool QuickStopEditor::SetDouble(int field, double display)
{
    // Looked up at each call and not held; without a model or gain set 0 nothing is stored.
    qvx_drive::LoopGainSet* gains = editedModel != nullptr ? editedModel->GetControl().GetGainSet(0) : nullptr;
    if (FindField(quick_stop_editor::kFields, field) == nullptr || gains == nullptr) {
        return false;
    }
    double value = 0.0;
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    if (field == kPositionModeDeceleration) {
        gains->GetPositionLoop().SetStopDeceleration(value);
    } else {
        // The table check above leaves only the velocity mode field for this branch.
        gains->GetVelocityLoop().SetQuickStopDecelerationLimit(value);
    }
    return true;
}

bool QuickStopEditor::Apply()
{
    // Both writes run before their results are combined, so a failed position loop write does not
    // keep the velocity loop from being written.
    const bool position = WriteClass(kPositionLoopClass);
    const bool velocity = WriteClass(kVelocityLoopClass);
    return position && velocity;
}

void QuickStopEditor::Cancel()
{
    RevertTransfers({kPositionLoopClass, kVelocityLoopClass});
}

bool QuickStopEditor::Reload()
{
    bool positionModel = false;
    bool positionDrive = false;
    bool velocityModel = false;
    bool velocityDrive = false;
    ReloadClass(kPositionLoopClass, positionModel, positionDrive);
    ReloadClass(kVelocityLoopClass, velocityModel, velocityDrive);
    return positionDrive && velocityDrive && (positionModel || velocityModel);
}
