#pragma once

// Helpers the analysis files share: the conversions of doubles into
// integers that stay defined for every input.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace qvx_motor::detail {

// A double truncated toward zero into T, saturated at T's range; NaN gives 0.
template <std::integral T>
T TruncateTo(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    // The largest double below max + 1 (a power of two for every T).
    constexpr double highExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    if (value <= low)
        return std::numeric_limits<T>::min();
    if (value >= highExclusive)
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// The low 32 bits of a value truncated to 64 bits.
inline std::int32_t LowWordOf(double value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncateTo<std::int64_t>(value)));
}

}  // namespace qvx_motor::detail
