/*
 * Gathers one debug log line through chained << calls and hands it to the log from the destructor,
 * so a temporary is emitted at the end of its statement. With a null log the operators skip the
 * formatting and nothing is emitted.
 */
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "app/motor/AutoCommDebugLog.h"

namespace qvx_motor::detail {

// One line of the debug log; written when it goes out of scope. Does
// nothing without a log.
class DebugLine {
public:
    explicit DebugLine(AutoCommDebugLog* log) : log_(log) {}
    // A copy would emit the same line a second time.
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
            // to_chars writes no terminator, so result.ptr marks the end.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
            text_.append(buffer, result.ptr);
        }
        return *this;
    }
    DebugLine& operator<<(double value)
    {
        if (log_ != nullptr) {
            char buffer[64];
            // In general format the precision counts significant digits: 3 turns 1234.5 into
            // 1.23e+03.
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
