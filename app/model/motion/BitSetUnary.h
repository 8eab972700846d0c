#pragma once

#include "app/model/motion/BitSetCalculation.h"

namespace qvx_drive {

// Modifies the masked bits of a bit set.
class BitSetUnary : public BitSetCalculation {
public:
    BitSetUnary() : BitSetCalculation(kBitSetUnaryKind) {}

    bool Equals(const Action& other) const override;
    // A mask and the calculation rule.
    bool IsValid() const override { return m_mask != 0 && CalculationValid(); }

    uint16_t GetMask() const { return m_mask; }
    void SetMask(uint16_t mask) { m_mask = mask; }
    void SetBit(uint32_t bit);
    bool FirstBit(uint32_t& bit) const;

private:
    uint16_t m_mask = 0;
};

}  // namespace qvx_drive
