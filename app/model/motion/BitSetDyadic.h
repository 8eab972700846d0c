#pragma once

#include "app/model/motion/BitSetCalculation.h"

namespace qvx_drive {

// Modifies a bit set by one of two alternative operands (A: 0 to 3; B: 0
// to 5).
class BitSetDyadic : public BitSetCalculation {
public:
    static constexpr uint32_t kNoOperandA = 4;
    static constexpr uint32_t kNoOperandB = 6;

    BitSetDyadic() : BitSetCalculation(kBitSetDyadicKind) {}

    bool Equals(const Action& other) const override;
    // The calculation rule and an operand.
    bool IsValid() const override;

    uint32_t GetOperandA() const { return m_operandA; }
    uint32_t GetOperandB() const { return m_operandB; }
    // Selecting one operand resets the other to none.
    bool SetOperandA(uint32_t operand);
    bool SetOperandB(uint32_t operand);

private:
    uint32_t m_operandA = kNoOperandA;
    uint32_t m_operandB = kNoOperandB;
};

}  // namespace qvx_drive
