#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// A named place in a sequence that jumps go to; complete once it has a
// name.
class StepLabel : public Action {
public:
    StepLabel() : Action(kStepLabelKind) {}

    bool Equals(const Action& other) const override;
    bool IsValid() const override { return !m_labelName.empty(); }

    const std::string& GetLabelName() const { return m_labelName; }
    void SetLabelName(std::string name) { m_labelName = std::move(name); }

private:
    std::string m_labelName;
};

}  // namespace qvx_drive
