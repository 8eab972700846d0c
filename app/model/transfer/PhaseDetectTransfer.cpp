/*
 * Keeps the phase-detection limits and control word in step between the parameter server and the
 * records of the two models. WriteToDrive sends the edited fields that differ and copies the
 * server's values back into both records, ReadIntoModel fills the selected model's record, and
 * RevertEdits overwrites the edits with the drive's record. GetScale uses the power board of the
 * model chosen by selectEdited, so that must be set before scaling. Without usable ratings,
 * current and time are neither sent nor stored.
 */
#include "app/model/transfer/PhaseDetectTransfer.h"

#include "app/model/CurrentIndicationSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/MonitoringSection.h"
#include "app/model/PhaseDetectSettings.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"

#include <algorithm>
#include <numbers>

namespace qvx_drive {

namespace {
namespace phase_detect_transfer {

constexpr int kDependencies[] = {33};
constexpr int kPhaseDetectClass = 0x42;
constexpr int kMaximumCurrent = 0x420001;
constexpr int kMaximumTime = 0x420002;
constexpr int kMaximumMotion = 0x420004;
constexpr int kControl = 0x30029;
// Angle per count: 16384 counts are pi/2 and 32768 are pi.
constexpr double kMotionScale = std::numbers::pi / 32768.0;
// About 2.98 rad, the highest motion limit GetRange offers when the record does not allow angles
// above pi.
constexpr double kOfferedMotion = 0.95 * std::numbers::pi;

}  // namespace phase_detect_transfer
}  // namespace

// The two record pointers refer to objects inside the models, so both models must outlive this
// transfer.
PhaseDetectTransfer::PhaseDetectTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                         DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetMotion().GetPhaseDetect()),
      m_edited(&editedModel_->GetMotion().GetPhaseDetect())
{
}

int PhaseDetectTransfer::GetDependencies(const int** classes)
{
    // A caller that only needs the number of dependencies can pass null.
    if (classes)
        *classes = phase_detect_transfer::kDependencies;
    return static_cast<int>(std::size(phase_detect_transfer::kDependencies));
}

double PhaseDetectTransfer::GetScale(int code)
{
    const PowerBoard& board = GetSelectedModel()->GetPowerStage().GetPowerBoard();
    switch (code) {
    case phase_detect_transfer::kMaximumCurrent:
        // Twice the rated peak current, so a rating of 10 gives a scale of 20. It is 0 while the
        // rating is 0, which callers must test with IsUsableFactor before dividing.
        return 2.0 * board.GetRatedPeakCurrent();
    case phase_detect_transfer::kMaximumMotion:
        return phase_detect_transfer::kMotionScale;
    case phase_detect_transfer::kMaximumTime:
        // Infinite until the power board has been read.
        return 1.0 / board.GetSwitchingFrequency();
    default:
        return 1.0;
    }
}

double PhaseDetectTransfer::GetScaleDivisor(int code)
{
    // For the current the divisor equals the scale, so multiplying a quantized ratio by it gives a
    // current again. The integer limits are sent as counts and need no such step.
    return code == phase_detect_transfer::kMaximumCurrent ? GetScale(code) : 1.0;
}

const FixedPointFormat* PhaseDetectTransfer::GetFormat(int code)
{
    switch (code) {
    case phase_detect_transfer::kMaximumCurrent:
        return GetFixedPointFormat(true, 32, 16);
    case phase_detect_transfer::kMaximumMotion:
        return GetFixedPointFormat(false, 16, 0);
    case phase_detect_transfer::kMaximumTime:
        return GetFixedPointFormat(false, 32, 0);
    default:
        return nullptr;
    }
}

bool PhaseDetectTransfer::WriteScaledInt(int code, double (PhaseDetectSettings::*get)() const,
                                         void (PhaseDetectSettings::*set)(double), bool immediate, bool verified)
{
    // Tested before the division below, since a scale of 0 or infinity would give a meaningless
    // count.
    const double scale = GetScale(code);
    if (!IsUsableFactor(scale))
        return false;
    // Only codes that have a format may be passed, as the result of GetFormat is used unchecked. A
    // motion limit of pi/2 divided by pi/32768 gives 16384 counts.
    const double counts = GetFormat(code)->Quantize((m_edited->*get)() / scale);
    paramTransfer->SetParameterValueInt(code, ToParameterInt(counts));
    bool ok = true;
    if (immediate)
        ok = paramTransfer->WriteParameterToDrive(code, verified);
    int value = 0;
    // Both records take the value the server now holds, including its rounding. They then agree,
    // and the next WriteToDrive does not see the field as changed.
    if (paramTransfer->GetParameterValueInt(code, value)) {
        (m_drive->*set)(value * scale);
        (m_edited->*set)(value * scale);
    }
    return ok;
}

bool PhaseDetectTransfer::WriteToDrive(bool immediate, bool verified)
{
    // Equal records end the call here, so without a change nothing is sent, not even the block.
    if (m_drive->Equals(*m_edited))
        return true;
    bool ok = true;
    // The values sent are the edited ones, so their scales must come from the edited model's power
    // board.
    selectEdited = 1;

    if (m_drive->GetMaximumCurrent() != m_edited->GetMaximumCurrent()) {
        const double scale = GetScale(phase_detect_transfer::kMaximumCurrent);
        if (IsUsableFactor(scale)) {
            // The current is sent as a double, not a count, but is first rounded to what the
            // format can represent. With a rated peak of 10 the scale is 20: an edited 5 becomes
            // 0.25, is quantized, and is multiplied by 20 to give about 5.
            const double value =
                GetFormat(phase_detect_transfer::kMaximumCurrent)->Quantize(m_edited->GetMaximumCurrent() / scale) *
                GetScaleDivisor(phase_detect_transfer::kMaximumCurrent);
            paramTransfer->SetParameterValueDouble(phase_detect_transfer::kMaximumCurrent, value);
            if (immediate)
                ok = paramTransfer->WriteParameterToDrive(phase_detect_transfer::kMaximumCurrent, verified);
            double readBack = 0.0;
            if (paramTransfer->GetParameterValueDouble(phase_detect_transfer::kMaximumCurrent, readBack)) {
                m_drive->SetMaximumCurrent(readBack);
                m_edited->SetMaximumCurrent(readBack);
            }
        } else {
            ok = false;
        }
    }
    // The call stands before "&& ok" so that it runs even when an earlier field failed; the other
    // order would skip it.
    if (m_drive->GetMaximumMotion() != m_edited->GetMaximumMotion())
        ok = WriteScaledInt(phase_detect_transfer::kMaximumMotion, &PhaseDetectSettings::GetMaximumMotion,
                            &PhaseDetectSettings::SetMaximumMotion, immediate, verified) &&
             ok;
    if (m_drive->GetMaximumTime() != m_edited->GetMaximumTime())
        ok = WriteScaledInt(phase_detect_transfer::kMaximumTime, &PhaseDetectSettings::GetMaximumTime,
                            &PhaseDetectSettings::SetMaximumTime, immediate, verified) &&
             ok;
    // The control word is a plain integer without scale or format, so it is set directly instead
    // of through WriteScaledInt.
    if (m_drive->GetControl() != m_edited->GetControl()) {
        paramTransfer->SetParameterValueInt(phase_detect_transfer::kControl, m_edited->GetControl());
        if (immediate)
            ok = paramTransfer->WriteParameterToDrive(phase_detect_transfer::kControl, verified) && ok;
        int value = 0;
        if (paramTransfer->GetParameterValueInt(phase_detect_transfer::kControl, value)) {
            m_drive->SetControl(value);
            m_edited->SetControl(value);
        }
    }

    // In immediate mode each changed field has already been written on its own.
    if (immediate)
        return ok;
    // Otherwise the changes have only been set on the server so far and go out here. The control
    // word's code lies outside the phase-detection class, so it needs a write of its own; both are
    // tried before the results are combined.
    const bool blockWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(phase_detect_transfer::kPhaseDetectClass), verified);
    const bool controlWritten = paramTransfer->WriteParameterToDrive(phase_detect_transfer::kControl, verified);
    return blockWritten && controlWritten;
}

bool PhaseDetectTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    PhaseDetectSettings& record = GetSelectedModel()->GetMotion().GetPhaseDetect();
    double current = 0.0;
    // The model holds the drive's value; like any scaled value it is not
    // taken before the scale exists.
    if (IsUsableFactor(GetScale(phase_detect_transfer::kMaximumCurrent)) &&
        paramTransfer->GetParameterValueDouble(phase_detect_transfer::kMaximumCurrent, current))
        record.SetMaximumCurrent(current);
    int value = 0;
    // The motion scale is a constant, so it needs no check against the board's ratings. As with
    // the other fields, a failed read leaves the record's value alone.
    if (paramTransfer->GetParameterValueInt(phase_detect_transfer::kMaximumMotion, value))
        record.SetMaximumMotion(value * phase_detect_transfer::kMotionScale);
    const double timeScale = GetScale(phase_detect_transfer::kMaximumTime);
    if (IsUsableFactor(timeScale) && paramTransfer->GetParameterValueInt(phase_detect_transfer::kMaximumTime, value))
        record.SetMaximumTime(value * timeScale);
    if (paramTransfer->GetParameterValueInt(phase_detect_transfer::kControl, value))
        record.SetControl(value);
    return !m_drive->Equals(*m_edited);
}

bool PhaseDetectTransfer::ReadFromDrive(bool verified)
{
    // Two reads are needed because the control word is not part of the class block; the second
    // runs even if the first fails.
    const bool blockRead =
        paramTransfer->ReadParameterFromDrive(WholeClassCode(phase_detect_transfer::kPhaseDetectClass), verified);
    const bool controlRead = paramTransfer->ReadParameterFromDrive(phase_detect_transfer::kControl, verified);
    return blockRead && controlRead;
}

void PhaseDetectTransfer::RevertEdits()
{
    // Discards the edits in the model only; no parameter is set or written.
    m_edited->CopyFrom(*m_drive);
}

void PhaseDetectTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    // The base range goes into locals so that it can be narrowed per code before it is stored;
    // each output pointer may be null.
    ClassTransfer::GetRange(code, &r, &lo, &hi);
    switch (code) {
    case phase_detect_transfer::kMaximumCurrent:
        lo = 0.0;
        // Never above the drive's peak current limit, nor its rated
        // continuous current.
        hi = std::min({hi, driveModel->GetMonitoring().GetCurrentIndication().GetPeakCurrentLimit(),
                       driveModel->GetPowerStage().GetPowerBoard().GetRatedContinuousCurrent()});
        break;
    // The shortest time offered is one resolution step, so 0 cannot be chosen.
    case phase_detect_transfer::kMaximumTime:
        lo = r;
        break;
    case phase_detect_transfer::kMaximumMotion:
        lo = 0.0;
        // When the record allows angles above pi, the maximum from the base range stays in force.
        if (!GetSelectedModel()->GetMotion().GetPhaseDetect().IsAngleLimitAbovePi())
            hi = phase_detect_transfer::kOfferedMotion;
        break;
    default:
        break;
    }
    if (resolution)
        *resolution = r;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

double PhaseDetectTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    double value = 0.0;
    switch (code) {
    case phase_detect_transfer::kMaximumCurrent:
        value = m_edited->GetMaximumCurrent();
        break;
    case phase_detect_transfer::kMaximumMotion:
        value = m_edited->GetMaximumMotion();
        break;
    case phase_detect_transfer::kMaximumTime:
        value = m_edited->GetMaximumTime();
        break;
    // Codes without a limit value, the control word among them, leave here, so GetFormat below is
    // not null.
    default:
        return 0.0;
    }
    const double scale = GetScale(code);
    // Until the board's ratings are known, current and time show as 0 instead of being divided by
    // an unusable scale.
    if (!IsUsableFactor(scale))
        return 0.0;
    return GetFormat(code)->QuantizeScaled(value, scale, displayFactor);
}

}  // namespace qvx_drive
