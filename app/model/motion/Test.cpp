/*
 * Compares tests and keeps outcome and targets consistent: a target survives a change of outcome
 * only if the new outcome uses it.
 */
#include "app/model/motion/Test.h"

#include "app/model/motion/Sequence.h"

namespace qvx_drive {

bool Test::Equals(const Action& other) const
{
    const auto* test = dynamic_cast<const Test*>(&other);
    return test != nullptr && TestEqual(*test);
}

bool Test::TestEqual(const Test& other) const
{
    // The outcomes are equal past this point, so checking one side's outcome below is enough.
    if (!Action::Equals(other) || m_optionFlag != other.m_optionFlag || m_outcome != other.m_outcome)
        return false;
    if (m_outcome == kStartSequence) {
        // Two missing targets count as equal, a single missing one does not.
        if (!m_targetSequence || !other.m_targetSequence)
            return !m_targetSequence && !other.m_targetSequence;
        return m_targetSequence->GetNumber() == other.m_targetSequence->GetNumber();
    }
    if (m_outcome == kJumpTo) {
        if (!m_targetStep || !other.m_targetStep)
            return !m_targetStep && !other.m_targetStep;
        return m_targetStep->Equals(*other.m_targetStep);
    }
    return true;
}

void Test::SetOptionFlag(bool on)
{
    m_optionFlag = on;
    if (on)
        ClearConditionValue();
}

bool Test::SetOutcome(uint32_t outcome)
{
    // A refused outcome returns here, before either target is touched.
    if (!SetChoice(m_outcome, outcome, kNoOutcome))
        return false;
    if (outcome != kStartSequence)
        m_targetSequence = nullptr;
    if (outcome != kJumpTo)
        m_targetStep = nullptr;
    return true;
}

}  // namespace qvx_drive
