/*
 * Edits the homing settings of the edited model and decides whether homing to an index pulse can
 * be offered. Open must run first: it takes the settings pointer that the value getters and
 * setters test, and FindIndex sets m_indexAvailable, which IsFieldEnabled and SetEnum obey.
 * Numeric fields pass through the display conversions, while the method's parts are stored
 * directly. Validate then checks that the parts make a method, and Apply writes class 21.
 */
#include "app/editors/HomingEditor.h"

#include <array>
#include <exception>

#include "app/framework/texts/ConfigurationTexts.h"
#include "app/model/ControlSource.h"
#include "app/model/DriveModel.h"
#include "app/model/Encoder.h"
#include "app/model/HomingSettings.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferManager.h"

namespace {

using Units = MotionSettingEditor::Units;

// The four numeric fields have a parameter code each; the method and its parts carry 0 and are
// written with the class as a whole.
constexpr std::array<MotionSettingEditor::FieldRow, 9> kFields{{
    {HomingEditor::kHomePosition, "Home Position", Units::kPosition, "", 0x3C0001},
    {HomingEditor::kFastVelocity, "Fast Velocity", Units::kVelocity, "", 0x3F0000},
    {HomingEditor::kSlowVelocity, "Slow Velocity", Units::kVelocity, "", 0x3F0001},
    {HomingEditor::kAcceleration, "Acceleration", Units::kAcceleration, "", 0x3F0003},
    {HomingEditor::kMethod, "Method", Units::kNone, "", 0},
    {HomingEditor::kIndex, "Index", Units::kNone, "", 0},
    {HomingEditor::kHomeEdge, "Home Edge", Units::kNone, "", 0},
    {HomingEditor::kLimitSwitch, "Limit Switch", Units::kNone, "", 0},
    {HomingEditor::kDirection, "Direction", Units::kNone, "", 0},
}};

// The motor feedback's index flags, in the order they are asked; the last
// one the drive has decides.
constexpr std::array<int, 3> kMotorIndexCodes{0x3002C, 0x30013, 0x0B001C};

// The edited model's transfer classes the homing page depends on.
constexpr int kDriveConfigurationClass = 13;
constexpr int kEventsClass = 15;
constexpr int kWorkingUnitsClass = 50;

}  // namespace

bool HomingEditor::Open()
{
    // These must be loaded before the lines below, as FindIndex reads the position feedback source
    // from the drive configuration.
    EnsureTransfers({kDriveConfigurationClass, kTransferClass, kEventsClass, kWorkingUnitsClass});
    if (editedModel == nullptr) {
        return false;
    }
    // Points into the edited model, which owns the settings, so each setter changes that model at
    // once.
    m_settings = &editedModel->GetMotion().GetHoming();
    bool known = true;
    m_indexAvailable = FindIndex(known);
    if (!known) {
        // The drive could not be asked: its setting stays as it is, and the
        // field stays usable; the error text says why.
        m_indexAvailable = true;
        return true;
    }
    // The setting is touched only if it was on, so merely opening the page does not mark it as
    // modified.
    if (!m_indexAvailable && m_settings->GetUsesIndexPulse()) {
        m_settings->SetUsesIndexPulse(false);
        SetModified(true);
        SetNotice(kIndexDisabledNotice);
    }
    return true;
}

// The auxiliary encoder is judged from the device in the model, the motor feedback by asking the
// drive; any other source has no index.
bool HomingEditor::FindIndex(bool& known)
{
    known = true;
    const qvx_drive::ControlSource* source =
        editedModel->GetControl().GetDriveConfiguration().GetSource(qvx_drive::kSlotPositionFeedback);
    if (source == nullptr) {
        return false;
    }
    if (source->GetKind() == qvx_drive::kSourceAuxiliaryEncoder) {
        auto* encoder = dynamic_cast<qvx_drive::Encoder*>(
            editedModel->GetPowerStage().GetDevices().FindDeviceForSource(*source, 2));
        // A missing device or one that is no encoder makes the cast null and counts as no index,
        // as does an index count of 0.
        return encoder != nullptr && encoder->GetType() == qvx_drive::kFeedbackEncoder && encoder->GetIndexCount() != 0;
    }
    if (source->GetKind() != qvx_drive::kSourceMotorFeedback || transferManager == nullptr) {
        return false;
    }
    qvx_drive::IParamTransfer* drive = transferManager->GetParamTransfer();
    if (drive == nullptr) {
        return false;
    }
    bool available = false;
    try {
        for (int code : kMotorIndexCodes) {
            if (drive->IsAvailable(code)) {
                int value = 0;
                // Each code the drive has overwrites the answer before it, and only bit 0 counts.
                // If 0x3002C reads 1 and 0x0B001C reads 0, the result is false; a failed read
                // gives false as well.
                available = drive->GetParameterValueInt(code, value) && (value & 1) != 0;
            }
        }
    } catch (const std::exception& failure) {
        SetError(failure.what());
        // An earlier code may already have set the answer, so the caller must look at this flag
        // before using the result.
        known = false;
    }
    return available;
}

// Also asked by SetEnum, so an index choice that Open has cleared cannot be switched on again.
bool HomingEditor::IsFieldEnabled(int field)
{
    return field != kIndex || m_indexAvailable;
}

bool HomingEditor::GetFieldLabel(int field, std::string& text)
{
    return LabelOf(kFields, field, text);
}

bool HomingEditor::GetFieldUnits(int field, std::string& text)
{
    return UnitsOf(kFields, field, text);
}

bool HomingEditor::GetEnumEntries(int field, EnumEntries& entries)
{
    entries.clear();
    switch (field) {
    case kHomeEdge:
        AppendEnumEntries(HomingEdgeEntries(), entries);
        return true;
    case kLimitSwitch:
    // The limit switch and the final direction are both a choice of direction and share one list.
    case kDirection:
        AppendEnumEntries(HomingDirectionEntries(), entries);
        return true;
    default:
        return false;
    }
}

int HomingEditor::GetTransferId(int)
{
    return kTransferClass;
}

int HomingEditor::MapFieldToCode(int field)
{
    return CodeOf(kFields, field);
}

double HomingEditor::ToDisplay(int field, double value)
{
    if (field == kHomePosition) {
        return ToUser(0, value);
    }
    // Relies on the two velocities and the acceleration having neighbouring numbers, 1 to 3; a
    // field put between them would be scaled as a rate.
    if (field >= kFastVelocity && field <= kAcceleration) {
        return RateToDisplay(value);
    }
    return value;
}

// Must stay the exact reverse of ToDisplay, field by field, or a value would change by being shown
// and stored.
double HomingEditor::FromDisplay(int field, double value)
{
    if (field == kHomePosition) {
        return FromUser(0, value);
    }
    if (field >= kFastVelocity && field <= kAcceleration) {
        return RateFromDisplay(value);
    }
    return value;
}

bool HomingEditor::GetDouble(int field, double& value)
{
    if (field < kHomePosition || field > kAcceleration || m_settings == nullptr) {
        return false;
    }
    return ReadDisplayed(field, value);
}

bool HomingEditor::GetInt(int field, int& value)
{
    // The method number follows from the parts, so it can be read here but has no setter.
    if (field != kMethod || m_settings == nullptr) {
        return false;
    }
    value = m_settings->GetMethodNumber();
    return true;
}

bool HomingEditor::GetEnum(int field, int& value)
{
    if (m_settings == nullptr) {
        return false;
    }
    switch (field) {
    case kIndex:
        value = m_settings->GetUsesIndexPulse() ? 1 : 0;
        return true;
    case kHomeEdge:
        value = m_settings->GetHomeSwitchEdge();
        return true;
    case kLimitSwitch:
        value = m_settings->GetLimitSwitch();
        return true;
    case kDirection:
        value = m_settings->GetFinalDirection();
        return true;
    default:
        return false;
    }
}

bool HomingEditor::SetDouble(int field, double display)
{
    if (field < kHomePosition || field > kAcceleration || m_settings == nullptr) {
        return false;
    }
    double value = 0.0;
    // Turns the displayed number into the stored one; if it is refused, the settings keep their
    // old value.
    if (!TakeDisplayed(field, display, value)) {
        return false;
    }
    switch (field) {
    case kHomePosition:
        m_settings->SetHomePosition(value);
        break;
    case kFastVelocity:
        m_settings->SetSwitchSearchSpeed(value);
        break;
    case kSlowVelocity:
        m_settings->SetZeroSearchSpeed(value);
        break;
    // The range test above leaves only the acceleration for this case.
    default:
        m_settings->SetHomingAcceleration(value);
        break;
    }
    return true;
}

bool HomingEditor::SetEnum(int field, int value)
{
    if (m_settings == nullptr || !IsFieldEnabled(field)) {
        return false;
    }
    switch (field) {
    case kIndex:
        // Any value other than 1 switches the index pulse off.
        m_settings->SetUsesIndexPulse(value == 1);
        return true;
    case kHomeEdge:
        m_settings->SetHomeSwitchEdge(value);
        return true;
    case kLimitSwitch:
        m_settings->SetLimitSwitch(value);
        return true;
    case kDirection:
        m_settings->SetFinalDirection(value);
        return true;
    default:
        return false;
    }
}

bool HomingEditor::Validate()
{
    // A method number of -1 means that the chosen parts do not combine into a homing method.
    return m_settings != nullptr && m_settings->GetMethodNumber() != -1;
}

bool HomingEditor::Apply()
{
    return WriteClass(kTransferClass);
}

void HomingEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

bool HomingEditor::Reload()
{
    return ReloadClass(kTransferClass);
}
