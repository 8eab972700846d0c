/*
 * Edits the current limits in the edited model and keeps them consistent with the motor and with
 * each other. Open loads the classes, caches the settings object and fits stored limits to the
 * motor; without that object the value getters and setters return false. SetDouble checks an
 * entered current before storing it, leaving an error when a limit is broken and a notice when it
 * lowered the other limit. Apply writes the settings class and Cancel reverts it.
 */
#include "app/editors/CurrentLimitsEditor.h"

#include <array>
#include <cstdio>

#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MotorInductionDynamics.h"
#include "app/model/MotorSettings.h"
#include "app/model/transfer/TransferManager.h"

namespace {

using Editor = CurrentLimitsEditor;

constexpr int kMotorClass = 26;
constexpr int kPowerBoardClass = 33;
constexpr int kPermanentMagnet = 0;

struct Row {
    const char* label;
    const char* units;
    int code;
};

// Indexed by Field, so the rows must stay in the enum's order. The algorithm's code of 0 is also
// what MapFieldToCode returns for an unlisted field.
constexpr std::array<Row, 5> kRows{{
    {"Algorithm", "", 0},
    {"Peak Current", "Adc", 0x030006},
    {"Peak Current Time", "s", 0x030007},
    {"Continuous Current", "Adc", 0x030008},
    {"Foldback Time", "s", 0x030009},
}};

bool Listed(int field)
{
    return field >= 0 && field < static_cast<int>(kRows.size());
}

bool IsNumeric(int field)
{
    return field >= Editor::kPeakCurrent && field <= Editor::kFoldbackTime;
}

std::string Format(const char* format, const std::string& label, double amperes)
{
    char text[256];
    std::snprintf(text, sizeof text, format, label.c_str(), amperes);
    return text;
}

}  // namespace

bool CurrentLimitsEditor::Open()
{
    EnsureTransfers({kMotorClass, kPowerBoardClass, kTransferClass});
    if (editedModel == nullptr)
        return true;
    m_settings = &editedModel->GetMonitoring().GetCurrentIndication();
    const double peakBefore = m_settings->GetPeakCurrentLimit();
    const double continuousBefore = m_settings->GetContinuousCurrentLimit();
    // Half of this step is the slack in the comparisons below, so a limit that is off only by
    // rounding stays as it is. With a step of 0.1 and a motor maximum of 10, a stored peak of
    // 10.04 is left alone, while 10.06 is fitted to 10.
    const double r1 = Resolution(kPeakCurrent);
    const double r3 = Resolution(kContinuousCurrent);
    if (qvx_drive::MotorSettings* motor = Motor()) {
        if (!IsInduction()) {
            if (motor->GetMaximumCurrent() + r1 / 2 < m_settings->GetPeakCurrentLimit())
                ChangeDouble(kPeakCurrent, motor->GetMaximumCurrent());
            if (motor->GetContinuousCurrent() + r3 / 2 < m_settings->GetContinuousCurrentLimit())
                ChangeDouble(kContinuousCurrent, motor->GetContinuousCurrent());
        } else {
            const auto& induction = static_cast<const qvx_drive::Motor::MotorInductionDynamics&>(motor->GetDynamics());
            const double noLoad = induction.GetMagnetizingCurrent();
            // Here the motor sets a floor: limits under the magnetizing current are raised to it.
            // The peak goes first because SetDouble refuses a continuous current above the stored
            // peak; with a no-load current of 4 and limits of 3 and 2, the peak has to reach 4
            // before the continuous limit can.
            if (noLoad - r1 / 2 > m_settings->GetPeakCurrentLimit())
                ChangeDouble(kPeakCurrent, noLoad);
            if (noLoad - r3 / 2 > m_settings->GetContinuousCurrentLimit())
                ChangeDouble(kContinuousCurrent, noLoad);
        }
    }
    // Limits can each suit the motor and still be out of order, so this last step cuts the
    // continuous limit to the peak without any slack: a peak of 8 with a continuous limit of 10
    // ends as 8 and 8.
    if (m_settings->GetContinuousCurrentLimit() > m_settings->GetPeakCurrentLimit())
        m_settings->SetContinuousCurrentLimit(m_settings->GetPeakCurrentLimit());
    // A refused fit leaves its reason behind; the open itself never fails.
    std::string ignored;
    TakeError(ignored);
    if (m_settings->GetPeakCurrentLimit() != peakBefore || m_settings->GetContinuousCurrentLimit() != continuousBefore)
        SetNotice("Current limits were adjusted for motor parameters");
    return true;
}

bool CurrentLimitsEditor::IsFieldEnabled(int field)
{
    return Listed(field);
}

bool CurrentLimitsEditor::GetFieldLabel(int field, std::string& text)
{
    text.clear();
    if (!Listed(field))
        return false;
    text = kRows[static_cast<std::size_t>(field)].label;
    return true;
}

bool CurrentLimitsEditor::GetFieldUnits(int field, std::string& text)
{
    text.clear();
    if (!Listed(field))
        return false;
    text = kRows[static_cast<std::size_t>(field)].units;
    // The unit depends on the algorithm, so it has to be fetched again after SetEnum changes that;
    // the other rows keep their table text.
    if (field == kContinuousCurrent && m_settings != nullptr && m_settings->GetCurrentLimitingControl() == kChargeBased)
        text = "Arms";
    return true;
}

bool CurrentLimitsEditor::GetDouble(int field, double& value)
{
    if (!IsNumeric(field) || m_settings == nullptr)
        return false;
    return ReadDisplayed(field, value);
}

bool CurrentLimitsEditor::GetEnum(int field, int& value)
{
    if (field != kAlgorithm || m_settings == nullptr)
        return false;
    value = m_settings->GetCurrentLimitingControl();
    return true;
}

bool CurrentLimitsEditor::SetEnum(int field, int value)
{
    if (field != kAlgorithm || m_settings == nullptr)
        return false;
    m_settings->SetCurrentLimitingControl(value);
    return true;
}

bool CurrentLimitsEditor::Refuse(const char* format, int field, double amperes)
{
    std::string label;
    GetFieldLabel(field, label);
    SetError(Format(format, label, amperes));
    return false;
}

bool CurrentLimitsEditor::SetDouble(int field, double display)
{
    if (!IsNumeric(field) || !IsFieldEnabled(field) || m_settings == nullptr)
        return false;
    double value = 0.0;
    if (!TakeDisplayed(field, display, value))
        return false;
    const double r = Resolution(field);
    qvx_drive::MotorSettings* motor = Motor();
    const bool induction = IsInduction();
    // IsInduction has already confirmed the type with a dynamic_cast, which makes this static_cast
    // valid. A null result turns the induction checks below off.
    const auto* inductionDynamics =
        motor != nullptr && induction
            ? static_cast<const qvx_drive::Motor::MotorInductionDynamics*>(&motor->GetDynamics())
            : nullptr;
    switch (field) {
    case kPeakCurrent:
        if (motor != nullptr && !induction && value - motor->GetMaximumCurrent() > r / 2)
            return Refuse("%s must be less than motor's Rated Current (%0.2f A).", field, motor->GetMaximumCurrent());
        if (inductionDynamics != nullptr && value + r / 2 < inductionDynamics->GetMagnetizingCurrent())
            return Refuse("%s must be greater than the motor's No-Load Current (%0.2f A).", field,
                          inductionDynamics->GetMagnetizingCurrent());
        m_settings->SetPeakCurrentLimit(value);
        // A peak entered below the continuous limit pulls that limit down with it: from 12 and 10,
        // a peak of 8 leaves 8 and 8. This comes after the motor checks, so a refused peak changes
        // neither.
        if (m_settings->GetContinuousCurrentLimit() - value > r / 2) {
            m_settings->SetContinuousCurrentLimit(value);
            std::string label;
            GetFieldLabel(kContinuousCurrent, label);
            SetNotice(label + " was reduced.");
        }
        return true;
    case kContinuousCurrent: {
        // The peak is not raised to make room, so to increase both limits the peak must be entered
        // first.
        if (value - m_settings->GetPeakCurrentLimit() > r / 2) {
            std::string label;
            std::string peak;
            GetFieldLabel(kContinuousCurrent, label);
            GetFieldLabel(kPeakCurrent, peak);
            SetError(label + " must be less than " + peak);
            return false;
        }
        // An induction motor gives the continuous limit a band, widened by half a step at each
        // end. With a no-load current of 4, a rated line current of 9 and a step of 0.1, 3.96 and
        // 9.04 pass, while 3.94 and 9.06 are refused.
        if (inductionDynamics != nullptr) {
            if (value + r / 2 < inductionDynamics->GetMagnetizingCurrent())
                return Refuse("%s must be greater than the motor's No-Load Current (%0.2f A).", field,
                              inductionDynamics->GetMagnetizingCurrent());
            if (value - inductionDynamics->GetRatedLineCurrent() > r / 2)
                return Refuse("%s must be less than the motor's Rated Line Current (%0.2f A).", field,
                              inductionDynamics->GetRatedLineCurrent());
        } else if (motor != nullptr && value - motor->GetContinuousCurrent() > r / 2) {
            return Refuse("%s must be less than the motor's Continuous Current (%0.2f A).", field,
                          motor->GetContinuousCurrent());
        }
        m_settings->SetContinuousCurrentLimit(value);
        return true;
    }
    case kPeakCurrentTime:
        m_settings->SetPeakHoldTime(value);
        return true;
    case kFoldbackTime:
        m_settings->SetTransitionTime(value);
        return true;
    default:
        return false;
    }
}

bool CurrentLimitsEditor::Apply()
{
    return WriteClass(kTransferClass);
}

void CurrentLimitsEditor::Cancel()
{
    RevertTransfers({kTransferClass});
}

int CurrentLimitsEditor::GetTransferId(int)
{
    return kTransferClass;
}

int CurrentLimitsEditor::MapFieldToCode(int field)
{
    return Listed(field) ? kRows[static_cast<std::size_t>(field)].code : 0;
}

double CurrentLimitsEditor::Resolution(int field)
{
    // Starts at 0, so without a transfer manager the slack vanishes and the comparisons become
    // exact.
    double resolution = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (transferManager != nullptr)
        transferManager->GetRange(kTransferClass, MapFieldToCode(field), &resolution, &minimum, &maximum);
    return resolution;
}

qvx_drive::MotorSettings* CurrentLimitsEditor::Motor()
{
    return editedModel != nullptr ? &editedModel->GetPowerStage().GetMotor() : nullptr;
}

bool CurrentLimitsEditor::IsInduction()
{
    qvx_drive::MotorSettings* motor = Motor();
    // The kind alone is not enough: the dynamics object must really be of the induction type,
    // because Open and SetDouble cast it on the strength of this answer.
    return motor != nullptr && motor->GetDynamicsKind() != kPermanentMagnet &&
           dynamic_cast<const qvx_drive::Motor::MotorInductionDynamics*>(&motor->GetDynamics()) != nullptr;
}
