#pragma once

#include <cstdint>

namespace qvx_drive {

// How a computed value becomes a whole drive value.
enum class Rounding { kHalfAwayFromZero, kTruncate };

// The one checked conversion from a computed double to a 32-bit integer
// parameter value: rounded half away from zero (or truncated toward zero),
// NaN gives 0 and anything beyond the 32-bit range saturates. A plain C++
// conversion of those values is undefined.
int32_t ToParameterInt(double value, Rounding rounding = Rounding::kHalfAwayFromZero);
// The same for a 64-bit integer.
int64_t ToParameterInt64(double value, Rounding rounding = Rounding::kHalfAwayFromZero);

// A scale or divisor that can carry a value: finite and not 0. Ratings that
// scales come from (switching frequency, peak current) are 0 until the power
// board has been read; a value scaled through them is neither sent nor
// stored.
bool IsUsableFactor(double factor);

}  // namespace qvx_drive
