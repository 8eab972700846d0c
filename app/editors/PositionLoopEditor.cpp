/*
 * Tunes the gains of one position loop gain set and the position preset, writing each accepted
 * value as soon as it is stored. The gains and the preset belong to different transfer classes, so
 * the field id decides the class, the parameter code and whether a unit conversion applies.
 * Gains() looks the settings up on each call instead of keeping a pointer, so it follows the
 * chosen gain set. Snapshot records the drive model's values, and Revert writes back just the
 * class that differs from them.
 */
#include "app/editors/PositionLoopEditor.h"

#include <array>
#include <cmath>
#include <limits>

#include "app/editors/LogScaleTable.h"
#include "app/model/DriveModel.h"
#include "app/model/LoopGainSet.h"
#include "app/model/transfer/TransferManager.h"

namespace {
namespace position_loop_editor {

using Units = MotionSettingEditor::Units;
using Editor = PositionLoopEditor;
using Gains = qvx_drive::PositionLoopSettings;

constexpr std::array<MotionSettingEditor::FieldRow, 6> kFields{{
    {Editor::kKp, "Kp", Units::kNone, "", Editor::kKp},
    {Editor::kKi, "Ki", Units::kNone, "", Editor::kKi},
    {Editor::kKd, "Kd", Units::kNone, "", Editor::kKd},
    {Editor::kVff, "Vff", Units::kNone, "", Editor::kVff},
    {Editor::kAff, "Aff", Units::kNone, "", Editor::kAff},
    {Editor::kPreset, "Preset", Units::kPosition, "", Editor::kPreset},
}};

// Where each gain is kept.
using GainStorage = MotionSettingEditor::Member<Gains>;

// The preset is left out on purpose: a null result from FindGain is how SetDouble and
// MapFieldToCode tell it from a gain.
constexpr std::array<GainStorage, 5> kGains{{
    {Editor::kKp, &Gains::GetProportionalGain, &Gains::SetProportionalGain},
    {Editor::kKi, &Gains::GetIntegralGain, &Gains::SetIntegralGain},
    {Editor::kKd, &Gains::GetDerivativeGain, &Gains::SetDerivativeGain},
    {Editor::kVff, &Gains::GetVelocityFeedForwardGain, &Gains::SetVelocityFeedForwardGain},
    {Editor::kAff, &Gains::GetAccelerationFeedForwardGain, &Gains::SetAccelerationFeedForwardGain},
}};

const GainStorage* FindGain(int field)
{
    return MotionSettingEditor::FindMember<Gains>(kGains, field);
}

// The preset as a 32-bit integer (toward zero, saturated; not-a-number 0).
int32_t TruncatePreset(double value)
{
    // The range checks come before the cast because converting a not-a-number or out-of-range
    // double to an integer is undefined. For example, 3000000000.0 gives 2147483647 and -2.7 gives
    // -2.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace position_loop_editor
}  // namespace

// Null when there is no edited model or the model has no such gain set, so callers must check.
qvx_drive::PositionLoopSettings* PositionLoopEditor::Gains()
{
    qvx_drive::LoopGainSet* set = editedModel != nullptr ? editedModel->GetControl().GetGainSet(m_gainSet) : nullptr;
    return set != nullptr ? &set->GetPositionLoop() : nullptr;
}

bool PositionLoopEditor::Open()
{
    EnsureTransfers({kPositionLoopClass, kPositionIndicationClass});
    return Gains() != nullptr;
}

bool PositionLoopEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(position_loop_editor::kFields, field, text);
}

bool PositionLoopEditor::GetFieldUnits(int field, std::string& text)
{
    UnitsOf(position_loop_editor::kFields, field == kPreset ? kPreset : kKp, text);
    return true;
}

int PositionLoopEditor::GetTransferId(int field)
{
    return field == kPreset ? kPositionIndicationClass : kPositionLoopClass;
}

int PositionLoopEditor::MapFieldToCode(int field)
{
    // In gain set 1, kKi becomes 0x10001 + 7 = 0x10008. The preset keeps its code because it is
    // shared by both gain sets.
    return position_loop_editor::FindGain(field) != nullptr && m_gainSet == 1 ? field + kSecondSetOffset : field;
}

double PositionLoopEditor::ToDisplay(int field, double value)
{
    return field == kPreset ? ToUser(0, value) : value;
}

double PositionLoopEditor::FromDisplay(int field, double value)
{
    return field == kPreset ? FromUser(0, value) : value;
}

bool PositionLoopEditor::GetDouble(int field, double& value)
{
    if (FindField(position_loop_editor::kFields, field) == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool PositionLoopEditor::SetDouble(int field, double display)
{
    qvx_drive::PositionLoopSettings* gains = Gains();
    // The gains are required even when the preset is being set: a non-null result also proves that
    // editedModel exists, which the preset branch relies on.
    if (FindField(position_loop_editor::kFields, field) == nullptr || gains == nullptr) {
        return false;
    }
    double value = 0.0;
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    if (const position_loop_editor::GainStorage* gain = position_loop_editor::FindGain(field)) {
        (gains->*(gain->set))(value);
    } else {
        editedModel->GetMonitoring().GetPositionIndication().SetPresetPosition(value);
    }
    // When the write fails the result is false, but the new value stays in the edited model.
    return WriteClass(GetTransferId(field));
}

void PositionLoopEditor::Cancel()
{
    RevertTransfers({kPositionLoopClass, kPositionIndicationClass});
}

bool PositionLoopEditor::Reload()
{
    if (transferManager == nullptr) {
        return false;
    }
    bool ok = true;
    // Both classes are tried even if the first fails, and the result is true only if every step
    // worked. A class whose read failed is not reverted.
    for (int cls : {kPositionLoopClass, kPositionIndicationClass}) {
        const bool read = transferManager->ReadTransfer(cls, 0);
        if (read) {
            transferManager->RevertTransfer(cls);
        }
        ok = read && ok;
    }
    for (int cls : {kPositionLoopClass, kPositionIndicationClass}) {
        // The read stands on the left of the && so that it still runs when an earlier step has
        // failed.
        ok = transferManager->ReadFromDrive(cls, false) && ok;
    }
    return ok;
}

// The snapshot does not record which gain set it came from, so the gain set must stay the same
// until Revert.
bool PositionLoopEditor::Snapshot()
{
    qvx_drive::LoopGainSet* set = driveModel != nullptr ? driveModel->GetControl().GetGainSet(m_gainSet) : nullptr;
    if (set == nullptr) {
        return false;
    }
    m_snapshot.CopyFrom(set->GetPositionLoop());
    // The preset is kept as a whole number: 12.9 is stored as 12, and Revert compares with and
    // restores 12.
    m_snapshotPreset =
        position_loop_editor::TruncatePreset(driveModel->GetMonitoring().GetPositionIndication().GetPresetPosition());
    m_hasSnapshot = true;
    return true;
}

bool PositionLoopEditor::Revert()
{
    qvx_drive::PositionLoopSettings* gains = Gains();
    if (gains == nullptr || !m_hasSnapshot) {
        return false;
    }
    bool ok = true;
    if (!gains->Equals(m_snapshot)) {
        for (const position_loop_editor::GainStorage& row : position_loop_editor::kGains) {
            (gains->*(row.set))((m_snapshot.*(row.get))());
        }
        ok = WriteClass(kPositionLoopClass);
    }
    qvx_drive::PositionIndicationSettings& indication = editedModel->GetMonitoring().GetPositionIndication();
    if (indication.GetPresetPosition() != static_cast<double>(m_snapshotPreset)) {
        indication.SetPresetPosition(m_snapshotPreset);
        // The write comes before ok in the condition, so a failed gain write does not keep the
        // preset from being written.
        ok = WriteClass(kPositionIndicationClass) && ok;
    }
    // If either write failed, the modified state is kept and the base class's Revert is not run.
    if (!ok) {
        return false;
    }
    SetModified(false);
    MotionSettingEditor::Revert();
    return true;
}

void PositionLoopEditor::ConfigureSlider(int field, LogScaleTable& table, int steps)
{
    // Without a transfer manager these zeros go into the table as they are.
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (transferManager != nullptr) {
        transferManager->SetSelectEdited(kPositionLoopClass, 1);
        // The mapped code is used so that the range belongs to the gain set being tuned. The
        // minimum is fetched but not passed on, as the scale starts at the resolution.
        transferManager->GetRange(kPositionLoopClass, MapFieldToCode(field), &resolution, &minimum, &maximum);
    }
    table.Build(resolution, maximum, steps);
}
