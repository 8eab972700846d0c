/*
 * Edits the phase detection settings and works out two flags from the motor, firmware and
 * commutation sensor. Limits and hardware facts are read from the drive model, while changes are
 * made in the edited model and written as one transfer class. Open must come first, since it binds
 * the settings that the getters and setters need. Snapshot and Revert form a second way back
 * beside Cancel: they restore a saved copy and write it to the drive again.
 */
#include "app/editors/PhaseDetectEditor.h"

#include <array>
#include <numbers>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/Feedback.h"

namespace {
namespace phase_detect_editor {

using Units = MotionSettingEditor::Units;

constexpr std::array<MotionSettingEditor::FieldRow, 6> kFields{{
    {PhaseDetectEditor::kDisablePositiveLimit, "Disable Positive Limit", Units::kNone, "", 0},
    {PhaseDetectEditor::kDisableNegativeLimit, "Disable Negative Limit", Units::kNone, "", 0},
    {PhaseDetectEditor::kMaximumCurrent, "Maximum Current", Units::kLiteral, "A", 0x420001},
    {PhaseDetectEditor::kRestrictMotion, "Restrict Motion", Units::kNone, "", 0},
    {PhaseDetectEditor::kMaximumMotion, "Maximum Motion", Units::kPosition, "", 0x420004},
    {PhaseDetectEditor::kSettlingTime, "Settling Time", Units::kLiteral, "s", 0x420002},
}};

// The classes phase detection reads: current indication, firmware, motor
// feedback, motor, its own, working units.
constexpr int kCurrentIndicationClass = 10;
constexpr int kFirmwareClass = 9;
constexpr int kFeedbackClass = 18;
constexpr int kMotorClass = 26;
constexpr int kWorkingUnitsClass = 50;

bool IsDoubleField(int field)
{
    return field == PhaseDetectEditor::kMaximumCurrent || field == PhaseDetectEditor::kMaximumMotion ||
           field == PhaseDetectEditor::kSettlingTime;
}

}  // namespace phase_detect_editor
}  // namespace

bool PhaseDetectEditor::Open()
{
    EnsureTransfers({phase_detect_editor::kCurrentIndicationClass, phase_detect_editor::kFirmwareClass,
                     phase_detect_editor::kFeedbackClass, phase_detect_editor::kMotorClass, kTransferClass,
                     phase_detect_editor::kWorkingUnitsClass});
    // Both models are required: the settings are bound from the edited one, and WorkOutFlags uses
    // the drive model without testing it.
    if (editedModel == nullptr || driveModel == nullptr) {
        return false;
    }
    m_settings = &editedModel->GetMotion().GetPhaseDetect();
    const double peak = driveModel->GetMonitoring().GetCurrentIndication().GetPeakCurrentLimit();
    // A stored current above the drive's peak is lowered and written at once: 12 with a peak of 10
    // becomes 10. A current below the peak is left alone. The result of the write is not checked,
    // so Open goes on and succeeds either way.
    if (m_settings->GetMaximumCurrent() > peak) {
        m_settings->SetMaximumCurrent(peak);
        SetModified(true);
        SetNotice(kCurrentReducedNotice);
        Apply();
    }
    WorkOutFlags();
    return true;
}

void PhaseDetectEditor::WorkOutFlags()
{
    // A commutation sensor serving the motor makes phase detection needless.
    const qvx_drive::ControlSource commutation(qvx_drive::kSourceHallSensors, 0);
    // The search uses configuration index 2, which holds the shared slots, so a Hall sensor set up
    // for the motor is found whichever command configuration is in use.
    if (driveModel->GetPowerStage().GetDevices().FindDeviceForSource(commutation, 2) != nullptr) {
        m_flagA = false;
        m_flagB = false;
        return;
    }
    if (driveModel->GetControlBoard().GetFirmware().IsModeZeroOrThree()) {
        const qvx_drive::MotorSettings& motor = driveModel->GetPowerStage().GetMotor();
        // Here flag B is set in any case, and flag A joins it only for a commutated motor of
        // dynamics kind 0. With other firmware modes, A alone is set.
        m_flagB = true;
        m_flagA = motor.GetCommutated() != 0 && motor.GetDynamicsKind() == 0;
        return;
    }
    m_flagA = true;
    m_flagB = false;
}

double PhaseDetectEditor::CountsPerRadian()
{
    if (driveModel == nullptr) {
        return 0.0;
    }
    const qvx_drive::Feedback* feedback = driveModel->GetPowerStage().GetMotorFeedback();
    // Missing feedback counts as zero, so a drive without a motor sensor ends up with the result 0
    // and not with an error.
    const double counts = feedback != nullptr ? feedback->GetPositionCountsPerUnit() : 0.0;
    const double poles = driveModel->GetPowerStage().GetMotor().GetPoleQuantity();
    // With 4000 counts per unit and a pole quantity of 2, the divisor is about 12.57 and the
    // result about 318.3 counts per radian. A pole quantity of 0 gives 0 instead of a division by
    // zero.
    const double radians = poles * 2.0 * std::numbers::pi;
    return radians != 0.0 ? counts / radians : 0.0;
}

bool PhaseDetectEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(phase_detect_editor::kFields, field, text);
}

bool PhaseDetectEditor::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(phase_detect_editor::kFields, field, text);
}

int PhaseDetectEditor::GetTransferId(int)
{
    return kTransferClass;
}

int PhaseDetectEditor::MapFieldToCode(int field)
{
    return CodeOf(phase_detect_editor::kFields, field);
}

double PhaseDetectEditor::ToDisplay(int field, double value)
{
    if (field != kMaximumMotion) {
        return value;
    }
    // Maximum motion is stored in radians and reaches the user's units by way of counts: at 318.3
    // counts per radian, 0.5 becomes about 159.2 counts before the translation.
    const double counts = value * CountsPerRadian();
    return m_translation != nullptr ? m_translation->ToDisplayPosition(counts) : counts;
}

double PhaseDetectEditor::FromDisplay(int field, double value)
{
    if (field != kMaximumMotion) {
        return value;
    }
    const double perRadian = CountsPerRadian();
    // Without a usable scale no angle can be worked out, so the result is 0; ToDisplay likewise
    // passes on zero counts in that state.
    if (perRadian == 0.0) {
        return 0.0;
    }
    const double counts = m_translation != nullptr ? m_translation->ToDrivePosition(value) : value;
    return counts / perRadian;
}

bool PhaseDetectEditor::GetDouble(int field, double& value)
{
    if (!phase_detect_editor::IsDoubleField(field) || m_settings == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool PhaseDetectEditor::GetEnum(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    switch (field) {
    case kDisablePositiveLimit:
        value = m_settings->GetControlBit0() ? 1 : 0;
        return true;
    case kDisableNegativeLimit:
        value = m_settings->GetControlBit1() ? 1 : 0;
        return true;
    case kRestrictMotion:
        // Unlike the two limit fields, this state is not a control bit but is derived from the
        // angle limit, which SetEnum changes through SelectAngleLimit.
        value = m_settings->IsAngleLimitAbovePi() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool PhaseDetectEditor::SetDouble(int field, double display)
{
    if (!phase_detect_editor::IsDoubleField(field) || m_settings == nullptr) {
        return false;
    }
    double value = 0.0;
    // Nothing is stored until conversion and range check have passed, so a refused entry leaves
    // the old setting in place.
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    if (field == kMaximumCurrent) {
        m_settings->SetMaximumCurrent(value);
    } else if (field == kMaximumMotion) {
        m_settings->SetMaximumMotion(value);
    } else {
        // Only the settling time is left for this branch, because IsDoubleField admits just three
        // fields.
        m_settings->SetMaximumTime(value);
    }
    return true;
}

bool PhaseDetectEditor::SetEnum(int field, int value)
{
    if (m_settings == nullptr) {
        return false;
    }
    switch (field) {
    case kDisablePositiveLimit:
        // Only 1 switches the option on; another value, such as 2, counts as off.
        m_settings->SetControlBit0(value == 1);
        return true;
    case kDisableNegativeLimit:
        m_settings->SetControlBit1(value == 1);
        return true;
    case kRestrictMotion:
        m_settings->SelectAngleLimit(value == 1);
        return true;
    default:
        return false;
    }
}

bool PhaseDetectEditor::Apply()
{
    return WriteClass(kTransferClass);
}

void PhaseDetectEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

bool PhaseDetectEditor::Reload()
{
    return ReloadClass(kTransferClass);
}

bool PhaseDetectEditor::Snapshot()
{
    if (driveModel == nullptr) {
        return false;
    }
    // The copy is taken from the drive model and not from the edited one, so pending edits do not
    // get into it.
    m_snapshot.CopyFrom(driveModel->GetMotion().GetPhaseDetect());
    m_hasSnapshot = true;
    return true;
}

bool PhaseDetectEditor::Revert()
{
    // The drive is written only when the edited settings differ from the snapshot. Without a
    // snapshot nothing is restored, but the modified mark is still cleared below.
    if (m_settings != nullptr && m_hasSnapshot && !m_settings->Equals(m_snapshot)) {
        m_settings->CopyFrom(m_snapshot);
        if (!WriteClass(kTransferClass)) {
            // On a failed write the edited settings already hold the snapshot's values, but the
            // modified mark is left as it was and the base class's Revert is not run.
            return false;
        }
    }
    SetModified(false);
    MotionSettingEditor::Revert();
    return true;
}
