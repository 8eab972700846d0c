/*
 * Edits six velocity limits of the edited model and keeps the positive and negative limits within
 * the motor over speed limit. Open fetches the record and pulls in directional limits that are
 * already too large; SetDouble then enforces the same bound on each entry. The negative limit is
 * stored below zero but shown as a positive magnitude, so the display conversions flip its sign.
 * Two tables keyed by field drive the rest: one gives the labels, the other the getter and setter
 * pairs used by SetDouble and Revert.
 */
#include "app/editors/VelocityLimitsEditor.h"

#include <array>
#include <cmath>

#include "app/framework/userunits/UserUnitsTranslation.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/TransferManager.h"

namespace {
namespace velocity_limits_editor {

using Editor = VelocityLimitsEditor;
using Settings = qvx_drive::VelocityIndicationSettings;

constexpr int kMotorClass = 26;
// The shared source slots of the drive configuration.
constexpr int kSharedSlots = 2;

struct Label {
    int code;
    const char* text;
};

// In the order the labels are looked up.
constexpr std::array<Label, 6> kLabels{{
    {Editor::kMotorOverSpeed, "Motor Over Speed"},
    {Editor::kNegativeLimit, "Negative Velocity Limit"},
    {Editor::kPositiveLimit, "Positive Velocity Limit"},
    {Editor::kZeroVelocityWindow, "Zero Velocity Window"},
    {Editor::kAtVelocityWindow, "At Velocity Window"},
    {Editor::kFollowingError, "Velocity Following Error"},
}};

// Also serves as the test for a known field: null makes the label, unit and value getters return
// false.
const Label* FindLabel(int code)
{
    for (const Label& label : kLabels) {
        if (label.code == code)
            return &label;
    }
    return nullptr;
}

using Storage = MotionSettingEditor::Member<Settings>;

// Pairs each field with its accessors. Revert restores exactly these rows, so a limit left out
// here would keep its edited value.
constexpr std::array<Storage, 6> kStorage{{
    {Editor::kMotorOverSpeed, &Settings::GetMotorOverSpeedLimit, &Settings::SetMotorOverSpeedLimit},
    {Editor::kNegativeLimit, &Settings::GetNegativeVelocityLimit, &Settings::SetNegativeVelocityLimit},
    {Editor::kPositiveLimit, &Settings::GetPositiveVelocityLimit, &Settings::SetPositiveVelocityLimit},
    {Editor::kZeroVelocityWindow, &Settings::GetZeroSpeedLimit, &Settings::SetZeroSpeedLimit},
    {Editor::kAtVelocityWindow, &Settings::GetAtSpeedLimit, &Settings::SetAtSpeedLimit},
    {Editor::kFollowingError, &Settings::GetVelocityFollowingErrorLimit, &Settings::SetVelocityFollowingErrorLimit},
}};

}  // namespace velocity_limits_editor
}  // namespace

bool VelocityLimitsEditor::Open()
{
    // The motor class is requested too, as SetDouble compares the over speed limit with the
    // motor's maximum speed.
    EnsureTransfers({kTransferClass, velocity_limits_editor::kMotorClass});
    if (editedModel == nullptr)
        return true;
    m_settings = &editedModel->GetMonitoring().GetVelocityIndication();
    const double overSpeed = m_settings->GetMotorOverSpeedLimit();
    std::string text;
    if (m_settings->GetPositiveVelocityLimit() > overSpeed) {
        m_settings->SetPositiveVelocityLimit(overSpeed);
        text = "Positive Limit was reduced to Motor Over Speed";
    }
    // The stored limit is negative, so too large means below -overSpeed: with an over speed of
    // 3000, -3500 becomes -3000. If the positive limit was cut as well, one message covers both.
    if (m_settings->GetNegativeVelocityLimit() < -overSpeed) {
        m_settings->SetNegativeVelocityLimit(-overSpeed);
        text = text.empty() ? "Negative Limit was reduced to Motor Over Speed"
                            : "Velocity Limits were reduced to Motor Over Speed";
    }
    if (!text.empty()) {
        // The record now differs from what was loaded, so the editor counts as modified although
        // the user has entered nothing.
        SetModified(true);
        SetNotice(text);
    }
    return true;
}

bool VelocityLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    const velocity_limits_editor::Label* label = velocity_limits_editor::FindLabel(field);
    if (label == nullptr)
        return false;
    text = label->text;
    return true;
}

bool VelocityLimitsEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (velocity_limits_editor::FindLabel(field) == nullptr)
        return false;
    text = VelocityLabel();
    return true;
}

bool VelocityLimitsEditor::GetDouble(int field, double& value)
{
    if (velocity_limits_editor::FindLabel(field) == nullptr || m_settings == nullptr)
        return false;
    return ReadDisplayed(field, value);
}

// Only the negative limit changes sign: a stored -500 is shown as 500 before unit scaling, and
// FromDisplay turns it back.
double VelocityLimitsEditor::ToDisplay(int field, double value)
{
    const double shown = ToUser(1, value);
    return field == kNegativeLimit ? -shown : shown;
}

double VelocityLimitsEditor::FromDisplay(int field, double value)
{
    const double stored = FromUser(1, value);
    return field == kNegativeLimit ? -stored : stored;
}

// Half the transfer's step for the over speed limit, used as tolerance so that rounding does not
// make equal limits look different. It is 0 without a transfer manager, which makes the
// comparisons exact.
double VelocityLimitsEditor::HalfResolution()
{
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (transferManager != nullptr)
        transferManager->GetRange(kTransferClass, kMotorOverSpeed, &resolution, &minimum, &maximum);
    return resolution / 2;
}

// Checks an entry against the related limits before storing it, so a refused entry leaves the
// record unchanged. A new over speed limit pulls the directional limits down, while a directional
// limit above the over speed is refused.
bool VelocityLimitsEditor::SetDouble(int field, double display)
{
    const velocity_limits_editor::Storage* storage =
        FindMember<velocity_limits_editor::Settings>(velocity_limits_editor::kStorage, field);
    // A field without a row is accepted with nothing stored.
    if (storage == nullptr)
        return true;
    if (m_settings == nullptr)
        return false;
    double value = 0.0;
    if (!TakeDisplayed(field, display, value))
        return false;
    const double h = HalfResolution();
    const double overSpeed = m_settings->GetMotorOverSpeedLimit();
    switch (field) {
    case kMotorOverSpeed: {
        // Both sides in counts of the velocity feedback per second: the
        // limit is held in engineering units (counts per second times the
        // feedback's scale), the motor's maximum speed in the drive's
        // motor-page unit (rpm for a rotary motor).
        const double scale = driveModel != nullptr ? driveModel->GetSourceScale(qvx_drive::kSlotVelocityFeedback,
                                                                                velocity_limits_editor::kSharedSlots)
                                                   : 1.0;
        // With a scale of 0.5, a limit of 2000 is 4000 counts per second, and a half step of 0.05
        // becomes a tolerance of 0.1. A zero scale skips the division, and the absolute value
        // keeps the tolerance from turning negative.
        const double speed = scale != 0 ? value / scale : value;
        const double tolerance = scale != 0 ? h / std::fabs(scale) : h;
        const double motorMaximum =
            driveModel != nullptr ? driveModel->GetPowerStage().GetMotor().GetMaximumSpeed() : 0.0;
        // 0 when the maximum has no count rate: the motor-page unit is not
        // counts and the velocity feedback has no calibration to turn it
        // into counts; nothing is then known to compare with.
        const double maximum = m_translation != nullptr ? m_translation->MotorPageToDriveVelocity(motorMaximum) : 0.0;
        if (maximum > 0 && speed - maximum > tolerance) {
            SetError("Motor Over Speed must be less than the Motor's Max Speed");
            return false;
        }
        m_settings->SetMotorOverSpeedLimit(value);
        bool lowered = false;
        // Negating the stored limit gives its magnitude: -2500 against a new over speed of 2000
        // exceeds it by 500 and becomes -2000. Raising the over speed leaves both directional
        // limits where they are.
        if (-m_settings->GetNegativeVelocityLimit() - value > h) {
            m_settings->SetNegativeVelocityLimit(-value);
            lowered = true;
        }
        if (m_settings->GetPositiveVelocityLimit() - value > h) {
            m_settings->SetPositiveVelocityLimit(value);
            lowered = true;
        }
        if (lowered)
            SetNotice("Directional Limit(s) were lowered to comply\nwith Motor Over Speed.");
        return true;
    }
    case kPositiveLimit:
    case kNegativeLimit: {
        // Compares magnitudes, so one test serves both directions: -1800 counts as 1800 and passes
        // under an over speed of 2000.
        const double magnitude = field == kNegativeLimit ? -value : value;
        if (magnitude - overSpeed > h) {
            std::string label;
            std::string other;
            GetFieldLabel(field, label);
            GetFieldLabel(kMotorOverSpeed, other);
            SetError(label + " must be less than " + other + ".");
            return false;
        }
        break;
    }
    // The two windows and the following error are not tied to the over speed limit and go straight
    // to the setter.
    default:
        break;
    }
    (m_settings->*(storage->set))(value);
    return true;
}

bool VelocityLimitsEditor::Reload()
{
    if (transferManager == nullptr)
        return false;
    // Revert runs only after a successful ReadTransfer, but the read from the drive is requested
    // either way. The result is true only if both reads succeed.
    const bool taken = transferManager->ReadTransfer(kTransferClass, 0);
    if (taken)
        transferManager->RevertTransfer(kTransferClass);
    const bool asked = transferManager->ReadFromDrive(kTransferClass, false);
    return taken && asked;
}

bool VelocityLimitsEditor::Apply()
{
    return WriteClass(kTransferClass);
}

// Copies the limits of driveModel, not the edited ones, so that Revert can bring them back later.
bool VelocityLimitsEditor::Snapshot()
{
    if (driveModel == nullptr)
        return false;
    m_snapshot.CopyFrom(driveModel->GetMonitoring().GetVelocityIndication());
    return true;
}

// Needs an earlier Snapshot. The setters are called directly, without SetDouble's checks, so the
// order in which the limits are restored does not matter. The class is then written, so the
// restored values do not stay in the edited model alone.
bool VelocityLimitsEditor::Revert()
{
    if (m_settings == nullptr)
        return false;
    for (const velocity_limits_editor::Storage& row : velocity_limits_editor::kStorage)
        (m_settings->*(row.set))((m_snapshot.*(row.get))());
    return WriteClass(kTransferClass);
}

int VelocityLimitsEditor::GetTransferId(int)
{
    return kTransferClass;
}
