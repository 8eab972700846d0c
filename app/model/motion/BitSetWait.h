#pragma once

#include "app/model/motion/BitSetOperator.h"
#include "app/model/motion/WaitLimiter.h"

#include <memory>

namespace qvx_drive {

// Waits until the masked bits of a bit set (0 digital inputs, 2 user bits,
// 3 drive events, held as the bits of the event bit table) meet the
// operator: a comparison with the pattern or a transition.
class BitSetWait : public WaitLimiter {
public:
    static constexpr uint32_t kNoBitSet = 4;

    BitSetWait() : WaitLimiter(kBitSetWaitKind) {}

    // The shared part, the time-out, the bit set, mask and pattern, and the
    // operators.
    bool Equals(const Action& other) const override;
    // A mask (or the option flag), a bit set, an operator, and a time-out
    // that is disabled or above 0.
    bool IsValid() const override;
    // Clears the mask.
    void ClearConditionValue() override { m_mask = 0; }

    uint32_t GetBitSet() const { return m_bitSet; }
    bool SetBitSet(uint32_t bitSet) { return SetChoice(m_bitSet, bitSet, kNoBitSet); }
    uint16_t GetMask() const { return m_mask; }
    void SetMask(uint16_t mask) { m_mask = mask; }
    void SetBit(uint32_t bit);
    bool FirstBit(uint32_t& bit) const;
    uint16_t GetPattern() const { return m_pattern; }
    void SetPattern(uint16_t pattern) { m_pattern = pattern; }
    BitSetOperator* GetOperator() const { return m_operator.get(); }
    // Takes a comparison or a transition; refuses a modification.
    bool SetOperator(std::unique_ptr<BitSetOperator> op);

private:
    uint32_t m_bitSet = kNoBitSet;
    uint16_t m_mask = 0;
    uint16_t m_pattern = 0;
    std::unique_ptr<BitSetOperator> m_operator;
};

}  // namespace qvx_drive
