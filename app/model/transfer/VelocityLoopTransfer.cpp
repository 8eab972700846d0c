/*
 * Carries both velocity-loop gain sets between the settings models and the parameter server and
 * works out the scales of their gains. Row tables handle the plain fields, but the feedback filter
 * takes its own path, because the models hold a bandwidth and the server a coefficient that
 * depends on the loop rate. Fields that exist once for both sets travel with set 0 and are then
 * copied to set 1. selectEdited picks the model that supplies loop rate, peak current and feedback
 * data, so it must be set before values are converted.
 */
#include "app/model/transfer/VelocityLoopTransfer.h"

#include "app/model/DriveModel.h"
#include "app/model/Feedback.h"
#include "app/model/VelocityLoopSettings.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/model/transfer/TransferClass.h"

#include <array>
#include <cmath>
#include <numbers>

namespace qvx_drive {

namespace {
namespace velocity_loop_transfer {

constexpr int kTransferClass = 47;
constexpr int kVelocityLoopClass = 0x1F;
constexpr int kFilter = 0x1F0001;
constexpr int kDecayRate = 0x1F0006;
// This code and the quick-stop code lie outside class 0x1F, so a whole-class transfer does not
// cover them and they need calls of their own.
constexpr int kTorqueOverInertia = 0x42000A;
constexpr int kQuickStop = 0x440003;

using Settings = VelocityLoopSettings;
using GainRows = std::array<FieldRow<Settings>, 5>;

// One gain set's feedback direction and gains, in the order they are written.
constexpr GainRows GainSetRows(int polarity, int first)
{
    // The four gains take consecutive codes starting at first; the polarity code is passed
    // separately because it lies outside that run.
    return {
        Row<&Settings::GetFeedbackPolarity, &Settings::SetFeedbackPolarity>(polarity, Travel::kInt),
        Row<&Settings::GetProportionalGain, &Settings::SetProportionalGain>(first, Travel::kDouble),
        Row<&Settings::GetIntegralGain, &Settings::SetIntegralGain>(first + 1, Travel::kDouble),
        Row<&Settings::GetDerivativeGain, &Settings::SetDerivativeGain>(first + 2, Travel::kDouble),
        Row<&Settings::GetAccelerationFeedForward, &Settings::SetAccelerationFeedForward>(first + 3, Travel::kDouble),
    };
}

// Set 0 has gains at 0x1F0002 to 0x1F0005 and set 1 at 0x1F0007 to 0x1F000A. The code between the
// runs, 0x1F0006, is the decay rate.
constexpr std::array<GainRows, 2> kGainSets = {GainSetRows(0x1F000B, 0x1F0002), GainSetRows(0x1F000C, 0x1F0007)};

// Compared and sent through the accessor that reads a rate outside 0 to 1 as 0.
constexpr FieldRow<Settings> kDecayRow =
    Row<&Settings::GetIntegratorDecayRate, &Settings::SetIntegratorDecayRate>(kDecayRate, Travel::kDouble);
// Gain set 0 only, after the decay.
constexpr std::array<FieldRow<Settings>, 2> kOtherClassRows = {
    Row<&Settings::GetTorqueConstantOverInertia, &Settings::SetTorqueConstantOverInertia>(kTorqueOverInertia,
                                                                                          Travel::kDouble),
    Row<&Settings::GetQuickStopDecelerationLimit, &Settings::SetQuickStopDecelerationLimit>(kQuickStop,
                                                                                            Travel::kDouble),
};

// Fixed-point layout of one code: fractionBits of the totalBits lie below the binary point, so the
// step is 2 to the power of minus fractionBits.
struct CodeFormat {
    int code;
    int totalBits;
    int fractionBits;
};

// The filter's 30 fraction bits leave room for the coefficient 1.0, which means filter off. The
// polarity codes have no entry because they travel as integers, so GetFormat returns null for
// them.
constexpr std::array<CodeFormat, 12> kFormats = {{
    {kFilter, 32, 30},
    {0x1F0002, 32, 16},
    {kDecayRate, 32, 16},
    {0x1F0007, 32, 16},
    {kTorqueOverInertia, 32, 16},
    {0x1F0003, 32, 32},
    {0x1F0008, 32, 32},
    {kQuickStop, 32, 32},
    {0x1F0004, 18, 16},
    {0x1F0005, 18, 16},
    {0x1F0009, 18, 16},
    {0x1F000A, 18, 16},
}};

enum class GainKind { kNone, kProportional, kIntegral, kDerivative };

// Acceleration feed-forward (0x1F0005 and 0x1F000A) counts as derivative because it uses the same
// scale. The decay rate is no gain here and ends up with scale 1.
GainKind KindOf(int code)
{
    switch (code) {
    case 0x1F0002:
    case 0x1F0007:
        return GainKind::kProportional;
    case 0x1F0003:
    case 0x1F0008:
        return GainKind::kIntegral;
    case 0x1F0004:
    case 0x1F0005:
    case 0x1F0009:
    case 0x1F000A:
        return GainKind::kDerivative;
    default:
        return GainKind::kNone;
    }
}

// The filter coefficient of a first-order filter at the loop rate; 1 passes
// everything.
double CoefficientFromBandwidth(double bandwidth, double rate)
{
    // A bandwidth of 200 at a rate of 4000 gives 1 - exp(-0.314), about 0.27. A bandwidth of 0
    // gives 0, so the "off" value 1 has to be chosen by the caller.
    return 1.0 - std::exp(-2.0 * std::numbers::pi * bandwidth / rate);
}

// The bandwidth of a coefficient below 1; 0 (filter off) otherwise.
double BandwidthFromCoefficient(double coefficient, double rate)
{
    // At 1 the logarithm below would be infinite, and above 1 it would be NaN.
    if (coefficient >= 1.0)
        return 0.0;
    // Inverse of the formula above: 0.2696 at a rate of 4000 gives back about 200.
    return -std::log(1.0 - coefficient) * rate / (2.0 * std::numbers::pi);
}

// An unassigned slot, seen here as a null source, matches nothing.
bool IsSource(const ControlSource* source, int32_t kind, int32_t index)
{
    return source && source->GetKind() == kind && source->GetIndex() == index;
}

}  // namespace velocity_loop_transfer
}  // namespace

// Keeps plain pointers to the velocity-loop records of both gain sets, so the models must outlive
// this object and keep their gain sets in place.
VelocityLoopTransfer::VelocityLoopTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_)
{
    for (int set = 0; set < 2; ++set) {
        m_drive[set] = &driveModel_->GetControl().GetGainSet(set)->GetVelocityLoop();
        m_edited[set] = &editedModel_->GetControl().GetGainSet(set)->GetVelocityLoop();
    }
}

int VelocityLoopTransfer::GetDependencies(const int** classes)
{
    return GetTransferClassDependencies(velocity_loop_transfer::kTransferClass, classes);
}

// Copies one way, from set 0 to set 1, within the model selectEdited picks. Call it after set 0
// has its final values, or set 1 keeps the earlier ones.
void VelocityLoopTransfer::ShareGainSetFields()
{
    ControlSection& control = GetSelectedModel()->GetControl();
    const velocity_loop_transfer::Settings& set0 = control.GetGainSet(0)->GetVelocityLoop();
    velocity_loop_transfer::Settings& set1 = control.GetGainSet(1)->GetVelocityLoop();
    set1.SetFeedbackFilterBandwidth(set0.GetFeedbackFilterBandwidth());
    set1.SetIntegratorDecayAvailable(set0.GetIntegratorDecayAvailable());
    set1.SetIntegratorDecayRate(set0.GetIntegratorDecayRate());
    set1.SetQuickStopDecelerationLimit(set0.GetQuickStopDecelerationLimit());
}

// Returns false when no coefficient could be formed and nothing was stored. A failed single write
// is reported through ok instead, and the read-back still runs.
bool VelocityLoopTransfer::WriteFilter(bool perParameter, bool verified, bool* ok)
{
    velocity_loop_transfer::Settings& drive = *m_drive[0];
    velocity_loop_transfer::Settings& edited = *m_edited[0];
    // Without the loop rate neither direction of the conversion exists: a
    // coefficient computed from it would switch the filter off.
    const double rate = LoopRateOf(*GetSelectedModel());
    if (!IsUsableFactor(rate))
        return false;
    drive.SetFeedbackFilterEnabled(edited.GetFeedbackFilterEnabled());
    const double coefficient =
        edited.GetFeedbackFilterEnabled()
            ? velocity_loop_transfer::CoefficientFromBandwidth(edited.GetFeedbackFilterBandwidth(), rate)
            : 1.0;
    // A NaN bandwidth, for example, would carry through the exponential; stopping here keeps it
    // out of the parameter server.
    if (!std::isfinite(coefficient))
        return false;
    // Rounds to the format's grid of 2 to the power of minus 30 before storing.
    paramTransfer->SetParameterValueDouble(velocity_loop_transfer::kFilter,
                                           GetFixedPointFormat(true, 32, 30)->Quantize(coefficient));
    if (perParameter && !paramTransfer->WriteParameterToDrive(velocity_loop_transfer::kFilter, verified))
        *ok = false;
    // Both models take the bandwidth that the stored coefficient stands for, so rounding leaves no
    // difference that would trigger another write. With the filter off, 1.0 reads back as
    // bandwidth 0 and disabled in both.
    double readBack = 0.0;
    if (paramTransfer->GetParameterValueDouble(velocity_loop_transfer::kFilter, readBack)) {
        const double bandwidth = velocity_loop_transfer::BandwidthFromCoefficient(readBack, rate);
        drive.SetFeedbackFilterBandwidth(bandwidth);
        edited.SetFeedbackFilterBandwidth(bandwidth);
        drive.SetFeedbackFilterEnabled(readBack < 1.0);
        edited.SetFeedbackFilterEnabled(readBack < 1.0);
    }
    return true;
}

bool VelocityLoopTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // Returns early only if both sets are the same objects in the two models, since then there can
    // be no edits to send.
    if (m_drive[0] == m_edited[0] && m_drive[1] == m_edited[1])
        return true;
    // The loop rate and scales used for the rows and the filter must come from the edited model.
    selectEdited = 1;
    bool ok = true;
    velocity_loop_transfer::Settings& drive0 = *m_drive[0];
    velocity_loop_transfer::Settings& edited0 = *m_edited[0];
    for (const auto& row : velocity_loop_transfer::kGainSets[0])
        WriteRow(*this, *paramTransfer, row, drive0, edited0, perParameter, verified, &ok);
    // Only the bandwidth counts: switching the filter alone sends nothing.
    if (drive0.GetFeedbackFilterBandwidth() != edited0.GetFeedbackFilterBandwidth() &&
        !WriteFilter(perParameter, verified, &ok))
        ok = false;
    // ReadIntoModel sets this flag from what the parameter server offers; without the parameter
    // the decay row is skipped.
    if (drive0.GetIntegratorDecayAvailable())
        WriteRow(*this, *paramTransfer, velocity_loop_transfer::kDecayRow, drive0, edited0, perParameter, verified,
                 &ok);
    for (const auto& row : velocity_loop_transfer::kOtherClassRows)
        WriteRow(*this, *paramTransfer, row, drive0, edited0, perParameter, verified, &ok);
    for (const auto& row : velocity_loop_transfer::kGainSets[1])
        WriteRow(*this, *paramTransfer, row, *m_drive[1], *m_edited[1], perParameter, verified, &ok);
    // Must follow WriteFilter, whose read-back may have changed set 0's bandwidth.
    ShareGainSetFields();

    if (perParameter)
        return ok;
    // Block mode sends class 0x1F at once, then the two codes that belong to other classes. Each
    // answer is stored first, so a failed class write does not keep the later ones from going out.
    const bool blockWritten =
        paramTransfer->WriteParameterToDrive(WholeClassCode(velocity_loop_transfer::kVelocityLoopClass), verified);
    const bool inertiaWritten = paramTransfer->WriteParameterToDrive(velocity_loop_transfer::kTorqueOverInertia, false);
    // The quick-stop limit goes out too; the write's answer does not rest on it.
    paramTransfer->WriteParameterToDrive(velocity_loop_transfer::kQuickStop, false);
    return blockWritten && inertiaWritten;
}

// Fills the model chosen by select. The result is not a success flag: it is true when the drive
// and edited records differ in either set.
bool VelocityLoopTransfer::ReadIntoModel(int select)
{
    selectEdited = select;
    ControlSection& control = GetSelectedModel()->GetControl();
    velocity_loop_transfer::Settings& set0 = control.GetGainSet(0)->GetVelocityLoop();
    velocity_loop_transfer::Settings& set1 = control.GetGainSet(1)->GetVelocityLoop();
    for (const auto& row : velocity_loop_transfer::kGainSets[0])
        ReadRow(*this, *paramTransfer, row, set0);
    const double rate = LoopRateOf(*GetSelectedModel());
    double coefficient = 0.0;
    // Without a usable loop rate or a stored coefficient, the filter fields keep their previous
    // values.
    if (IsUsableFactor(rate) && paramTransfer->GetParameterValueDouble(velocity_loop_transfer::kFilter, coefficient)) {
        set0.SetFeedbackFilterBandwidth(velocity_loop_transfer::BandwidthFromCoefficient(coefficient, rate));
        set0.SetFeedbackFilterEnabled(coefficient < 1.0);
    }
    // Availability is settled before the rate is read, so a missing parameter leaves the stored
    // rate untouched.
    set0.SetIntegratorDecayAvailable(paramTransfer->IsAvailable(velocity_loop_transfer::kDecayRate));
    if (set0.GetIntegratorDecayAvailable())
        ReadRow(*this, *paramTransfer, velocity_loop_transfer::kDecayRow, set0);
    for (const auto& row : velocity_loop_transfer::kOtherClassRows)
        ReadRow(*this, *paramTransfer, row, set0);
    for (const auto& row : velocity_loop_transfer::kGainSets[1])
        ReadRow(*this, *paramTransfer, row, set1);
    // Set 1 gets its shared fields only after set 0 has been read; the comparison below then sees
    // both sets complete.
    ShareGainSetFields();
    return !m_drive[0]->Equals(*m_edited[0]) || !m_drive[1]->Equals(*m_edited[1]);
}

// Reads the class block first and gives up if that fails; the quick-stop limit needs its own read.
bool VelocityLoopTransfer::ReadFromDrive(bool verified)
{
    if (!paramTransfer->ReadParameterFromDrive(WholeClassCode(velocity_loop_transfer::kVelocityLoopClass), verified))
        return false;
    return paramTransfer->ReadParameterFromDrive(velocity_loop_transfer::kQuickStop, false);
}

// Restores both sets of the edited model from the drive model, with no parameter traffic.
void VelocityLoopTransfer::RevertEdits()
{
    for (int set = 0; set < 2; ++set)
        m_edited[set]->CopyFrom(*m_drive[set]);
}

void VelocityLoopTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    selectEdited = 1;
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ScaledRange(*this, code, &r, &lo, &hi);
    // The span from 0x1F0002 to 0x1F000A covers the gains of both sets and the decay rate, which
    // may not go below 0. The filter and polarity codes lie outside it.
    if ((code >= 0x1F0002 && code <= 0x1F000A) || code == velocity_loop_transfer::kTorqueOverInertia)
        lo = 0.0;
    else if (code == velocity_loop_transfer::kQuickStop)
        lo = r;
    // For the quick-stop limit the minimum passed on is one resolution step, so a deceleration of
    // 0 is out of range.
    StoreRange(r, lo, hi, resolution, minimum, maximum);
}

double VelocityLoopTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    // Turns away codes without a fixed-point format, the polarity codes among them.
    if (!GetFormat(code))
        return 0.0;
    // The bandwidth is returned as held, without displayFactor, because GetScale gives 0 for this
    // code and cannot convert it.
    if (code == velocity_loop_transfer::kFilter)
        return m_edited[0]->GetFeedbackFilterBandwidth();
    const velocity_loop_transfer::Settings& set0 = *m_edited[0];
    const velocity_loop_transfer::Settings& set1 = *m_edited[1];
    double value = 0.0;
    switch (code) {
    case 0x1F0002:
        value = set0.GetProportionalGain();
        break;
    case 0x1F0003:
        value = set0.GetIntegralGain();
        break;
    case 0x1F0004:
        value = set0.GetDerivativeGain();
        break;
    case 0x1F0005:
        value = set0.GetAccelerationFeedForward();
        break;
    case velocity_loop_transfer::kDecayRate:
        value = set0.GetIntegratorDecayRate();
        break;
    case velocity_loop_transfer::kTorqueOverInertia:
        value = set0.GetTorqueConstantOverInertia();
        break;
    case velocity_loop_transfer::kQuickStop:
        value = set0.GetQuickStopDecelerationLimit();
        break;
    case 0x1F0007:
        value = set1.GetProportionalGain();
        break;
    case 0x1F0008:
        value = set1.GetIntegralGain();
        break;
    case 0x1F0009:
        value = set1.GetDerivativeGain();
        break;
    case 0x1F000A:
        value = set1.GetAccelerationFeedForward();
        break;
    default:
        return 0.0;
    }
    return DisplayValue(*this, code, value, displayFactor);
}

// Position counts per velocity count, used when both feedback slots read motor feedback 0. With
// 8000 position and 2000 velocity counts per unit it is 4, which cuts the gain scales to a
// quarter. Other sources, no feedback or zero velocity counts give the neutral 1.
double VelocityLoopTransfer::FeedbackRatio()
{
    DriveModel& model = *GetSelectedModel();
    const DriveConfigurationSettings& configuration = model.GetControl().GetDriveConfiguration();
    const Feedback* feedback = model.GetPowerStage().GetMotorFeedback();
    if (!feedback ||
        !velocity_loop_transfer::IsSource(configuration.GetSource(kSlotPositionFeedback), kSourceMotorFeedback, 0) ||
        !velocity_loop_transfer::IsSource(configuration.GetSource(kSlotVelocityFeedback), kSourceMotorFeedback, 0))
        return 1.0;
    const double velocityCounts = feedback->GetVelocityCountsPerUnit();
    if (velocityCounts == 0.0)
        return 1.0;
    return feedback->GetPositionCountsPerUnit() / velocityCounts;
}

// Divisor for the torque-over-inertia scale, chosen by motor type bit and velocity source. The
// alternate branch serves Hall sensors and drives without motor feedback.
double VelocityLoopTransfer::InertiaConstant()
{
    DriveModel& model = *GetSelectedModel();
    const Feedback* feedback = model.GetPowerStage().GetMotorFeedback();
    const bool alternate =
        velocity_loop_transfer::IsSource(model.GetControl().GetDriveConfiguration().GetSource(kSlotVelocityFeedback),
                                         kSourceHallSensors, 0) ||
        !feedback;
    // The 0 stands only for missing feedback, and alternate is then true, so the branches that use
    // lines are not reached with it.
    const double lines = feedback ? feedback->GetLinesPerUnit() : 0.0;
    double c = 0.0;
    if (model.GetControl().GetCurrentLoop().HasMotorTypeBit3()) {
        c = alternate ? 6.0 : lines;
    } else if (alternate) {
        const MotorSettings& motor = model.GetPowerStage().GetMotor();
        // A magnet motor whose GetPoles gives 4 yields 160; other motor kinds use a factor of 1
        // and yield 40.
        c = 40.0 * (motor.GetDynamicsKind() == Motor::kDynamicsMagnet ? motor.GetDynamics().GetPoles() : 1.0);
    } else {
        c = lines * 13.333333333333334;
    }
    // Zero lines would otherwise make GetScale divide by zero.
    return c == 0.0 ? 6.0 : c;
}

// With a peak of 20, a ratio of 1 and a rate of 4000, the proportional scale is 40 / 4000 = 0.01,
// the integral scale 40, and the derivative scale 40 / 16,000,000 = 0.0000025.
double VelocityLoopTransfer::GetScale(int code)
{
    DriveModel& model = *GetSelectedModel();
    const double rate = LoopRateOf(model);
    const double peak = model.GetPowerStage().GetPowerBoard().GetRatedPeakCurrent();
    switch (velocity_loop_transfer::KindOf(code)) {
    case velocity_loop_transfer::GainKind::kProportional:
        return 2.0 * peak / (FeedbackRatio() * rate);
    case velocity_loop_transfer::GainKind::kIntegral:
        return 2.0 * peak / FeedbackRatio();
    case velocity_loop_transfer::GainKind::kDerivative:
        return 2.0 * peak / (FeedbackRatio() * rate * rate);
    default:
        break;
    }
    switch (code) {
    case velocity_loop_transfer::kFilter:
        return 0.0;  // converted on its own road
    case velocity_loop_transfer::kTorqueOverInertia:
        // With a constant of 6, a peak of 20 and a rate of 4000 this is 16,000,000 / 240, about
        // 66,667.
        return rate * rate / (2.0 * InertiaConstant() * peak);
    case velocity_loop_transfer::kQuickStop:
        // The rate is squared because a deceleration is per sample twice over, unlike a velocity.
        return model.GetSourceScale(kSlotVelocityFeedback, 2) * rate * rate;
    default:
        return 1.0;
    }
}

// Takes the squared rate back out of the quick-stop scale, leaving the source scale. At a rate of
// 4000 the divisor is 16,000,000; codes other than quick stop need none and get 1.
double VelocityLoopTransfer::GetScaleDivisor(int code)
{
    if (code != velocity_loop_transfer::kQuickStop)
        return 1.0;
    const double rate = LoopRateOf(*GetSelectedModel());
    return rate * rate;
}

const FixedPointFormat* VelocityLoopTransfer::GetFormat(int code)
{
    for (const velocity_loop_transfer::CodeFormat& f : velocity_loop_transfer::kFormats) {
        if (f.code == code)
            return GetFixedPointFormat(true, f.totalBits, f.fractionBits);
    }
    // Callers must expect null here; GetValue uses it to reject a code.
    return nullptr;
}

}  // namespace qvx_drive
