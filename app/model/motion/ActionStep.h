#pragma once

#include "app/model/motion/Action.h"
#include "app/model/motion/Step.h"

#include <memory>

namespace qvx_drive {

// A step that carries one action, owned; its category and kind come from
// the action's kind code.
class ActionStep : public Step {
public:
    explicit ActionStep(std::unique_ptr<Action> action);

    // Same kinds, and both actions absent or equal.
    bool Equals(const Step& other) const override;

    Action* GetAction() const { return m_action.get(); }

private:
    std::unique_ptr<Action> m_action;
};

// The action of a step that carries one; null for any other step.
Action* ActionOf(Step* step);
const Action* ActionOf(const Step& step);

}  // namespace qvx_drive
