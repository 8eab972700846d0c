#pragma once

#include "app/model/motion/DataCompare.h"
#include "app/model/motion/WaitLimiter.h"

#include <memory>

namespace qvx_drive {

// Waits until a register (0 to 2) compares with a value.
class RegisterWait : public WaitLimiter {
public:
    static constexpr uint32_t kNoRegister = 3;

    RegisterWait() : WaitLimiter(kRegisterWaitKind) {}

    // The shared part, the time-out, the register, the value and the
    // comparisons.
    bool Equals(const Action& other) const override;
    // A register, a comparison that is chosen, and a time-out that is
    // disabled or above 0.
    bool IsValid() const override;
    // Clears the value.
    void ClearConditionValue() override { m_value = 0.0; }

    uint32_t GetRegister() const { return m_register; }
    bool SetRegister(uint32_t reg) { return SetChoice(m_register, reg, kNoRegister); }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    DataCompare* GetComparison() const { return m_comparison.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { m_comparison = std::move(comparison); }

private:
    uint32_t m_register = kNoRegister;
    double m_value = 0.0;
    std::unique_ptr<DataCompare> m_comparison;
};

}  // namespace qvx_drive
