/*
 * Compares steps through the actions they own and finds the action behind a plain step.
 */
#include "app/model/motion/ActionStep.h"

namespace qvx_drive {

// The base is initialised before m_action, so the kind is read before the pointer is moved from; a
// null action gives kind 0.
ActionStep::ActionStep(std::unique_ptr<Action> action)
    : Step(action ? action->GetKind() : 0),
      m_action(std::move(action))
{
}

bool ActionStep::Equals(const Step& other) const
{
    if (!Step::Equals(other))
        return false;
    const auto* step = dynamic_cast<const ActionStep*>(&other);
    const Action* theirs = step != nullptr ? step->m_action.get() : nullptr;
    if (!m_action || !theirs)
        return !m_action && !theirs;
    return m_action->Equals(*theirs);
}

Action* ActionOf(Step* step)
{
    auto* actionStep = dynamic_cast<ActionStep*>(step);
    return actionStep != nullptr ? actionStep->GetAction() : nullptr;
}

const Action* ActionOf(const Step& step)
{
    // The cast only shares the lookup above; the result is const again for the caller.
    return ActionOf(const_cast<Step*>(&step));
}

}  // namespace qvx_drive
