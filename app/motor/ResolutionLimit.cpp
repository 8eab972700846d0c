#include "app/motor/ResolutionLimit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "app/framework/editing/EditingServices.h"
#include "app/model/Calibration.h"
#include "app/model/DriveModel.h"
#include "app/model/SourceSlotInfo.h"
#include "app/model/VelocityIndicationSettings.h"
#include "app/model/transfer/TransferManager.h"
#include "app/model/transfer/VelocityIndicationTransfer.h"
#include "app/motor/MotorDataObject.h"
#include "app/motor/MotorFeedbackObject.h"
#include "app/motor/ServerCalls.h"

namespace qvx_motor {

namespace {

// Output_Switching_Frequency, in kHz; the loops run at half of it.
constexpr LONG kSwitchingFrequency = 0x190023;
constexpr double kLoopRatePerKilohertz = 500.0;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct SpeedUnit {
    const char* text;
    // Revolutions (rotary) or millimetres (linear) a second per unit; 0 for
    // a speed in counts.
    double perSecond;
};

constexpr SpeedUnit kRotarySpeeds[] = {
    {"cnt/s", 0.0},
    {"rpm", 1.0 / 60.0},
    {"rps", 1.0},
    {"rad/s", 0.5 / std::numbers::pi},
};

constexpr SpeedUnit kLinearSpeeds[] = {
    {"m/s", 1000.0}, {"cm/s", 10.0}, {"mm/s", 1.0}, {"ft/s", 304.8}, {"in/s", 25.4}, {"cnt/s", 0.0},
};

constexpr double kMillimetresPerInch = 25.4;
// The velocity limits' transfer class.
constexpr int kVelocityLimitsTransfer = 46;
constexpr double kMillimetresPerMetre = 1000.0;

// The motor's maximum speed in revolutions, or pole-pitch length units, a
// second; 0 when it is not known or given in counts.
double MaximumSpeedPerSecond(CMotorDataObject& motor)
{
    const double speed = motor.MaximumSpeed;
    if (!(speed > 0.0) || !std::isfinite(speed))
        return 0.0;
    if (!motor.IsLinear()) {
        for (const SpeedUnit& unit : kRotarySpeeds)
            if (motor.VelocityUnits == unit.text)
                return speed * unit.perSecond;
        return 0.0;
    }
    for (const SpeedUnit& unit : kLinearSpeeds) {
        if (motor.VelocityUnits != unit.text)
            continue;
        const double millimetres = speed * unit.perSecond;
        // A linear encoder's resolution is a millimetre's or an inch's, as
        // the pole pitch is.
        return motor.PolePitchUnits.find("mm") != std::string::npos ? millimetres : millimetres / kMillimetresPerInch;
    }
    return 0.0;
}

// The largest of the drive's six velocity limits (over-speed, the two
// limits, zero speed, at speed, following error) in revolutions, or
// pole-pitch length units, a second; 0 when none is known. The model keeps
// them in base units (rad/s, m/s): their meaning stays at a new
// resolution, their counts do not, so a limit the user set above the
// motor's maximum speed must fit as well.
double LargestVelocityLimitPerSecond(CMotorDataObject& motor)
{
    IEditingServices* services = GetEditingServices();
    qvx_drive::TransferManager* transfers = services != nullptr ? services->GetTransferManager() : nullptr;
    if (transfers == nullptr)
        return 0.0;
    transfers->EnsureTransfer(kVelocityLimitsTransfer);
    // The limits as the server holds them now.
    transfers->ReadTransfer(kVelocityLimitsTransfer, 0);
    qvx_drive::DriveModel* model = transfers->GetDriveModel();
    // Without the velocity feedback's calibration the model holds no base
    // units to go by.
    const qvx_drive::Calibration* velocity =
        model != nullptr ? model->FindSourceCalibration(qvx_drive::kSlotVelocityFeedback, 2) : nullptr;
    if (velocity == nullptr || velocity->GetUnit(1) == nullptr)
        return 0.0;
    const qvx_drive::VelocityIndicationSettings& limits = model->GetMonitoring().GetVelocityIndication();
    double largest = 0.0;
    for (const double limit : {limits.GetMotorOverSpeedLimit(), limits.GetNegativeVelocityLimit(),
                               limits.GetPositiveVelocityLimit(), limits.GetZeroSpeedLimit(), limits.GetAtSpeedLimit(),
                               limits.GetVelocityFollowingErrorLimit()}) {
        if (std::isfinite(limit))
            largest = std::max(largest, std::fabs(limit));
    }
    if (!motor.IsLinear())
        return largest / (2.0 * std::numbers::pi);
    const double millimetres = largest * kMillimetresPerMetre;
    return motor.PolePitchUnits.find("mm") != std::string::npos ? millimetres : millimetres / kMillimetresPerInch;
}

}  // namespace

double LargestResolutionForMaximumSpeed(CMotorFeedbackObject& feedback)
{
    CMotorDataObject* motor = feedback.GetMotor();
    if (motor == nullptr)
        return kInfinity;
    const double perSecond = std::max(MaximumSpeedPerSecond(*motor), LargestVelocityLimitPerSecond(*motor));
    if (perSecond <= 0.0)
        return kInfinity;
    const double largestRate =
        qvx_drive::VelocityIndicationTransfer::LargestCountRate(kLoopRatePerKilohertz * GetDouble(kSwitchingFrequency));
    if (largestRate <= 0.0)
        return kInfinity;
    const double resolution = feedback.ResolutionForVelocityCounts(largestRate / perSecond);
    if (std::isnan(resolution))
        return kInfinity;
    return std::floor(resolution);
}

bool ResolutionFitsMaximumSpeed(CMotorFeedbackObject& feedback, double& largest)
{
    largest = LargestResolutionForMaximumSpeed(feedback);
    return !(feedback.ResolutionFieldValue() > largest);
}

std::string ResolutionTooLargeMessage(double maximum)
{
    char text[96];
    std::snprintf(text, sizeof text, "Resolution Cannot Exceed %.0f!", maximum);
    return text;
}

}  // namespace qvx_motor
