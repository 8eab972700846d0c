#pragma once

// The one conversion of a double to an integer used by the value cells, the
// packers and the text formatter: truncated toward zero and limited to
// [lo, hi]; an infinite value saturates like any other out-of-range value
// and NaN becomes 0 (limited to the range as well).

#include <algorithm>
#include <cstdint>

constexpr int64_t TruncateToInt64(double v, int64_t lo = INT64_MIN, int64_t hi = INT64_MAX)
{
    if (v != v)
        return std::clamp<int64_t>(0, lo, hi);
    if (v >= static_cast<double>(hi))
        return hi;
    if (v <= static_cast<double>(lo))
        return lo;
    return static_cast<int64_t>(v);
}
