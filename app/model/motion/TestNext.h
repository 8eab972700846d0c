#pragma once

#include "app/model/motion/DataCompare.h"
#include "app/model/motion/Test.h"

#include <memory>

namespace qvx_drive {

// Tests an operand (0 to 4) against a value and jumps (outcome 3) when the
// comparison holds.
class TestNext : public Test {
public:
    static constexpr uint32_t kNoOperand = 6;

    TestNext() : Test(kTestNextKind, kJumpTo) {}

    // The shared part, the operand, the value and the comparisons.
    bool Equals(const Action& other) const override;
    // An operand, a comparison and the jump outcome.
    bool IsValid() const override;
    // Clears the value.
    void ClearConditionValue() override { m_value = 0; }

    uint32_t GetOperand() const { return m_operand; }
    // 5 is taken as none; above 6 is refused.
    bool SetOperand(uint32_t operand);
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    DataCompare* GetComparison() const { return m_comparison.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { m_comparison = std::move(comparison); }

private:
    uint32_t m_operand = kNoOperand;
    int32_t m_value = 0;
    std::unique_ptr<DataCompare> m_comparison;
};

}  // namespace qvx_drive
