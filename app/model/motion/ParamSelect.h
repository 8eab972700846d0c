#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Selects one of the two parameter sets; made only when a program is
// decoded.
class ParamSelect : public Action {
public:
    static constexpr uint32_t kNoSet = 2;

    ParamSelect() : Action(kParamSelectKind) {}

    bool Equals(const Action& other) const override;
    bool IsValid() const override { return m_parameterSet != kNoSet; }

    uint32_t GetParameterSet() const { return m_parameterSet; }
    bool SetParameterSet(uint32_t set) { return SetChoice(m_parameterSet, set, kNoSet); }
    bool GetFlag() const { return m_flag; }
    void SetFlag(bool flag) { m_flag = flag; }
    uint32_t GetGroup() const { return m_group; }
    // Only group 0 is taken; any other is ignored (false).
    bool SetGroup(uint32_t group);

private:
    uint32_t m_parameterSet = kNoSet;
    bool m_flag = false;
    uint32_t m_group = 0;
};

}  // namespace qvx_drive
