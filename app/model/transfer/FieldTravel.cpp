/*
 * Converts single field values between engineering units and the form the drive holds, and passes
 * them through the parameter server. DriveValueOf divides by the scale, quantises and multiplies
 * by the divisor; FetchField undoes the scaling with scale / divisor. SendField chains the two, so
 * the caller gets back what the server holds after the set, not what was typed. An unusable scale
 * or divisor stops a scaled value before it is used.
 */
#include "app/model/transfer/FieldTravel.h"

#include "app/model/DriveModel.h"
#include "app/model/transfer/ClassTransfer.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/ParameterConversion.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qvx_drive {

namespace {
namespace field_travel {

bool IsScaled(Travel travel)
{
    return travel == Travel::kDouble || travel == Travel::kCount || travel == Travel::kUnsignedCount;
}

bool IsCount(Travel travel)
{
    return travel == Travel::kCount || travel == Travel::kUnsignedCount;
}

}  // namespace field_travel
}  // namespace

double LoopRateOf(DriveModel& model)
{
    return 0.5 * model.GetPowerStage().GetPowerBoard().GetSwitchingFrequency();
}

void ScaledRange(ClassTransfer& transfer, int code, double* resolution, double* minimum, double* maximum)
{
    *resolution = 0.0;
    *minimum = 0.0;
    *maximum = 0.0;
    if (!IsUsableFactor(transfer.GetScale(code)))
        return;
    // The qualified name calls the base version even where a derived transfer overrides GetRange,
    // so such an override can use this function without calling itself.
    transfer.ClassTransfer::GetRange(code, resolution, minimum, maximum);
}

void StoreRange(double resolution, double minimum, double maximum, double* resolutionOut, double* minimumOut,
                double* maximumOut)
{
    if (resolutionOut)
        *resolutionOut = resolution;
    if (minimumOut)
        *minimumOut = minimum;
    if (maximumOut)
        *maximumOut = maximum;
}

double DisplayValue(ClassTransfer& transfer, int code, double edited, double displayFactor)
{
    const FixedPointFormat* format = transfer.GetFormat(code);
    const double scale = transfer.GetScale(code);
    if (!format || !IsUsableFactor(scale))
        return 0.0;
    return format->QuantizeScaled(edited, scale, displayFactor);
}

bool DriveValueOf(ClassTransfer& transfer, int code, Travel travel, double edited, double* value)
{
    if (std::isnan(edited))
        return false;
    if (travel == Travel::kInt) {
        *value = ToParameterInt(edited);
        return true;
    }
    if (travel == Travel::kFloat) {
        // Tested before the cast, because converting a double outside the float range is
        // undefined. The cast also rounds: 0.1 is stored as about 0.100000001.
        if (!std::isfinite(edited) || std::fabs(edited) > std::numeric_limits<float>::max())
            return false;
        *value = static_cast<float>(edited);
        return true;
    }
    const double scale = transfer.GetScale(code);
    const double divisor = transfer.GetScaleDivisor(code);
    if (!IsUsableFactor(scale) || !IsUsableFactor(divisor))
        return false;
    // With scale 0.5, divisor 100 and no format, 5.0 becomes 10 and then 1000; FetchField returns
    // 1000 * 0.5 / 100 = 5.0.
    double v = edited / scale;
    if (const FixedPointFormat* format = transfer.GetFormat(code))
        v = format->Quantize(v);
    v *= divisor;
    // Rounded after the divisor, so the whole number is in the drive's own units. With scale 0.5,
    // divisor 1 and no format, 1.3 gives 2.6, travels as 3 and reads back as 1.5.
    if (field_travel::IsCount(travel))
        v = ToParameterInt(v);
    *value = v;
    return true;
}

bool SendField(ClassTransfer& transfer, IParamTransfer& params, int code, Travel travel, double edited,
               bool perParameter, bool verified, bool* ok, double* stored)
{
    double value = 0.0;
    if (!DriveValueOf(transfer, code, travel, edited, &value)) {
        *ok = false;
        return false;
    }
    switch (travel) {
    case Travel::kDouble:
        params.SetParameterValueDouble(code, value);
        break;
    case Travel::kFloat:
        params.SetParameterValueFloat(code, static_cast<float>(value));
        break;
    // kInt and both count kinds travel as integers; DriveValueOf has already made them whole.
    default:
        params.SetParameterValueInt(code, static_cast<int>(value));
        break;
    }
    // *ok is only ever cleared here, so a caller can start with true and collect failures over
    // several fields. The return value is separate: it tells whether *stored was filled, which can
    // be so even after a failed write.
    if (perParameter && !params.WriteParameterToDrive(code, verified))
        *ok = false;
    return FetchField(transfer, params, code, travel, stored);
}

bool FetchField(ClassTransfer& transfer, IParamTransfer& params, int code, Travel travel, double* stored)
{
    double value = 0.0;
    if (travel == Travel::kDouble) {
        if (!params.GetParameterValueDouble(code, value))
            return false;
    } else if (travel == Travel::kFloat) {
        float f = 0.0F;
        if (!params.GetParameterValueFloat(code, f))
            return false;
        value = f;
    } else {
        int whole = 0;
        if (!params.GetParameterValueInt(code, whole))
            return false;
        // An unsigned count is reinterpreted before widening: -1 from the server becomes
        // 4294967295 instead of a negative value.
        value = travel == Travel::kUnsignedCount ? static_cast<double>(static_cast<uint32_t>(whole)) : whole;
    }
    if (field_travel::IsScaled(travel)) {
        const double scale = transfer.GetScale(code);
        const double divisor = transfer.GetScaleDivisor(code);
        // *stored is assigned only after this check, so a failed fetch leaves the caller's value
        // untouched.
        if (!IsUsableFactor(scale) || !IsUsableFactor(divisor))
            return false;
        value *= scale / divisor;
    }
    *stored = value;
    return true;
}

}  // namespace qvx_drive
