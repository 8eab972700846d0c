/*
 * Joins the shared register-and-operator calculation with a signed 32-bit constant, which takes
 * part in equality but not in validity.
 */
#pragma once

#include "app/model/motion/RegCalculation.h"

namespace qvx_drive {

// Modifies a register by a constant value.
class RegUnary : public RegCalculation {
public:
    RegUnary() : RegCalculation(kRegUnaryKind) {}

    bool Equals(const Action& other) const override;
    // Every constant is acceptable, 0 included, so the shared rule alone decides.
    bool IsValid() const override { return CalculationValid(); }

    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

private:
    int32_t m_value = 0;
};

}  // namespace qvx_drive
