#pragma once

#include "app/model/motion/BitSetCompare.h"
#include "app/model/motion/Test.h"

#include <memory>

namespace qvx_drive {

// Tests the masked bits of one of two alternative sources (A: 0 inputs, 3
// drive events held as the bits of the event bit table; B: 1 logic bits)
// against the pattern, and takes the outcome when the comparison holds.
class BitSetTest : public Test {
public:
    static constexpr uint32_t kNoSourceA = 4;
    static constexpr uint32_t kNoSourceB = 6;

    BitSetTest() : Test(kBitSetTestKind, kEnd) {}

    // The shared part, both sources, mask, pattern and the operators.
    bool Equals(const Action& other) const override;
    // A mask (or the option flag), a source, an operator and an outcome.
    bool IsValid() const override;
    // Clears the mask.
    void ClearConditionValue() override { m_mask = 0; }

    uint32_t GetSourceA() const { return m_sourceA; }
    uint32_t GetSourceB() const { return m_sourceB; }
    // Selecting one source resets the other to none.
    bool SetSourceA(uint32_t source);
    bool SetSourceB(uint32_t source);
    uint16_t GetMask() const { return m_mask; }
    void SetMask(uint16_t mask) { m_mask = mask; }
    void SetBit(uint32_t bit);
    bool FirstBit(uint32_t& bit) const;
    uint16_t GetPattern() const { return m_pattern; }
    void SetPattern(uint16_t pattern) { m_pattern = pattern; }
    BitSetCompare* GetOperator() const { return m_operator.get(); }
    void SetOperator(std::unique_ptr<BitSetCompare> op) { m_operator = std::move(op); }

private:
    uint32_t m_sourceA = kNoSourceA;
    uint32_t m_sourceB = kNoSourceB;
    uint16_t m_mask = 0;
    uint16_t m_pattern = 0;
    std::unique_ptr<BitSetCompare> m_operator;
};

}  // namespace qvx_drive
