/*
 * Keeps a sequence's steps in a vector of owning pointers, so positions shift on insertion and
 * removal while each Step object stays at its address.
 */
#include "app/model/motion/Sequence.h"

namespace qvx_drive {

Step* Sequence::GetStep(int index) const
{
    return index >= 0 && index < GetStepCount() ? m_steps[static_cast<std::size_t>(index)].get() : nullptr;
}

int Sequence::IndexOf(const Step* step) const
{
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        if (m_steps[i].get() == step)
            return static_cast<int>(i);
    }
    return -1;
}

void Sequence::AppendStep(std::unique_ptr<Step> step)
{
    // A null is dropped, so every slot holds a step.
    if (step)
        m_steps.push_back(std::move(step));
}

void Sequence::InsertStep(int index, std::unique_ptr<Step> step)
{
    if (!step)
        return;
    // With 3 steps, index 7 becomes 3 and appends, and -2 becomes 0.
    index = index < 0 ? 0 : (index > GetStepCount() ? GetStepCount() : index);
    m_steps.insert(m_steps.begin() + index, std::move(step));
}

void Sequence::RemoveStep(int index)
{
    if (index >= 0 && index < GetStepCount())
        m_steps.erase(m_steps.begin() + index);
}

std::unique_ptr<Step> Sequence::TakeStep(int index)
{
    if (index < 0 || index >= GetStepCount())
        return nullptr;
    // Ownership moves out before the erase, which would otherwise delete the step.
    std::unique_ptr<Step> step = std::move(m_steps[static_cast<std::size_t>(index)]);
    m_steps.erase(m_steps.begin() + index);
    return step;
}

}  // namespace qvx_drive
