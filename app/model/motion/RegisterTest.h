#pragma once

#include "app/model/motion/DataCompare.h"
#include "app/model/motion/Test.h"

#include <memory>

namespace qvx_drive {

// Tests one of two alternative sources (A: a register 0 to 2; B: 0 to 5)
// against a value, and takes the outcome when the comparison holds.
class RegisterTest : public Test {
public:
    static constexpr uint32_t kNoSourceA = 3;
    static constexpr uint32_t kNoSourceB = 6;

    RegisterTest() : Test(kRegisterTestKind, kEnd) {}

    // The shared part, both sources, the value and the comparisons.
    bool Equals(const Action& other) const override;
    // A source, a comparison and an outcome.
    bool IsValid() const override;
    // Clears the value.
    void ClearConditionValue() override { m_value = 0; }

    uint32_t GetSourceA() const { return m_sourceA; }
    uint32_t GetSourceB() const { return m_sourceB; }
    // Selecting one source resets the other to none.
    bool SetSourceA(uint32_t source);
    bool SetSourceB(uint32_t source);
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }
    DataCompare* GetComparison() const { return m_comparison.get(); }
    void SetComparison(std::unique_ptr<DataCompare> comparison) { m_comparison = std::move(comparison); }

private:
    uint32_t m_sourceA = kNoSourceA;
    uint32_t m_sourceB = kNoSourceB;
    int32_t m_value = 0;
    std::unique_ptr<DataCompare> m_comparison;
};

}  // namespace qvx_drive
