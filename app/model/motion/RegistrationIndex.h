#pragma once

#include "app/model/motion/Index.h"

namespace qvx_drive {

// An index that searches for a capture: it moves up to the search distance
// (whose sign is the search direction) and, once the capture input fires,
// moves on by the offset. With the window enabled (status 0) only a capture
// between the window's start and end counts.
class RegistrationIndex : public Index {
public:
    static constexpr uint32_t kWindowEnabled = 0;
    static constexpr uint32_t kWindowDisabled = 1;

    explicit RegistrationIndex(int32_t number) : Index(kRegistration, number) {}

    bool Equals(const Move& other) const override;
    void Assign(const Move& other) override;
    // A search distance other than 0, a capture input, the index rule and,
    // with the window enabled, 0 <= s*start < s*end < s*distance where s is
    // the search direction's sign.
    bool IsValid() const override;

    double GetSearchDistance() const { return m_searchDistance; }
    void SetSearchDistance(double distance) { m_searchDistance = distance; }
    // 0 none, 1 to 3 capture A to C.
    uint32_t GetCaptureInput() const { return m_captureInput; }
    void SetCaptureInput(uint32_t input) { m_captureInput = input; }
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    uint32_t GetWindowStatus() const { return m_windowStatus; }
    void SetWindowStatus(uint32_t status) { m_windowStatus = status; }
    double GetWindowStart() const { return m_windowStart; }
    double GetWindowEnd() const { return m_windowEnd; }
    // Store the value and answer whether it is acceptable: always with the
    // window disabled, else when 0 < s*start < s*end, and 0 < s*end <
    // s*distance. The editor tells the user of an unacceptable value.
    bool SetWindowStart(double start);
    bool SetWindowEnd(double end);
    // Shown only; kept with the index texts.
    double GetDisplayValue() const { return m_displayValue; }
    void SetDisplayValue(double value) { m_displayValue = value; }

private:
    // +1 for a search distance of 0 or more, -1 below.
    double SearchSign() const { return m_searchDistance >= 0.0 ? 1.0 : -1.0; }

    double m_searchDistance = 0.0;
    uint32_t m_captureInput = 0;
    double m_offset = 0.0;
    uint32_t m_windowStatus = kWindowDisabled;
    double m_windowStart = 0.0;
    double m_windowEnd = 0.0;
    double m_displayValue = 0.0;
};

}  // namespace qvx_drive
