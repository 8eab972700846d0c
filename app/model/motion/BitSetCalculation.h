#pragma once

#include "app/model/motion/Action.h"
#include "app/model/motion/BitSetModify.h"

#include <memory>

namespace qvx_drive {

// Modifies the bits of a bit set (0 to 5) by an operator.
class BitSetCalculation : public Action {
public:
    static constexpr uint32_t kNoBitSet = 6;

    uint32_t GetBitSet() const { return m_bitSet; }
    bool SetBitSet(uint32_t bitSet) { return SetChoice(m_bitSet, bitSet, kNoBitSet); }
    BitSetModify* GetOperator() const { return m_operator.get(); }
    void SetOperator(std::unique_ptr<BitSetModify> op) { m_operator = std::move(op); }

protected:
    explicit BitSetCalculation(uint32_t kind) : Action(kind) {}
    // Kind, comment, bit set and operators.
    bool CalculationEqual(const BitSetCalculation& other) const;
    // A bit set and an operation that is chosen.
    bool CalculationValid() const;

private:
    uint32_t m_bitSet = kNoBitSet;
    std::unique_ptr<BitSetModify> m_operator;
};

}  // namespace qvx_drive
