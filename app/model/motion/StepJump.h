#pragma once

#include "app/model/motion/Action.h"

namespace qvx_drive {

// Jumps to a label step of the same sequence. The target is not owned.
class StepJump : public Action {
public:
    StepJump() : Action(kStepJumpKind) {}

    // Both targets absent or equal steps.
    bool Equals(const Action& other) const override;
    // A target that is a label step.
    bool IsValid() const override;

    Step* GetTarget() const { return m_target; }
    void SetTarget(Step* target) { m_target = target; }

private:
    Step* m_target = nullptr;
};

}  // namespace qvx_drive
