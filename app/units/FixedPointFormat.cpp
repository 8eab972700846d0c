#include "app/units/FixedPointFormat.h"

#include <algorithm>
#include <cmath>

namespace {

bool HasRange(int totalBits, int fractionBits)
{
    return totalBits - fractionBits <= 63 && fractionBits <= 63;
}

double ResolutionOf(int totalBits, int fractionBits)
{
    return HasRange(totalBits, fractionBits) ? std::ldexp(1.0, -fractionBits) : 0.0;
}

double MaximumOf(bool isSigned, int totalBits, int fractionBits)
{
    if (!HasRange(totalBits, fractionBits))
        return 0.0;
    const int integerBits = totalBits - (isSigned ? 1 : 0) - fractionBits;
    return std::ldexp(1.0, integerBits) - ResolutionOf(totalBits, fractionBits);
}

double MinimumOf(bool isSigned, int totalBits, int fractionBits)
{
    if (!HasRange(totalBits, fractionBits) || !isSigned)
        return 0.0;
    return -ResolutionOf(totalBits, fractionBits) - MaximumOf(isSigned, totalBits, fractionBits);
}

// Below this a display value's decimal step is searched; it keeps every tried
// power of ten and every interval end within the range of 64-bit integers.
constexpr double kDecimalSearchLimit = 1e18;

double RoundHalfUp(double x)
{
    return std::floor(x + 0.5);
}

}  // namespace

FixedPointFormat::FixedPointFormat(bool isSigned_, int totalBits_, int fractionBits_)
    : isSigned(isSigned_),
      totalBits(totalBits_),
      fractionBits(fractionBits_),
      resolution(ResolutionOf(totalBits_, fractionBits_)),
      maximum(MaximumOf(isSigned_, totalBits_, fractionBits_)),
      minimum(MinimumOf(isSigned_, totalBits_, fractionBits_))
{
}

double FixedPointFormat::Quantize(double value) const
{
    if (std::isnan(value))
        value = 0;
    const double h = resolution / 2;
    if (value >= maximum - h)
        return maximum;
    if (value <= minimum + h)
        return minimum;
    // Strictly inside the range, so the resolution is not 0. trunc in double
    // is the 64-bit integer part wherever that exists and stays exact beyond.
    const double s = value >= 0 ? 0.5 : -0.5;
    return std::trunc(value / resolution + s) * resolution;
}

double FixedPointFormat::QuantizeScaled(double value, double scale, double factor) const
{
    double a = std::fabs(value / scale);
    if (std::isnan(a) || !std::isfinite(scale) || !std::isfinite(factor))
        return 0;
    a = std::min(a, maximum);
    a = std::max(a, minimum);

    const double sign = factor * value < 0 ? -1.0 : 1.0;
    const double step = std::fabs(factor) * resolution * std::fabs(scale);
    if (step == 0)
        return 0;
    const double q = std::trunc(a / resolution + 0.5);
    const double low = (q - 0.5) * step;
    const double high = (q + 0.5) * step;
    if (low * high <= 0)
        return 0;  // the step that holds zero

    const double shown = std::fabs(factor) * std::fabs(scale) * a;
    if (!(high < kDecimalSearchLimit))
        return sign * shown;

    if (std::trunc(low) != std::trunc(high)) {
        // One step spans whole units: find the power of ten at which the two
        // ends of the step first differ.
        double p = 1;
        while (std::trunc(low / p) != 0)
            p *= 10;
        while (std::trunc(low / p) == std::trunc(high / p))
            p /= 10;
        return sign * RoundHalfUp(shown / p) * p;
    }
    // One step is a fraction of a unit: find the number of decimals at which
    // the two ends first differ.
    double p = 1;
    while (std::trunc(p * low) == std::trunc(p * high)) {
        if (p >= kDecimalSearchLimit)
            return sign * shown;
        p *= 10;
    }
    return sign * RoundHalfUp(shown * p) / p;
}

bool FixedPointFormat::Matches(bool isSigned_, int totalBits_, int fractionBits_) const
{
    return isSigned == isSigned_ && totalBits == totalBits_ && fractionBits == fractionBits_;
}
