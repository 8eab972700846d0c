/*
 * Turns computed doubles into whole drive values by testing for NaN, rounding and then clamping,
 * so that the final cast only meets values the integer type can hold.
 */
#include "app/model/transfer/ParameterConversion.h"

#include <cmath>
#include <limits>

namespace qvx_drive {

int32_t ToParameterInt(double value, Rounding rounding)
{
    // NaN must be caught first: it fails both limit comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    // With -2.5, rounding gives -3 and truncation gives -2.
    const double whole = rounding == Rounding::kTruncate ? std::trunc(value) : std::round(value);
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(whole);
}

int64_t ToParameterInt64(double value, Rounding rounding)
{
    if (std::isnan(value))
        return 0;
    const double whole = rounding == Rounding::kTruncate ? std::trunc(value) : std::round(value);
    // 2^63 is exactly a double; the largest int64_t is not.
    if (whole >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    // The smallest int64_t is -2^63, which a double holds exactly, so this limit can be converted
    // directly.
    if (whole <= static_cast<double>(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(whole);
}

bool IsUsableFactor(double factor)
{
    return std::isfinite(factor) && factor != 0.0;
}

}  // namespace qvx_drive
