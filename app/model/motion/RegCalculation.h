#pragma once

#include "app/model/motion/Action.h"
#include "app/model/motion/DataModify.h"

#include <memory>

namespace qvx_drive {

// Modifies a register (0 to 5) by an operator.
class RegCalculation : public Action {
public:
    static constexpr uint32_t kNoRegister = 6;

    uint32_t GetRegister() const { return m_register; }
    bool SetRegister(uint32_t reg) { return SetChoice(m_register, reg, kNoRegister); }
    DataModify* GetOperator() const { return m_operator.get(); }
    void SetOperator(std::unique_ptr<DataModify> op) { m_operator = std::move(op); }

protected:
    explicit RegCalculation(uint32_t kind) : Action(kind) {}
    // Kind, comment, register and operators.
    bool CalculationEqual(const RegCalculation& other) const;
    // A register and an operation that is chosen.
    bool CalculationValid() const;

private:
    uint32_t m_register = kNoRegister;
    std::unique_ptr<DataModify> m_operator;
};

}  // namespace qvx_drive
