#pragma once

// Helpers the analysis files share: one debug line built piece by piece,
// and the conversions of doubles into integers that stay defined for every
// input.

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "app/motor/AutoCommAnalysis.h"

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

// One line of the debug log; written when it goes out of scope. Does
// nothing without a log.
class DebugLine {
public:
    explicit DebugLine(AutoCommDebugLog* log) : log_(log) {}
    DebugLine(const DebugLine&) = delete;
    DebugLine& operator=(const DebugLine&) = delete;
    ~DebugLine()
    {
        if (log_ != nullptr)
            log_->Emit(text_);
    }

    DebugLine& operator<<(std::string_view text)
    {
        if (log_ != nullptr)
            text_.append(text);
        return *this;
    }
    DebugLine& operator<<(const char* text) { return *this << std::string_view(text); }
    template <std::integral T>
    DebugLine& operator<<(T value)
    {
        if (log_ != nullptr) {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            text_.append(buffer, result.ptr);
        }
        return *this;
    }
    DebugLine& operator<<(double value)
    {
        if (log_ != nullptr) {
            char buffer[64];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, log_->Precision());
            text_.append(buffer, result.ptr);
        }
        return *this;
    }

private:
    AutoCommDebugLog* log_;
    std::string text_;
};

}  // namespace qvx_motor::detail
