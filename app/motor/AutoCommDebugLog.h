#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace qvx_motor {

// The optional debug log of a run: complete lines (without their line end)
// go to the sink. Numbers are written without the process locale, as a
// stream in its default notation writes them; the precision is 6 digits
// until the fits begin and 8 from there on.
class AutoCommDebugLog {
public:
    using Sink = std::function<void(std::string_view line)>;
    explicit AutoCommDebugLog(Sink sink) : sink_(std::move(sink)) {}

    int Precision() const { return precision_; }
    void SetPrecision(int digits) { precision_ = digits; }
    void Emit(std::string_view line) const
    {
        if (sink_)
            sink_(line);
    }

private:
    Sink sink_;
    int precision_ = 6;
};

}  // namespace qvx_motor
