/*
 * Moves single values between model fields and drive parameters when the scale belongs to a
 * selection word and not to the parameter's own code. Setting and getting both work out the word's
 * factor first and then pick the parameter call from the travel kind. The remaining helpers read
 * gains, calibration fields and format divisors, with neutral results where something is absent.
 */
#include "app/model/transfer/SelectionTravel.h"

#include "app/model/DriveModel.h"
#include "app/model/LinearDeadbandCalibration.h"
#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"
#include "app/units/FixedPointFormat.h"
#include "app/units/Quantity.h"

namespace qvx_drive {

namespace {
namespace selection_travel {

// Other travel kinds keep a factor of 1, so their numbers pass through unscaled.
bool IsScaled(Travel travel)
{
    return travel == Travel::kDouble || travel == Travel::kCount || travel == Travel::kUnsignedCount;
}

// The factor between the number the drive holds and the model value; false
// when the word's scale or divisor cannot carry a value.
bool EffectiveScaleOf(ClassTransfer& transfer, int word, Travel travel, double* factor)
{
    *factor = 1.0;
    if (!IsScaled(travel))
        return true;
    const double scale = transfer.GetScale(word);
    const double divisor = transfer.GetScaleDivisor(word);
    // Both are checked before the division below.
    if (!IsUsableFactor(scale) || !IsUsableFactor(divisor))
        return false;
    *factor = scale / divisor;
    return true;
}

}  // namespace selection_travel
}  // namespace

double CommandBaseGain(DriveModel& model, int configuration)
{
    // The cast gives null for a missing calibration as well as for one of another kind, so one
    // test covers both.
    const auto* linear = dynamic_cast<const LinearCalibration*>(model.GetCommandCalibration(configuration));
    if (linear == nullptr || linear->GetUnit(1) == nullptr)
        return 0.0;
    return Quantity(linear->GetGain(), *linear->GetUnit(1)).GetBaseValue();
}

double CalibrationField(const Calibration* calibration, int field)
{
    const auto* linear = dynamic_cast<const LinearCalibration*>(calibration);
    if (linear == nullptr)
        return 0.0;
    switch (field) {
    case 0: {
        const auto* deadband = dynamic_cast<const LinearDeadbandCalibration*>(linear);
        return deadband ? deadband->GetDeadband() : 0.0;
    }
    case 1:
        return linear->GetOffset();
    case 2:
        return linear->GetGain();
    default:
        return 0.0;
    }
}

// A resolution of 0.001 gives 1000; a resolution of zero gives 1 and avoids a division by zero.
double FormatDivisor(const FixedPointFormat* format)
{
    return format != nullptr && format->resolution != 0.0 ? 1.0 / format->resolution : 1.0;
}

bool SetSelected(ClassTransfer& transfer, IParamTransfer& params, int word, int code, Travel travel, double value,
                 double* stored)
{
    double number = 0.0;
    double factor = 1.0;
    // Factor and number are both settled before any parameter is touched, so a refusal leaves the
    // drive's value alone.
    if (!selection_travel::EffectiveScaleOf(transfer, word, travel, &factor) ||
        !DriveValueOf(transfer, word, travel, value, &number))
        return false;
    bool ok = false;
    switch (travel) {
    case Travel::kDouble:
        ok = params.SetParameterValueDouble(code, number);
        break;
    case Travel::kFloat:
        ok = params.SetParameterValueFloat(code, static_cast<float>(number));
        break;
    default:
        ok = params.SetParameterValueInt(code, static_cast<int>(number));
        break;
    }
    *stored = number * factor;
    return ok;
}

// On failure *stored keeps its previous content.
bool GetSelected(ClassTransfer& transfer, IParamTransfer& params, int word, int code, Travel travel, double* stored)
{
    double factor = 1.0;
    if (!selection_travel::EffectiveScaleOf(transfer, word, travel, &factor))
        return false;
    double number = 0.0;
    if (travel == Travel::kDouble) {
        if (!params.GetParameterValueDouble(code, number))
            return false;
    } else if (travel == Travel::kFloat) {
        float f = 0.0F;
        if (!params.GetParameterValueFloat(code, f))
            return false;
        number = f;
    } else {
        int whole = 0;
        if (!params.GetParameterValueInt(code, whole))
            return false;
        // The parameter arrives as a signed int, so an unsigned count is reinterpreted first: -1
        // becomes 4294967295.
        number = travel == Travel::kUnsignedCount ? static_cast<double>(static_cast<uint32_t>(whole)) : whole;
    }
    *stored = number * factor;
    return true;
}

}  // namespace qvx_drive
