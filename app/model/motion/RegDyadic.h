#pragma once

#include "app/model/motion/RegCalculation.h"

namespace qvx_drive {

// Modifies a register by one of two alternative operands (A: 0 to 2; B: a
// register 0 to 5).
class RegDyadic : public RegCalculation {
public:
    static constexpr uint32_t kNoOperandA = 3;
    static constexpr uint32_t kNoOperandB = 6;

    RegDyadic() : RegCalculation(kRegDyadicKind) {}

    bool Equals(const Action& other) const override;
    // The calculation rule and an operand.
    bool IsValid() const override;

    uint32_t GetOperandA() const { return m_operandA; }
    uint32_t GetOperandB() const { return m_operandB; }
    // Plain setters: the other operand is left as it is.
    bool SetOperandA(uint32_t operand) { return SetChoice(m_operandA, operand, kNoOperandA); }
    bool SetOperandB(uint32_t operand) { return SetChoice(m_operandB, operand, kNoOperandB); }
    // Selecting one operand resets the other to none.
    bool SelectOperandA(uint32_t operand);
    bool SelectOperandB(uint32_t operand);

private:
    uint32_t m_operandA = kNoOperandA;
    uint32_t m_operandB = kNoOperandB;
};

}  // namespace qvx_drive
